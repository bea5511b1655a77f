// SPDX-License-Identifier: GPL-3.0-or-later
#include "carryover.h"

#include "pool/database.h"
#include "pool/lineage.h"
#include "pool/question.h"
#include "pool/questionnumber.h"
#include "readiness.h"
#include "text/text.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace progress {

namespace {

// Where an answer to one question of one pool counts in a pool in use.
struct Target {
    QString number;
    qint64 sinceMs = 0;
    qint64 untilMs = 0;
    bool counts(qint64 answeredAtMs) const
    {
        return (sinceMs == 0 || answeredAtMs >= sinceMs) &&
               (untilMs == 0 || answeredAtMs < untilMs);
    }
};

// The lineage of the pools in use: for each (pool, number) whose answers count for a question
// in use, where; and the questions in use that learn only through records.
struct Lineage {
    struct Source {
        PoolKey pool;
        QString number;
    };
    std::vector<std::pair<Source, std::pair<PoolKey, Target>>> routes;
    // (pool in use, number) with records
    std::vector<std::pair<PoolKey, QString>> restricted;
};

Lineage routesOf(const pool::Database& database)
{
    Lineage lineage;
    // A number decides its pool in use: the numbers alone tell what is listed already.
    QSet<QString> restrictedNumbers;
    // A database may hold one route twice (as an older import wrote them): each answer counts
    // once all the same.
    for (const pool::LineageRecord& record : pool::mergedRoutes(pool::lineageOf(database))) {
        const PoolKey inUse = poolKeyFor(&database, record.number);
        if (!restrictedNumbers.contains(record.number)) {
            restrictedNumbers.insert(record.number);
            lineage.restricted.emplace_back(inUse, record.number);
        }
        if (record.fromNumber.isEmpty())
            continue;
        lineage.routes.push_back({{PoolKey::of(record.from), record.fromNumber},
                                  {inUse, {record.number, record.sinceMs, record.untilMs}}});
    }
    return lineage;
}

} // namespace

History withCarriedAnswers(History history, const pool::Database& database)
{
    const Lineage lineage = routesOf(database);
    if (lineage.restricted.empty())
        return history;
    const auto find = [&history](const PoolKey& key) {
        const auto found = std::find(history.pools.begin(), history.pools.end(), key);
        return found == history.pools.end() ? -1 : int(found - history.pools.begin());
    };
    // A pool in use takes answers even before any was given in it.
    const auto indexOf = [&](const PoolKey& key) {
        const int known = find(key);
        if (known >= 0)
            return known;
        history.pools.push_back(key);
        return int(history.pools.size() - 1);
    };
    // By the index of the pool answered in, and the number. A pool without answers has none
    // to carry and is not listed for it.
    QHash<QPair<int, QString>, std::vector<std::pair<int, Target>>> routes;
    for (const auto& [source, target] : lineage.routes) {
        const int from = find(source.pool);
        if (from >= 0)
            routes[{from, source.number}].push_back({indexOf(target.first), target.second});
    }
    QSet<QPair<int, QString>> restricted;
    for (const auto& [pool, number] : lineage.restricted) {
        if (const int index = find(pool); index >= 0)
            restricted.insert({index, number});
    }

    std::vector<History::Answer> answers;
    answers.reserve(history.answers.size());
    for (const History::Answer& answer : history.answers) {
        const QPair<int, QString> key{answer.pool, answer.question};
        if (!restricted.contains(key))
            answers.push_back(answer);
        const auto found = routes.constFind(key);
        if (found == routes.cend())
            continue;
        for (const auto& [pool, target] : *found) {
            if (!target.counts(answer.answeredAtMs))
                continue;
            History::Answer carried = answer;
            carried.pool = pool;
            carried.question = target.number;
            answers.push_back(std::move(carried));
        }
    }
    history.answers = std::move(answers);
    return history;
}

std::vector<Store::PoolAnswer>
carriedAnswersOf(const PoolKey& pool, const pool::Database& database,
                 const std::function<std::vector<Store::PoolAnswer>(const PoolKey&)>& answersOf)
{
    std::vector<Store::PoolAnswer> own = answersOf(pool);
    const Lineage lineage = routesOf(database);
    QSet<QString> restricted;
    for (const auto& [inUse, number] : lineage.restricted) {
        if (inUse == pool)
            restricted.insert(number);
    }
    std::vector<Store::PoolAnswer> answers;
    for (const Store::PoolAnswer& answer : own) {
        if (!restricted.contains(answer.question))
            answers.push_back(answer);
    }
    // Each pool that answers come from is read once.
    std::vector<PoolKey> sources;
    for (const auto& [source, target] : lineage.routes) {
        if (target.first == pool &&
            std::find(sources.begin(), sources.end(), source.pool) == sources.end())
            sources.push_back(source.pool);
    }
    for (const PoolKey& source : sources) {
        QHash<QString, std::vector<Target>> targets;
        for (const auto& [from, target] : lineage.routes) {
            if (target.first == pool && from.pool == source)
                targets[from.number].push_back(target.second);
        }
        const std::vector<Store::PoolAnswer> read = source == pool ? own : answersOf(source);
        for (const Store::PoolAnswer& answer : read) {
            const auto found = targets.constFind(answer.question);
            if (found == targets.cend())
                continue;
            for (const Target& target : *found) {
                if (target.counts(answer.answeredAtMs))
                    answers.push_back({target.number, answer.correct, answer.answeredAtMs});
            }
        }
    }
    std::stable_sort(answers.begin(), answers.end(),
                     [](const auto& a, const auto& b) { return a.answeredAtMs < b.answeredAtMs; });
    return answers;
}

std::vector<CarryOver> carryOversOf(const pool::Database& database)
{
    std::vector<CarryOver> result;
    const std::vector<pool::LineageRecord> records = pool::lineageOf(database);
    if (records.empty())
        return result;
    for (const PoolKey& inUse : poolsInUse(database)) {
        // The questions of the pool that learn from another pool, by that pool.
        std::vector<std::pair<PoolKey, QSet<QString>>> bySource;
        for (const pool::LineageRecord& record : records) {
            const PoolKey from = PoolKey::of(record.from);
            if (pool::elementOf(record.number) != inUse.element || record.fromNumber.isEmpty() ||
                from == inUse)
                continue;
            auto found = std::find_if(bySource.begin(), bySource.end(),
                                      [&](const auto& entry) { return entry.first == from; });
            if (found == bySource.end())
                found = bySource.insert(bySource.end(), {from, {}});
            found->second.insert(record.number);
        }
        if (bySource.empty())
            continue;
        // The latest earlier pool: the one the new pool took the place of.
        const auto latest =
            std::max_element(bySource.begin(), bySource.end(), [](const auto& a, const auto& b) {
                return a.first.validFrom < b.first.validFrom;
            });
        CarryOver carryOver;
        carryOver.element = inUse.element;
        carryOver.from = latest->first;
        carryOver.carried = int(latest->second.size());
        // Counted as the pass chance counts them: the live questions.
        carryOver.questions = int(pool::questionsOf(database, inUse.element).numbers.size());
        result.push_back(carryOver);
    }
    return result;
}

QString carryOverText(const CarryOver& carryOver)
{
    QString years;
    if (carryOver.from.validFrom.isValid() && carryOver.from.validTo.isValid())
        years = QStringLiteral("%1\u2013%2")
                    .arg(carryOver.from.validFrom.year())
                    .arg(carryOver.from.validTo.year());
    const QString element = elementName(carryOver.element);
    return QStringLiteral("%1 of %2 carried over from the %3 pool")
        .arg(carryOver.carried)
        .arg(text::counted(carryOver.questions, element + QStringLiteral(" question"),
                           element + QStringLiteral(" questions")),
             years.isEmpty() ? QStringLiteral("earlier") : years);
}

} // namespace progress
