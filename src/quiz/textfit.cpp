// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfit.h"

#include <QChar>

namespace quiz {

namespace {

// Kerning moves a few pairs apart by a fraction of a character; this covers it.
constexpr qreal kKerningAllowance = 1.02;

// Characters drawn one glyph each, at their own advance: Latin, Greek and the common
// punctuation, symbols and arrows of the pools.
bool measurable(char16_t c)
{
    if (c == u'\u00ad') // a soft hyphen shows only where the line breaks
        return false;
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0x24f) || (c >= 0x370 && c <= 0x3ff) ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x203a) ||
           (c >= 0x2100 && c <= 0x22ff);
}

// A line may break at spaces between a word's end and a following word's start. Brackets
// and quotes hold on to their neighbours, and so may other characters; such a space is
// taken as no break at all, which only ever counts more lines.
bool breakAfterSpaces(char16_t before, char16_t after)
{
    const QChar next(after);
    if (!next.isLetterOrNumber())
        return false;
    const QChar previous(before);
    return previous.isLetterOrNumber() || QStringView(u".,;:!?%").contains(previous);
}

} // namespace

std::optional<int> linesAtMost(QStringView text, qreal width, const CharacterAdvance& advance)
{
    int lines = 1;
    qreal lineWidth = 0;   // of what the current line holds so far
    qreal spaceWidth = 0;  // of the spaces since the last word
    qreal wordWidth = 0;   // of the word being read
    bool lineEmpty = true; // no word on the line yet
    char16_t beforeSpaces = 0;
    char16_t previous = 0;

    // Puts the word just read on the line, or on a new one when it may and must.
    auto placeWord = [&](bool mayBreak) {
        const qreal word = wordWidth * kKerningAllowance;
        if (lineEmpty) {
            lineWidth += spaceWidth + word;
        } else if (mayBreak && lineWidth + spaceWidth + word > width) {
            ++lines;
            lineWidth = word;
        } else {
            lineWidth += spaceWidth + word;
        }
        lineEmpty = false;
        spaceWidth = 0;
        wordWidth = 0;
        return lineWidth <= width;
    };

    bool inWord = false;
    bool mayBreakBeforeWord = false;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (c == u'\n') {
            if (inWord && !placeWord(mayBreakBeforeWord))
                return std::nullopt;
            ++lines;
            lineWidth = spaceWidth = wordWidth = 0;
            lineEmpty = true;
            inWord = false;
            previous = 0;
            continue;
        }
        if (!measurable(c))
            return std::nullopt;
        if (c == u' ') {
            if (inWord) {
                if (!placeWord(mayBreakBeforeWord))
                    return std::nullopt;
                inWord = false;
                beforeSpaces = previous;
            }
            spaceWidth += advance(c);
        } else {
            if (!inWord) {
                mayBreakBeforeWord =
                    !lineEmpty && spaceWidth > 0 && breakAfterSpaces(beforeSpaces, c);
                inWord = true;
            }
            wordWidth += advance(c);
        }
        previous = c;
    }
    if (inWord && !placeWord(mayBreakBeforeWord))
        return std::nullopt;
    return lines;
}

} // namespace quiz
