// SPDX-License-Identifier: GPL-3.0-or-later
#include "records.h"

#include "memory/learner.h"
#include "progress/passchance.h"
#include "progress/recorder.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace study {

namespace {

using AnswerKey = std::tuple<QString, qint64, bool>;

// The stored answers, with the answers of this run that the store lacks (a write failed
// after the store opened, a full disk for example), oldest first. The run's answers are few,
// so they are the ones looked up.
std::vector<progress::Store::PoolAnswer>
withUnwritten(std::vector<progress::Store::PoolAnswer> stored, const RunMemory& memory,
              const progress::PoolKey& pool)
{
    std::set<AnswerKey> unwritten;
    for (const progress::AnswerRecord& answer : memory.answers) {
        if (answer.pool == pool)
            unwritten.emplace(answer.question, answer.answeredAt.toMSecsSinceEpoch(),
                              answer.correct);
    }
    if (unwritten.empty())
        return stored;
    for (const progress::Store::PoolAnswer& answer : stored)
        unwritten.erase({answer.question, answer.answeredAtMs, answer.correct});
    if (unwritten.empty())
        return stored;
    for (const auto& [question, answeredAtMs, correct] : unwritten)
        stored.push_back({question, correct, answeredAtMs});
    std::stable_sort(stored.begin(), stored.end(),
                     [](const auto& a, const auto& b) { return a.answeredAtMs < b.answeredAtMs; });
    return stored;
}

} // namespace

Records::Records(progress::Recorder* recorder, RunMemory& memory)
    : m_recorder(recorder)
    , m_memory(&memory)
{
    if (!m_recorder) {
        m_unusable = progress::Fault{progress::Fault::Kind::Failed, QString(),
                                     QStringLiteral("no progress file is in use")};
    }
}

QString subelementsSetting(QChar element)
{
    return QStringLiteral("study.subelements.") + element;
}

void Records::readFailed(const progress::Fault& fault)
{
    // A file that cannot be read just now still takes this run's answers once it can.
    if (fault.kind != progress::Fault::Kind::Delayed)
        m_unusable = fault;
}

std::optional<QString> Records::readSetting(const QString& name)
{
    if (m_unusable)
        return std::nullopt;
    QString stored;
    const std::optional<progress::Fault> fault = m_recorder->withStore([&](progress::Store& store) {
        auto read = store.setting(name);
        if (auto* failed = std::get_if<progress::Fault>(&read))
            return std::optional(*failed);
        stored = std::get<QString>(read);
        return std::optional<progress::Fault>();
    });
    if (!fault)
        return stored;
    readFailed(*fault);
    return std::nullopt;
}

QChar Records::lastClass()
{
    if (const std::optional<QString> stored = readSetting(kClassSetting))
        return stored->size() == 1 ? stored->front() : QChar();
    return m_memory->lastClass;
}

std::vector<progress::Store::PoolAnswer> Records::answersOf(const progress::PoolKey& pool)
{
    std::vector<progress::Store::PoolAnswer> answers;
    if (!m_unusable) {
        const std::optional<progress::Fault> fault =
            m_recorder->withStore([&](progress::Store& store) {
                auto read = store.answersOf(pool);
                if (auto* failed = std::get_if<progress::Fault>(&read))
                    return std::optional(*failed);
                answers = std::move(std::get<std::vector<progress::Store::PoolAnswer>>(read));
                return std::optional<progress::Fault>();
            });
        if (!fault)
            return withUnwritten(std::move(answers), *m_memory, pool);
        readFailed(*fault);
    }
    for (const progress::AnswerRecord& answer : m_memory->answers) {
        if (answer.pool == pool) {
            answers.push_back(
                {answer.question, answer.correct, answer.answeredAt.toMSecsSinceEpoch()});
        }
    }
    std::stable_sort(answers.begin(), answers.end(),
                     [](const auto& a, const auto& b) { return a.answeredAtMs < b.answeredAtMs; });
    return answers;
}

void Records::record(const progress::AnswerRecord& answer)
{
    m_memory->answers.push_back(answer);
    if (!m_unusable)
        m_recorder->record(answer);
}

void Records::rememberClass(QChar element)
{
    m_memory->lastClass = element;
    if (!m_unusable)
        m_recorder->keepSetting(kClassSetting, QString(element));
}

QStringList Records::subelementsOf(QChar element)
{
    if (const std::optional<QString> stored = readSetting(subelementsSetting(element)))
        return stored->split(u',', Qt::SkipEmptyParts);
    return m_memory->subelements.value(element);
}

void Records::rememberSubelements(QChar element, const QStringList& subelements)
{
    m_memory->subelements.insert(element, subelements);
    if (!m_unusable)
        m_recorder->keepSetting(subelementsSetting(element), subelements.join(u','));
}

QDate Records::examDate(QChar element)
{
    return QDate::fromString(readSetting(progress::examDateSetting(element)).value_or(QString()),
                             Qt::ISODate);
}

double Records::retention()
{
    bool ok = false;
    const int percent = readSetting(kRetentionSetting).value_or(QString()).toInt(&ok);
    // Only what the window offers counts; anything else is the usual target.
    return ok && percent >= 70 && percent <= 97 ? percent / 100.0 : memory::kTargetRetention;
}

void Records::rememberRetention(double retention)
{
    if (m_recorder && !m_unusable)
        m_recorder->keepSetting(kRetentionSetting, QString::number(std::lround(retention * 100)));
}

bool Records::todayAtStart()
{
    return readSetting(kTodaySetting).value_or(QString()) != u"no";
}

void Records::rememberTodayAtStart(bool show)
{
    if (m_recorder && !m_unusable)
        m_recorder->keepSetting(kTodaySetting, show ? QString() : QStringLiteral("no"));
}

} // namespace study
