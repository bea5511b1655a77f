// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The titles of the groups of questions, as the pools print them before each group ("T5D
// Ohm’s Law; Series and parallel circuits"), kept in the database's optional Groups table.
namespace pool {

// The longest title of the official pools has under 300 characters.
inline constexpr qsizetype kMaxGroupTitleLength = 500;

// Why a text cannot be a group's title, if it cannot: it is empty, longer than
// kMaxGroupTitleLength, or holds a control character (a line break among them) or a
// direction-formatting character. Titles are plain text on one line.
std::optional<QString> groupTitleProblem(const QString& title);

// A row of the Groups table that the program does not use.
struct GroupsRowProblem {
    qsizetype row = 0; // from 0
    QString group;     // as the row names it, cut to a few characters
    QString detail;    // the reason in words
};

struct GroupTitles {
    QHash<QString, QString> titles; // by group ("T5D")
    std::vector<GroupsRowProblem> problems;
};

// The titles of the table's rows: a row counts when it names a group ("T5D") that no earlier
// row names and a title that groupTitleProblem() accepts. `problems` is filled only when
// `withProblems` is set (the table comes from outside: it may hold very many rows).
GroupTitles readGroupTitles(const Table* table, bool withProblems);

} // namespace pool
