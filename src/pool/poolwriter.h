// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lineage.h"
#include "poolperiod.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace pool {

// One question as the question database stores it: its record of table pool, and its
// record of table Hints when it has a hint.
struct QuestionRecord {
    QString number;
    QString question;
    std::array<QString, 4> answers;
    int answer = 0; // 1 to 4 for A to D
    QString hint;   // empty for none
    // Its record of table Explanations when it has one.
    QString explanation;
    QString explanationFingerprint;
};

// A record of table Figures: the figure image of a question.
struct FigureRecord {
    QString number;
    QString file;
    QString handling;
};

// A record of table FigureTexts: what the figure in `file` shows, in words.
struct FigureTextRecord {
    QString file;
    QString description;
};

// A record of table Groups: the title of a group of questions.
struct GroupTitleRecord {
    QString group; // "T5D"
    QString title;
};

struct PoolContents {
    std::vector<QuestionRecord> questions; // in record order
    std::vector<FigureRecord> figures = {};
    std::vector<PoolPeriod> pools = {};
    std::vector<FigureTextRecord> figureTexts = {};
    std::vector<LineageRecord> lineage = {};
    std::vector<GroupTitleRecord> groups = {};
};

// The longest value, in bytes of UTF-8, that the program reads from a question database: it
// refuses a database that holds a longer one.
inline constexpr qsizetype kMaxValueBytes = qsizetype(1) << 20;

// Why a value cannot go into a question database that the program reads, if it cannot: "it
// has 3145728 bytes, more than the 1048576 a value of the question database may have".
std::optional<QString> valueTooLong(QStringView value);

// Writes a new SQLite question database with the tables of `schema` (pool, Hints, Figures,
// Pools, Explanations, FigureTexts, Groups and Lineage) into `path`, which must not hold a database
// yet. All of it is written, or the error text is returned; a value that the program would refuse
// to read (valueTooLong) is refused before anything is written.
std::optional<QString> writePoolDatabase(const QString& path, const PoolContents& contents);

} // namespace pool
