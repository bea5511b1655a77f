// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>

// The quiz window's rules that need no window: answer orders, verdicts, answer colours,
// the element of a number and the search text.
namespace quiz {

inline constexpr auto kCorrectMessage = "    Correct";
inline constexpr auto kSorryMessage = "    Sorry, try again.";
inline constexpr auto kNoMatchMessage = "No record matches that serial number";
// A topic that the current element does not have.
inline constexpr auto kUnexpectedTopicMessage =
    "Unexpected Case in Group Selection. Please call the Engineer.";
inline constexpr auto kSearchPrompt = "Enter Question Number To Search For";
inline constexpr auto kEndOfPoolMessage =
    "This is the last question of the pool: the end of the question pool has been reached.";
// After a correct answer to this question the quiz stays on it.
inline constexpr auto kStayingQuestion = "G9D11";

// Tops, in twips, of the four answer rows from the top row down.
inline constexpr std::array<int, 4> kAnswerRowTops = {2520, 3120, 3720, 4320};

// The answer order k (1 to 6) drawn from a random r with 0 <= r < 1.
int answerOrderFromRandom(float r);

// The tops of the answer boxes of slots 1 to 4 (fields A to D) for answer order k.
std::array<int, 4> answerBoxTops(int k);

enum class Verdict { Correct, Wrong, Invalid };

// Judges a click on answer slot 1 to 4 against the stored answer-number text, compared as
// a number. A text that is empty or no number cannot be judged.
Verdict judgeAnswer(const QString& answerText, int slot);

// Whether a correct answer moves on from the question with this number (spaces around it
// do not count).
bool movesOnAfterCorrect(const QString& number);

// The message for a question whose stored answer number cannot be judged.
QString invalidAnswerMessage(const QString& number, const QString& answerText);

// The text colours of answer slots 1 to 4: black, except the correct slot in Drill mode,
// which is blue. An answer text that is empty or no number has no correct slot.
std::array<QColor, 4> answerColours(const QString& answerText, bool drill);

// The element character of a question number: its first character as stored, nothing
// when the number is empty.
std::optional<QChar> elementCharacter(const QString& number);

// The number to search for from what the user typed; nothing when only spaces are left.
std::optional<QString> searchNumber(const QString& typed);

} // namespace quiz
