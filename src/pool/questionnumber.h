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

} // namespace pool
