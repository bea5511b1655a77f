// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Text conversions shared by every layer. They follow the program's own rules, which
// differ from Qt's: only the space character counts as a space, and a number text may
// carry spaces around it.
namespace text {

// Removes leading and trailing space characters (U+0020) only; tabs and line breaks stay.
QString trimSpaces(const QString& s);

// Reads a whole text as a double-precision number ("3", " 03 ", "3.0", "+3", "-1e2").
// An empty text, or one with anything else in it, is no number.
std::optional<double> toDouble(const QString& s);

// The text with every character that a terminal would act on rather than show written as an
// escape: control characters (C0, DEL, C1) as "\x1b", "\x0a"; line and paragraph separators
// and the bidirectional formatting characters, which reorder what is shown, as "\u202e".
// For text from files and users on its way to a terminal.
QString escapeControlCharacters(const QString& s);

// The first character of the text that a window cannot show as plain text: a control
// character (C0 but tab, line feed and carriage return; DEL; C1) or a bidirectional formatting
// character, which reorders what is shown around it (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069). Nothing when the text has none. Text from files that holds one is refused.
std::optional<QChar> firstUnsafeCharacter(QStringView s);

// Why a text from a file is refused, if it holds such a character: "it holds the control
// character \x07" or "it holds the direction-formatting character \u202e".
std::optional<QString> unsafeCharacterProblem(QStringView s);

// A word (a run of characters that are no white space) longer than this does not fit a line
// of a narrow window.
inline constexpr qsizetype kLongestUnbrokenWord = 40;

// The text with a zero-width space (U+200B) after every tenth character of each word longer
// than kLongestUnbrokenWord, so that a wrapping label may break such a word anywhere. Every
// other character stays as it was; a character of several code units (a surrogate pair, a
// letter with its combining marks) is never split.
QString withBreakOpportunities(const QString& s);

// The text cut to at most `maxLength` code units, ending in "\u2026" when it was cut; never
// inside a character of several code units. `maxLength` must be at least 2.
QString elided(const QString& s, qsizetype maxLength);

// The count with its noun in the number it takes: "1 answer", "2 answers", "0 answers". The
// noun may be several words: counted(1, "weak question", "weak questions").
QString counted(qint64 count, QStringView one, QStringView many);

// The first `shown` lines, and then "… and 12 more" when there are more: a message that lists
// what went wrong stays on the screen.
QStringList firstLines(const QStringList& lines, qsizetype shown);

} // namespace text
