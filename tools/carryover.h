// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pooltext.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Which questions of a new pool edition are questions of the old one: the same question and
// right answer, maybe reworded a little or moved to another number. What was learned on the
// old question counts for the new one.
namespace poolimport {

// The text as editions are compared: lower case, runs of white space as one space, curly
// quotes and double quotes as ', dashes as -, and thousands separators dropped ("1,250" is
// "1250").
QString comparableText(const QString& text);

// How alike two texts are: 1 less their edit distance over the longer one's length; 1 for two
// empty texts.
double textSimilarity(const QString& a, const QString& b);

// Questions that differ only a little: their question and right answer, compared as one text,
// are at least this alike, and the right answers hold the same numbers. Chosen on General
// 2019-2023 against General 2023-2027: pairs from 0.75 up are rewordings a reader would call
// the same question; below it right answers start to teach something else.
inline constexpr double kNearSimilarity = 0.75;

enum class PairKind { Exact, Near };

struct QuestionPair {
    QString newNumber;
    QString oldNumber;
    PairKind kind = PairKind::Exact;
    double similarity = 1;
};

struct Pairing {
    std::vector<QuestionPair> pairs; // in the new pool's order
    QStringList unmatchedNew;        // new questions
    QStringList unmatchedOld;        // questions of the old pool that none took
};

// Whether two questions are the same question, and how; nothing when they are not.
std::optional<QuestionPair> compareQuestions(const Question& newer, const Question& older);

// Pairs each new question with at most one old one: exact pairs first, then near ones, the
// most alike first.
Pairing pairQuestions(const std::vector<Question>& newer, const std::vector<Question>& older);

} // namespace poolimport
