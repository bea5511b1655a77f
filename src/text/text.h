// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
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

} // namespace text
