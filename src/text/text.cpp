// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace text {

QString trimSpaces(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    if (begin == 0 && end == s.size())
        return s;
    return s.mid(begin, end - begin);
}

std::optional<double> toDouble(const QString& s)
{
    const QString trimmed = trimSpaces(s);
    if (trimmed.isEmpty())
        return std::nullopt;
    // QString::toDouble uses the C locale: '.' as decimal point, no group separators.
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {
bool actsOnTerminal(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

namespace {
bool isDirectionFormatting(char16_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isUnsafeInText(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || isDirectionFormatting(c);
}
} // namespace

std::optional<QChar> firstUnsafeCharacter(QStringView s)
{
    for (const QChar c : s) {
        if (isUnsafeInText(c.unicode()))
            return c;
    }
    return std::nullopt;
}

std::optional<QString> unsafeCharacterProblem(QStringView s)
{
    const std::optional<QChar> found = firstUnsafeCharacter(s);
    if (!found)
        return std::nullopt;
    return QStringLiteral("it holds the %1 character %2")
        .arg(isDirectionFormatting(found->unicode()) ? QStringLiteral("direction-formatting")
                                                     : QStringLiteral("control"),
             escapeControlCharacters(QString(*found)));
}

QString escapeControlCharacters(const QString& s)
{
    if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return actsOnTerminal(c.unicode()); }))
        return s;
    QString escaped;
    escaped.reserve(s.size() + 16);
    for (const QChar c : s) {
        const char16_t code = c.unicode();
        if (!actsOnTerminal(code))
            escaped += c;
        else if (code <= 0xff)
            escaped += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QChar(u'0'));
        else
            escaped += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QChar(u'0'));
    }
    return escaped;
}

QString withBreakOpportunities(const QString& s)
{
    // Ten characters are narrower than any wrapping label of the program.
    constexpr int kCharactersBetweenBreaks = 10;
    constexpr QChar kZeroWidthSpace(0x200B);
    QString broken;
    qsizetype copied = 0;
    qsizetype wordStart = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size() && !s.at(i).isSpace())
            continue;
        const qsizetype wordLength = i - wordStart;
        if (wordLength > kLongestUnbrokenWord) {
            if (broken.isEmpty())
                broken.reserve(s.size() + s.size() / kCharactersBetweenBreaks);
            broken.append(QStringView(s).mid(copied, wordStart - copied));
            const QStringView word = QStringView(s).mid(wordStart, wordLength);
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
            qsizetype pieceStart = 0;
            int count = 0;
            while (characters.toNextBoundary() >= 0) {
                if (++count % kCharactersBetweenBreaks != 0 || characters.position() == wordLength)
                    continue;
                broken.append(word.mid(pieceStart, characters.position() - pieceStart));
                broken.append(kZeroWidthSpace);
                pieceStart = characters.position();
            }
            broken.append(word.mid(pieceStart));
            copied = i;
        }
        wordStart = i + 1;
    }
    if (copied == 0)
        return s;
    broken.append(QStringView(s).mid(copied));
    return broken;
}

QString elided(const QString& s, qsizetype maxLength)
{
    if (s.size() <= maxLength)
        return s;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, s);
    characters.setPosition(maxLength - 1);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return s.left(std::max<qsizetype>(characters.position(), 0)) + QChar(0x2026);
}

QString counted(qint64 count, QStringView one, QStringView many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many).toString();
}

QStringList firstLines(const QStringList& lines, qsizetype shown)
{
    if (lines.size() <= shown)
        return lines;
    QStringList first = lines.mid(0, shown);
    first << QStringLiteral("\u2026 and %1 more").arg(lines.size() - shown);
    return first;
}

} // namespace text
