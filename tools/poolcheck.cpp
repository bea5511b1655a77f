// SPDX-License-Identifier: GPL-3.0-or-later
#include "poolcheck.h"

#include "pool/explanation.h"
#include "pool/grouptitles.h"
#include "pool/lineage.h"
#include "pool/questionnumber.h"
#include "text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace poolimport {

namespace {
// Builds the place a finding points to, counting records from one: row 0 of table "pool" with
// number "T1A01" gives "pool record 1 (T1A01)", and an empty number drops the parenthesis.
QString where(const QString& table, qsizetype row, const QString& number)
{
    if (number.isEmpty())
        return QStringLiteral("%1 record %2").arg(table).arg(row + 1);
    return QStringLiteral("%1 record %2 (%3)").arg(table).arg(row + 1).arg(number);
}
} // namespace

// Collects every problem found in the database as one readable line each, in this order: the
// question records, the hints, the figure files, the pools rows, the groups rows, and the lineage
// overlaps. An empty list means nothing was found; nothing here changes the database.
QStringList checkDatabase(const pool::Database& database)
{
    QStringList findings;
    const pool::Table& table = database.pool();
    // Holds the column indexes of the first seven names in pool::schema::poolFields, in that
    // order. Later steps read index 0 as the question number and index 6 as the answer.
    int columns[7];
    for (int i = 0; i < 7; ++i)
        columns[i] = table.columnIndex(pool::schema::poolFields.at(i));

    // The quiz window refuses a pool without questions.
    if (table.rowCount() == 0)
        findings << QStringLiteral("table %1 holds no questions, so Vorpella cannot use it")
                        .arg(table.name());
    // Checks each record in turn. The label built from its trimmed number names the record in
    // every finding about it.
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const QString number = text::trimSpaces(table.value(row, columns[0]));
        const QString at = where(table.name(), row, number);
        // Such a record shows as a blank question.
        if (std::all_of(std::begin(columns), std::end(columns), [&](int column) {
                return text::trimSpaces(table.value(row, column)).isEmpty();
            })) {
            findings << QStringLiteral("%1: the record is blank, all its fields are empty").arg(at);
            continue;
        }
        for (int i = 0; i < 7; ++i) {
            if (text::trimSpaces(table.value(row, columns[i])).isEmpty())
                findings << QStringLiteral("%1: field %2 is empty")
                                .arg(at, pool::schema::poolFields.at(i));
        }
        // A number is a duplicate when the program's own find would land on an earlier
        // record (finds ignore letter case).
        if (!number.isEmpty()) {
            // Searches with the untrimmed stored value, as the program's find would. If rows 2 and
            // 5 both hold "T1A01", the search returns 2 for row 5, which then reports "the number
            // is also that of record 3".
            const qsizetype first = table.findFirst(columns[0], table.value(row, columns[0]));
            if (first != row)
                findings << QStringLiteral("%1: the number is also that of record %2")
                                .arg(at, QString::number(first + 1));
        }
        const QString answer = table.value(row, columns[6]);
        // An empty answer has already been reported as an empty field, so the test skips it. Any
        // other answer must parse as a whole number from 1 to 4: "3" passes, while "0", "5", "2.5"
        // and "x" are reported.
        const std::optional<double> value = text::toDouble(answer);
        if (!text::trimSpaces(answer).isEmpty() &&
            (!value || *value != std::floor(*value) || *value < 1 || *value > 4))
            findings << QStringLiteral("%1: the answer \"%2\" is not 1 to 4").arg(at, answer);
    }

    // Each hint must name a question that exists. The lookup uses the hint's value as stored and
    // the same find as the duplicate check above.
    const pool::Table& hints = database.hints();
    const int hintNumber = hints.columnIndex(pool::schema::hintNumberField);
    const int poolNumber = columns[0];
    for (qsizetype row = 0; row < hints.rowCount(); ++row) {
        const QString number = hints.value(row, hintNumber);
        if (table.findFirst(poolNumber, number) < 0)
            findings << QStringLiteral("%1: no question has this number")
                            .arg(where(hints.name(), row, number));
    }

    // The figures table may be absent. Its file names are resolved against the folder holding the
    // database file, and an empty name counts as missing, as does a path that is not a regular
    // file.
    if (const pool::Table* figures = database.figures()) {
        const QDir folder = QFileInfo(database.path()).absoluteDir();
        const int number = figures->columnIndex(pool::schema::numberField);
        const int file = figures->columnIndex(pool::schema::figureFileField);
        for (qsizetype row = 0; row < figures->rowCount(); ++row) {
            const QString name = figures->value(row, file);
            if (name.isEmpty() || !QFileInfo(folder.filePath(name)).isFile())
                findings << QStringLiteral("%1: the figure file \"%2\" is missing")
                                .arg(where(figures->name(), row, figures->value(row, number)),
                                     name);
        }
    }

    // The program uses the first row of each element, with the dates it can read.
    for (const pool::PoolsRowProblem& problem : database.poolsProblems())
        findings << QStringLiteral("%1: %2").arg(
            where(pool::schema::poolsTable, problem.row,
                  problem.element.isNull() ? QString() : QString(problem.element)),
            problem.detail);

    // A group's title that the program does not show, and one of a group without questions.
    if (const auto& ignored = database.groupsIgnored())
        findings << *ignored;
    // Problems met while reading the groups' titles are reported with the groups row and the group
    // they concern.
    for (const pool::GroupsRowProblem& problem :
         pool::readGroupTitles(database.groups(), true).problems)
        findings << QStringLiteral("%1: %2").arg(
            where(pool::schema::groupsTable, problem.row, problem.group), problem.detail);
    // Gathers the group of every question number, then reports each groups row that holds a
    // well-formed group name not in that set.
    if (const pool::Table* groups = database.groups()) {
        QSet<QString> asked;
        for (qsizetype row = 0; row < table.rowCount(); ++row)
            asked.insert(pool::groupOf(table.value(row, columns[0])));
        const int group = groups->columnIndex(pool::schema::groupField);
        for (qsizetype row = 0; row < groups->rowCount(); ++row) {
            const QString name = text::trimSpaces(groups->value(row, group));
            if (pool::isGroup(name) && !asked.contains(name))
                findings << QStringLiteral("%1: no question is of this group")
                                .arg(where(pool::schema::groupsTable, row, name));
        }
    }

    // The progress windows count such answers once; a database should not ask them to.
    for (const pool::OverlappingRoutes& overlap : pool::overlappingRoutes(database)) {
        const pool::LineageRecord& record = overlap.record;
        // Names the earlier pool for the message: its title cut to 60 characters, else the
        // element's name, else the bare element letter.
        const QString pool = record.from.title.isEmpty()
                                 ? QStringLiteral("the %1 pool of unknown period")
                                       .arg(pool::elementName(record.from.element).isEmpty()
                                                ? QString(record.from.element)
                                                : pool::elementName(record.from.element))
                                 : text::elided(record.from.title, 60);
        // The earlier record's index is zero-based, so one is added to match the numbering that
        // where() uses.
        findings << QStringLiteral("%1: the answers to %2 of %3 count for it through record %4 "
                                   "already, in a span that overlaps this one's: they would "
                                   "count twice")
                        .arg(where(pool::schema::lineageTable, overlap.row, record.number),
                             record.fromNumber, pool, QString::number(overlap.earlier + 1));
    }
    return findings;
}

// Lists a note for each figure file that has no non-blank description in the figure texts table.
// Each file appears once, in the order of its first row. With no figures table the list is empty;
// with no texts table every named file is listed.
QStringList undescribedFigures(const pool::Database& database)
{
    const pool::Table* figures = database.figures();
    if (!figures)
        return {};
    const pool::Table* texts = database.figureTexts();
    // The value -1 stands for "no texts table", so the lookup below is skipped and every file
    // counts as undescribed.
    const int textFile = texts ? texts->columnIndex(pool::schema::figureFileField) : -1;
    const int textColumn = texts ? texts->columnIndex(pool::schema::figureTextField) : -1;
    const int file = figures->columnIndex(pool::schema::figureFileField);
    QStringList files;
    for (qsizetype row = 0; row < figures->rowCount(); ++row) {
        const QString name = text::trimSpaces(figures->value(row, file));
        // Skips a file already listed, so several rows naming one image give a single note.
        if (name.isEmpty() || files.contains(name))
            continue;
        const qsizetype described = textFile >= 0 ? texts->findFirst(textFile, name) : -1;
        if (described < 0 || text::trimSpaces(texts->value(described, textColumn)).isEmpty())
            files << name;
    }
    QStringList notes;
    for (const QString& name : files)
        notes << QStringLiteral("note: the figure \"%1\" has no description (%2 beside its "
                                "image when importing)")
                     .arg(name, QFileInfo(name).completeBaseName() + QStringLiteral(".txt"));
    return notes;
}

namespace {
QString isoDate(QDate date)
{
    return date.toString(Qt::ISODate);
}

QString poolName(const pool::PoolPeriod& period)
{
    return period.title.isEmpty() ? QStringLiteral("pool %1").arg(period.element)
                                  : text::elided(period.title, pool::kMaxPoolTitleLength);
}
} // namespace

// Lists one line per pool. The pools the database reads come first, in their order. After them
// come pools known only from question numbers, whose first letter is uppercased: "t1a01" counts as
// pool T. Such pools have no title or dates, and they appear in order of first appearance.
QStringList describePools(const pool::Database& database)
{
    std::vector<pool::PoolPeriod> pools = database.pools();
    const pool::Table& table = database.pool();
    const int number = table.columnIndex(pool::schema::numberField);
    QSet<QChar> seen;
    for (const pool::PoolPeriod& period : pools)
        seen.insert(period.element);
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const QString value = text::trimSpaces(table.value(row, number));
        if (value.isEmpty() || !value.front().isLetter() || seen.contains(value.front().toUpper()))
            continue;
        seen.insert(value.front().toUpper());
        // Leaves the title and both dates default, so describePool reports the title and period as
        // unknown.
        pools.push_back({value.front().toUpper(), {}, {}, {}});
    }

    QStringList lines;
    for (const pool::PoolPeriod& period : pools)
        lines << describePool(period);
    return lines;
}

// Builds a line that names the element and the title, or "title unknown", followed by whichever
// validity dates are valid in ISO form. With neither date valid, it ends in ", period unknown".
QString describePool(const pool::PoolPeriod& period)
{
    QString line = QStringLiteral("pool %1: ").arg(period.element);
    // A title that is too long to be one is cut, so that the line stays readable.
    line += period.title.isEmpty() ? QStringLiteral("title unknown")
                                   : text::elided(period.title, pool::kMaxPoolTitleLength);
    if (period.validFrom.isValid() && period.validTo.isValid())
        line += QStringLiteral(", valid %1 to %2")
                    .arg(isoDate(period.validFrom), isoDate(period.validTo));
    else if (period.validFrom.isValid())
        line += QStringLiteral(", valid from %1").arg(isoDate(period.validFrom));
    else if (period.validTo.isValid())
        line += QStringLiteral(", valid until %1").arg(isoDate(period.validTo));
    else
        line += QStringLiteral(", period unknown");
    return line;
}

// Warns about each pool that is outside its period on the given day, which comes from the caller
// rather than the clock. An ended pool is tested first, so a pool gets at most one warning, and a
// pool within its period gets none.
QStringList periodWarnings(const std::vector<pool::PoolPeriod>& pools, QDate today)
{
    QStringList warnings;
    for (const pool::PoolPeriod& period : pools) {
        if (period.hasEnded(today))
            warnings << QStringLiteral("warning: the %1 ended on %2; today is %3")
                            .arg(poolName(period), isoDate(period.validTo), isoDate(today));
        else if (period.hasNotBegun(today))
            warnings << QStringLiteral("warning: the %1 begins on %2%3; today is %4")
                            .arg(
                                poolName(period), isoDate(period.validFrom),
                                period.validTo.isValid()
                                    ? QStringLiteral(" and ends on %1").arg(isoDate(period.validTo))
                                    : QString(),
                                isoDate(today));
    }
    return warnings;
}

// Reports how far each element's questions are explained. With no explanations table it returns
// nothing. Otherwise each element yields a count line, plus a warning line for stale explanations
// and one for missing ones when there are any.
QStringList explanationCoverage(const pool::Database& database)
{
    if (!database.explanations())
        return {};
    struct Coverage {
        int questions = 0;
        int current = 0;
        QStringList stale;
        QStringList missing;
    };
    // Keyed by the element's rank, so iterating the map yields elements in ascending rank rather
    // than in order of first appearance.
    std::map<int, std::pair<QChar, Coverage>> byElement; // in the official order
    const pool::Table& questions = database.pool();
    const int numberColumn = questions.columnIndex(pool::schema::numberField);
    for (qsizetype row = 0; row < questions.rowCount(); ++row) {
        const QString number = text::trimSpaces(questions.value(row, numberColumn));
        // A record without a number belongs to no element and is not counted.
        if (number.isEmpty())
            continue;
        // The first use of a rank creates an empty entry, and the number's first character, as
        // written, names that entry.
        auto& [element, coverage] = byElement[pool::elementRank(number.front())];
        element = number.front();
        ++coverage.questions;
        const pool::Explanation explanation = pool::explanationOf(database, number);
        switch (explanation.state) {
        case pool::ExplanationState::Current:
            ++coverage.current;
            break;
        case pool::ExplanationState::Stale:
            // Shows each stale question with the fingerprint that explanationOf now reports for
            // it.
            coverage.stale << QStringLiteral("%1 (now %2)").arg(number, explanation.fingerprint);
            break;
        case pool::ExplanationState::Missing:
            coverage.missing << number;
            break;
        }
    }
    QStringList lines;
    for (const auto& [rank, entry] : byElement) {
        const auto& [element, coverage] = entry;
        const QString name = pool::elementName(element).isEmpty()
                                 ? QStringLiteral("pool %1").arg(element)
                                 : pool::elementName(element);
        lines << QStringLiteral("%1: %2 of %3 questions have a current explanation")
                     .arg(name)
                     .arg(coverage.current)
                     .arg(coverage.questions);
        if (!coverage.stale.isEmpty())
            lines << QStringLiteral("%1: warning: %2 stale explanation(s): %3")
                         .arg(name)
                         .arg(coverage.stale.size())
                         .arg(coverage.stale.join(QStringLiteral(", ")));
        if (!coverage.missing.isEmpty()) {
            // A pool without explanations would fill the screen with its numbers.
            constexpr qsizetype kListed = 20;
            // With 25 missing questions, the line lists the first 20 numbers, separated by spaces,
            // then " and 5 more".
            QString listed = coverage.missing.mid(0, kListed).join(u' ');
            if (coverage.missing.size() > kListed)
                listed += QStringLiteral(" and %1 more").arg(coverage.missing.size() - kListed);
            lines << QStringLiteral("%1: warning: %2 question(s) without an explanation: %3")
                         .arg(name)
                         .arg(coverage.missing.size())
                         .arg(listed);
        }
    }
    return lines;
}

} // namespace poolimport
