// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Question numbers ("T6A02": element letter, subelement digit, group letter, serial)
// and the ten topics that the subelement digit selects.
namespace pool {

using QuestionNumber = QString;

// The ten topic names, indexed by subelement digit 0 to 9.
const QStringList& TopicTable();

// The digit of a topic name (exact, case-sensitive), or -1.
int topicDigit(const QString& topicName);

// Whether the element letter has a subelement with this digit. Subelement 0 (RF safety)
// exists for G and T, and for E since the Extra pool of 2024; A and N have none.
bool elementHasSubelement(QChar element, int digit);

// The topic of a question number after removing the spaces around it, or nothing when
// its first two characters are not a topic prefix.
std::optional<QString> TopicOfQuestion(const QString& number);

struct FirstQuestion {
    bool failed = false;   // the topic names no topic of this element
    QuestionNumber number; // possibly empty
};

// The first question of a topic within an element ("Circuit Components", 'T' -> "T6A01").
// `element` is the first character of the current number as stored; nothing when that
// number is empty. A character that is no element letter gives the empty number.
FirstQuestion FirstQuestionOfTopic(const QString& topic, std::optional<QChar> element);

// The facts about a question number that every layer uses; nobody else computes them.

// The element of a number, its first letter ('T' of "T6A02"); null for an empty number.
QChar elementOf(const QString& number);
// The subelement of a number, its element letter and subelement digit ("T6" of "T6A02"),
// spaces around the number removed; empty when it does not start with a letter and a digit.
QString subelementOf(const QString& number);
// The group of a number: its first three characters ("T6A"), spaces around it removed.
QString groupOf(const QString& number);
// Whether a text is a group as the pools write it: a capital letter, a digit and a capital
// letter ("T5D").
bool isGroup(QStringView text);

// Where a subelement digit stands in the official order: 1 to 9 first, then 0 (RF safety,
// added last), then any other character.
int subelementRank(QChar digit);
// Whether a number, group ("T1A") or subelement ("T1") comes before another in the official
// order: subelements 1 to 9, then 0; then by the rest of the text.
bool officialOrderBefore(const QString& a, const QString& b);

// "Technician", "General", "Extra"; empty for any other letter.
QString elementName(QChar element);
// Technician, General, Extra, then other letters in their order.
int elementRank(QChar element);

// An exam asks one question from each group of the element's pool.
inline constexpr int kExamQuestionsPerGroup = 1;
// The smallest whole number of right answers at or above the pass mark of 74% of
// `questionCount` (26 of 35, 37 of 50).
int passMark(int questionCount);

} // namespace pool
