// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <functional>
#include <optional>

namespace quiz {

// The advance of one character in the font a text is fitted in.
using CharacterAdvance = std::function<qreal(char16_t)>;

// At most how many lines `text` takes when word-wrapped within `width`, without laying it
// out: each word is measured as the sum of its characters' advances, with room for kerning,
// and lines break only at spaces that surely allow a break. Qt breaks at those spaces and
// more, so it never needs more lines than this. Gives nothing when no bound can be promised:
// a word (or words that may not be split) wider than the line, or a character whose
// shaping may add to its advance (marks, other scripts, controls, soft hyphens).
std::optional<int> linesAtMost(QStringView text, qreal width, const CharacterAdvance& advance);

} // namespace quiz
