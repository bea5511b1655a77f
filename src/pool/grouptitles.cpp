// SPDX-License-Identifier: GPL-3.0-or-later
#include "grouptitles.h"

#include "database.h"
#include "questionnumber.h"
#include "text/text.h"

namespace pool {

std::optional<QString> groupTitleProblem(const QString& title)
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("the title is empty");
    if (title.size() > kMaxGroupTitleLength)
        return QStringLiteral("the title has %1 characters, more than the %2 a group's title may "
                              "have")
            .arg(title.size())
            .arg(kMaxGroupTitleLength);
    for (const QChar c : title) {
        // One line: a tab or line break is no part of a title either.
        if (c.unicode() < 0x20)
            return QStringLiteral("the title holds the control character %1")
                .arg(text::escapeControlCharacters(QString(c)));
    }
    if (const auto unsafe = text::unsafeCharacterProblem(title))
        return QStringLiteral("the title: ") + *unsafe;
    return std::nullopt;
}

GroupTitles readGroupTitles(const Table* table, bool withProblems)
{
    GroupTitles read;
    if (!table)
        return read;
    const int group = table->columnIndex(schema::groupField);
    const int title = table->columnIndex(schema::groupTitleField);
    if (group < 0 || title < 0)
        return read;
    QHash<QString, qsizetype> firstRow;
    for (qsizetype row = 0; row < table->rowCount(); ++row) {
        const QString name = text::trimSpaces(table->value(row, group));
        const auto problem = [&](const QString& detail) {
            if (withProblems)
                read.problems.push_back({row, text::elided(name, 12), detail});
        };
        if (!isGroup(name)) {
            problem(QStringLiteral("\"%1\" is no group such as T5D; the row is not used")
                        .arg(text::elided(name, 40)));
            continue;
        }
        if (const auto first = firstRow.constFind(name); first != firstRow.cend()) {
            problem(QStringLiteral("record %1 names the group already, and the first counts; "
                                   "this row is not used")
                        .arg(*first + 1));
            continue;
        }
        firstRow.insert(name, row);
        const QString text = table->value(row, title).trimmed();
        if (const auto reason = groupTitleProblem(text)) {
            problem(*reason + QStringLiteral("; it is not used"));
            continue;
        }
        read.titles.insert(name, text);
    }
    return read;
}

} // namespace pool
