// SPDX-License-Identifier: GPL-3.0-or-later
#include "pooltext.h"

#include "pool/poolperiod.h"
#include "pool/poolwriter.h"
#include "pool/questionnumber.h"
#include "text/text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace poolimport {

QString Problem::message() const
{
    QString where = file;
    if (line > 0)
        where += u':' + QString::number(line);
    if (!number.isEmpty())
        return QStringLiteral("%1: %2: %3").arg(where, number, detail);
    return QStringLiteral("%1: %2").arg(where, detail);
}

QString decodePoolText(const QByteArray& bytes)
{
    // Notepad's "Unicode" files are UTF-16 with a byte order mark.
    if (const auto bom = QStringConverter::encodingForData(bytes);
        bom == QStringConverter::Utf16LE || bom == QStringConverter::Utf16BE) {
        QString text = QStringDecoder(*bom).decode(bytes);
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder windows1252("windows-1252");
    if (windows1252.isValid())
        return windows1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

namespace {

bool isNumberAt(QStringView s)
{
    return s.size() >= 5 && s[0].isUpper() && s[0].unicode() < 128 && s[1].isDigit() &&
           s[2].isUpper() && s[2].unicode() < 128 && s[3].isDigit() && s[4].isDigit();
}

// A line that begins with a question number followed by a space, a bracket or nothing.
bool isHeaderLike(QStringView line)
{
    if (!isNumberAt(line))
        return false;
    if (line.size() == 5)
        return true;
    const QChar next = line[5];
    return next.isSpace() || next == u'(' || next == u'[';
}

bool isBlockEnd(QStringView line)
{
    return line == u"~~";
}

bool isEndMarker(QStringView line)
{
    return line.startsWith(u"~~") && line.contains(u"end of question pool", Qt::CaseInsensitive);
}

// "A. text" (or "A." alone): the answer index 0 to 3, else -1. The official General pool
// has "D.A DX spotting system", so the space may be missing, but not in an abbreviation
// such as "D.C." at the start of a wrapped line.
int answerLineIndex(QStringView line)
{
    if (line.size() < 2 || line[1] != u'.')
        return -1;
    if (line.size() > 2 && !line[2].isSpace() && line.size() > 3 && line[3] == u'.')
        return -1;
    const char16_t letter = line[0].unicode();
    if (letter < u'A' || letter > u'D')
        return -1;
    return letter - u'A';
}

QChar letterOf(int index)
{
    return QChar(u'A' + index);
}

// Appends a wrapped line. A line that ends in a hyphen right after a letter or digit was
// broken inside a compound ("non-" / "government"), so it joins without a space.
void appendWrapped(QString& field, QStringView line)
{
    if (field.isEmpty()) {
        field = line.toString();
        return;
    }
    const qsizetype n = field.size();
    const bool brokenCompound = n >= 2 && field[n - 1] == u'-' && field[n - 2].isLetterOrNumber();
    if (!brokenCompound)
        field += u' ';
    field += line;
}

// Lines of the errata notes at the top of an official file: from the first title with
// "Errata" to the syllabus title. Without a syllabus after them nothing is skipped, so a
// file without the official preamble is read whole.
std::pair<qsizetype, qsizetype> errataRange(const QList<QStringView>& lines)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (line.contains(u"Pool Syllabus", Qt::CaseInsensitive))
            return start < 0 ? std::pair<qsizetype, qsizetype>{0, 0}
                             : std::pair<qsizetype, qsizetype>{start, i};
        if (start < 0 && line.contains(u"Errata"))
            start = i;
        if (start < 0 && isHeaderLike(line.trimmed()))
            return {0, 0}; // questions come first: no preamble
    }
    return {0, 0};
}

// "2026-2030 Technician Class" or "2026-2030 Technician Class Question Pool": the title of an
// official pool, written in one form, with the pool's last year.
struct Title {
    QString text;
    int lastYear = 0;
};

std::optional<Title> readTitle(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})\s*[-–]\s*(\d{4})\s+([A-Za-z][A-Za-z ]*?)\s+Class(?:\s+Question\s+Pool)?$)"));
    const QRegularExpressionMatch match = pattern.match(line.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const int first = match.captured(1).toInt();
    const int last = match.captured(2).toInt();
    if (last <= first)
        return std::nullopt;
    return Title{QStringLiteral("%1-%2 %3 Class Question Pool")
                     .arg(first)
                     .arg(last)
                     .arg(match.captured(3).simplified()),
                 last};
}

// What follows "Effective " when the line holds a date at all.
std::optional<QString> readEffective(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^Effective\s+(.*\d.*)$)"));
    const QRegularExpressionMatch match = pattern.match(line.toString());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

// "7/01/2026", "July 1, 2024" or "2024-07-01"; invalid when it is none of these.
QDate readDate(const QString& text)
{
    static const QRegularExpression numeric(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    static const QRegularExpression written(
        QStringLiteral(R"(^([A-Za-z]+)\.?\s+(\d{1,2}),?\s+(\d{4})$)"));
    static const QStringList months = {
        QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
        QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
        QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
        QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
    if (const QRegularExpressionMatch m = numeric.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (const QRegularExpressionMatch m = written.match(text); m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        for (qsizetype i = 0; i < months.size(); ++i) {
            if (name.size() >= 3 && months[i].startsWith(name))
                return QDate(m.captured(3).toInt(), int(i + 1), m.captured(2).toInt());
        }
        return {};
    }
    return QDate::fromString(text, Qt::ISODate);
}

// The title and Effective lines seen since the last question, until a question takes them.
class HeadingReader {
public:
    // Takes a line outside the questions; returns why it cannot be the title it looks like,
    // if it cannot.
    std::optional<QString> line(QStringView text, int lineNumber)
    {
        if (auto title = readTitle(text)) {
            // No pool has such a title; the database would keep it only to show it cut.
            if (const auto problem = pool::poolTitleProblem(title->text))
                return *problem;
            m_title = std::move(title);
            m_titleLine = lineNumber;
            return std::nullopt;
        }
        if (auto effective = readEffective(text)) {
            m_effective = std::move(effective);
            m_effectiveLine = lineNumber;
        }
        return std::nullopt;
    }

    bool pending() const { return m_title || m_effective; }

    // The heading read so far, for the questions from `firstQuestion` on; then starts anew.
    PoolHeading take(size_t firstQuestion)
    {
        PoolHeading heading;
        heading.firstQuestion = firstQuestion;
        if (m_title)
            heading.title = m_title->text;
        if (!m_effective) {
            heading.line = m_titleLine;
            heading.note = QStringLiteral("no \"Effective\" line gives the period of the %1")
                               .arg(heading.title);
        } else {
            heading.line = m_effectiveLine;
            period(heading);
        }
        *this = HeadingReader();
        return heading;
    }

private:
    void period(PoolHeading& heading) const
    {
        static const QRegularExpression between(
            QStringLiteral(R"(\s*[–—]\s*|\s+-\s+|\s+(?:to|through)\s+)"));
        const QStringList dates = m_effective->split(between);
        const QString line = QStringLiteral("Effective ") + *m_effective;
        QDate from = readDate(dates.front());
        QDate to;
        if (dates.size() == 2)
            to = readDate(dates.back());
        else if (dates.size() == 1 && m_title)
            to = QDate(m_title->lastYear, 6, 30);
        if (!from.isValid() || dates.size() > 2 || (dates.size() == 2 && !to.isValid())) {
            heading.note =
                QStringLiteral("the dates of \"%1\" cannot be read; the period is unknown")
                    .arg(line);
            return;
        }
        if (to.isValid() && to < from) {
            heading.note =
                QStringLiteral("\"%1\" ends before it begins; the period is unknown").arg(line);
            return;
        }
        if (!to.isValid())
            heading.note =
                QStringLiteral("\"%1\" gives no end and no title gives the pool's years").arg(line);
        heading.validFrom = from;
        heading.validTo = to;
    }

    std::optional<Title> m_title;
    int m_titleLine = 0;
    std::optional<QString> m_effective;
    int m_effectiveLine = 0;
};

class Scanner {
public:
    Scanner(const QString& file, ScanResult& result)
        : m_file(file)
        , m_result(result)
    {
    }

    // Returns false once the end marker has been read.
    bool line(QStringView text, int lineNumber)
    {
        if (text.isEmpty()) {
            finishGroup();
            return true;
        }
        if (isEndMarker(text)) {
            finishGroup();
            finishAtEnd();
            return false;
        }
        switch (m_state) {
        case State::Outside:
            if (isHeaderLike(text))
                header(text, lineNumber);
            else
                heading(text, lineNumber);
            break;
        case State::Skipping:
            if (isBlockEnd(text))
                m_state = State::Outside;
            else if (isHeaderLike(text))
                header(text, lineNumber);
            else
                heading(text, lineNumber);
            break;
        case State::InBlock:
            blockLine(text, lineNumber);
            break;
        }
        return true;
    }

    // The end of the text, or the end marker: a block with all its answers is complete
    // there even without "~~" (the one-file-per-question folders have none).
    void finishAtEnd()
    {
        finishGroup();
        if (m_state == State::InBlock)
            finishBlock(m_current.line);
        m_state = State::Outside;
    }

private:
    enum class State { Outside, InBlock, Skipping };

    void heading(QStringView text, int lineNumber)
    {
        if (auto group = groupHeading(text)) {
            finishGroup();
            m_group = GroupHeading{group->first, group->second, lineNumber};
            return;
        }
        // The lines a group's title wraps onto, up to a blank line or anything else that has a
        // meaning of its own (a pool's title or period, a subelement, a question).
        if (!m_group.group.isEmpty() && !readTitle(text) && !readEffective(text) &&
            !text.startsWith(u"SUBELEMENT", Qt::CaseInsensitive) && !text.startsWith(u"~~")) {
            appendWrapped(m_group.title, text);
            return;
        }
        finishGroup();
        if (auto problem = m_heading.line(text, lineNumber))
            m_result.problems.push_back({m_file, lineNumber, Reason::BadPool, *problem, {}});
    }

    // "T5D Ohm’s Law; …" or "G1A – General class …": the group and the start of its title.
    static std::optional<std::pair<QString, QString>> groupHeading(QStringView text)
    {
        if (text.size() < 5 || !pool::isGroup(text.first(3)) || !text[3].isSpace())
            return std::nullopt;
        QStringView title = text.mid(4).trimmed();
        if (title.startsWith(u'\u2013') || title.startsWith(u'\u2014') || title.startsWith(u'-'))
            title = title.mid(1).trimmed();
        if (title.isEmpty())
            return std::nullopt;
        return std::pair{text.first(3).toString(), title.toString()};
    }

    void finishGroup()
    {
        if (!m_group.group.isEmpty())
            m_result.groups.push_back(std::move(m_group));
        m_group = GroupHeading();
    }

    void header(QStringView text, int lineNumber)
    {
        finishGroup();
        const QString number = text.left(5).toString();
        const QStringView rest = text.mid(5).trimmed();
        if (rest.startsWith(u"Question Deleted", Qt::CaseInsensitive)) {
            m_state = State::Skipping;
            return;
        }
        static const QRegularExpression pattern(
            QStringLiteral(R"(^(?:\(\s*([^)\s]*)\s*\))?\s*(?:\[([^\]]*)\])?\s*$)"));
        const QRegularExpressionMatch match = pattern.match(rest.toString());
        if (!match.hasMatch() || !match.hasCaptured(1)) {
            fail(lineNumber, Reason::NoAnswerLetter, number,
                 QStringLiteral("the header has no answer letter such as \"(A)\""));
            return;
        }
        const QString letter = match.captured(1);
        if (letter.size() != 1 || letter[0] < u'A' || letter[0] > u'D') {
            fail(lineNumber, Reason::AnswerLetterOutOfRange, number,
                 QStringLiteral("the answer letter \"%1\" is not one of A to D").arg(letter));
            return;
        }
        m_current = Question{};
        m_current.number = number;
        m_current.answer = letter[0].unicode() - u'A' + 1;
        m_current.reference = match.captured(2).trimmed();
        m_current.file = m_file;
        m_current.line = lineNumber;
        m_part = -1;
        m_state = State::InBlock;
    }

    void blockLine(QStringView text, int lineNumber)
    {
        if (isBlockEnd(text)) {
            finishBlock(lineNumber);
            m_state = State::Outside;
            return;
        }
        if (isHeaderLike(text)) {
            if (complete())
                fail(m_current.line, Reason::MissingEnd, m_current.number,
                     QStringLiteral("the block does not end with \"~~\" before line %1")
                         .arg(lineNumber));
            else
                finishBlock(m_current.line);
            header(text, lineNumber);
            return;
        }
        const int index = answerLineIndex(text);
        if (index >= 0) {
            if (index == m_part + 1) {
                if (m_part == -1 && m_current.question.isEmpty()) {
                    fail(m_current.line, Reason::MissingQuestion, m_current.number,
                         QStringLiteral("the question text is missing"));
                    return;
                }
                m_part = index;
                appendWrapped(m_current.answers[index], text.mid(2).trimmed());
                return;
            }
            if (index > m_part + 1)
                fail(lineNumber, Reason::MissingAnswerLine, m_current.number,
                     QStringLiteral("answer line \"%1.\" is missing").arg(letterOf(m_part + 1)));
            else
                fail(lineNumber, Reason::RepeatedAnswerLine, m_current.number,
                     QStringLiteral("answer line \"%1.\" appears twice").arg(letterOf(index)));
            return;
        }
        appendWrapped(m_part < 0 ? m_current.question : m_current.answers[m_part], text);
    }

    bool complete() const { return m_part == 3; }

    void finishBlock(int lineNumber)
    {
        if (m_current.question.isEmpty()) {
            fail(m_current.line, Reason::MissingQuestion, m_current.number,
                 QStringLiteral("the question text is missing"));
            return;
        }
        if (!complete()) {
            fail(lineNumber, Reason::MissingAnswerLine, m_current.number,
                 QStringLiteral("answer line \"%1.\" is missing").arg(letterOf(m_part + 1)));
            return;
        }
        for (int k = 0; k < 4; ++k) {
            if (m_current.answers[k].isEmpty()) {
                fail(m_current.line, Reason::EmptyAnswer, m_current.number,
                     QStringLiteral("answer \"%1.\" is empty").arg(letterOf(k)));
                return;
            }
        }
        m_current.hint = hintFromReference(m_current.reference);
        if (m_heading.pending())
            m_result.headings.push_back(m_heading.take(m_result.questions.size()));
        m_result.questions.push_back(std::move(m_current));
        m_current = Question{};
    }

    void fail(int lineNumber, Reason reason, const QString& number, const QString& detail)
    {
        m_result.problems.push_back({m_file, lineNumber, reason, detail, number});
        m_state = State::Skipping;
    }

    const QString& m_file;
    ScanResult& m_result;
    State m_state = State::Outside;
    HeadingReader m_heading;
    GroupHeading m_group; // read, and perhaps wrapping onto the next line; no group: none
    Question m_current;
    int m_part = -1; // -1 while reading the question, then the answer index
};

// A line as the scanner sees it: without form feeds and other control characters, with
// tabs and the spaces around it removed.
QStringView cleanLine(QStringView raw, QString& buffer)
{
    bool plain = true;
    for (QChar c : raw) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            plain = false;
            break;
        }
    }
    if (plain)
        return raw.trimmed();
    buffer.clear();
    for (QChar c : raw) {
        if (c == u'\t')
            buffer += u' ';
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            buffer += c;
    }
    return QStringView(buffer).trimmed();
}

} // namespace

ScanResult scanPoolText(const QString& text, const QString& file)
{
    ScanResult result;
    // Line breaks: LF, CRLF, or a lone CR; a CR left before LF is removed by cleanLine.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    const auto [skipFrom, skipTo] = errataRange(lines);
    Scanner scanner(file, result);
    QString buffer;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i >= skipFrom && i < skipTo)
            continue;
        const QStringView line = cleanLine(lines[i], buffer);
        if (!scanner.line(line, int(i + 1)))
            return result;
    }
    scanner.finishAtEnd();
    return result;
}

QString headingLines(const QString& title, QDate validFrom, QDate validTo)
{
    QString lines;
    if (!title.isEmpty())
        lines += title + u'\n';
    if (validFrom.isValid()) {
        const QString format = QStringLiteral("M/dd/yyyy");
        lines += QStringLiteral("Effective ") + validFrom.toString(format);
        if (validTo.isValid())
            lines += QStringLiteral(" – ") + validTo.toString(format);
        lines += u'\n';
    }
    return lines;
}

QString groupHeadingLine(const QString& group, const QString& title)
{
    return group + u' ' + title;
}

QString headerLine(const Question& question)
{
    QString header = QStringLiteral("%1 (%2)").arg(question.number, letterOf(question.answer - 1));
    if (!question.reference.isEmpty())
        header += QStringLiteral(" [%1]").arg(question.reference);
    return header;
}

namespace {
// A rule number such as "97.3(a)(22)" or "1.931", which the hint marks with "§".
bool isRuleNumber(QStringView item)
{
    qsizetype i = 0;
    while (i < item.size() && item[i].isDigit())
        ++i;
    return i > 0 && i + 1 < item.size() && item[i] == u'.' && item[i + 1].isDigit();
}

QStringView withoutPartPrefix(QStringView item)
{
    for (QStringView prefix : {QStringView(u"FCC Part "), QStringView(u"Part ")}) {
        if (item.startsWith(prefix) && isRuleNumber(item.mid(prefix.size())))
            return item.mid(prefix.size());
    }
    return item;
}
} // namespace

QString hintFromReference(const QString& reference)
{
    const QString trimmed = reference.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList items;
    for (QStringView item : QStringView(trimmed).split(u',', Qt::SkipEmptyParts)) {
        item = withoutPartPrefix(item.trimmed());
        items << (isRuleNumber(item) ? QStringLiteral("§") + item.toString() : item.toString());
    }
    return QStringLiteral("See FCC %1 %2.")
        .arg(items.size() > 1 ? QStringLiteral("rules") : QStringLiteral("rule"),
             items.join(QStringLiteral(", ")));
}

std::optional<QString> referenceFromHint(const QString& hint)
{
    for (QStringView prefix : {QStringView(u"See FCC rules "), QStringView(u"See FCC rule ")}) {
        if (!hint.startsWith(prefix) || !hint.endsWith(u'.'))
            continue;
        QString reference = hint.mid(prefix.size(), hint.size() - prefix.size() - 1);
        reference.remove(u'§');
        // Only a hint that this reference gives back is one.
        if (!reference.contains(u']') && hintFromReference(reference) == hint)
            return reference;
    }
    return std::nullopt;
}

std::optional<QString> normalizeFigureName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Za-z])(?:(\d+)-|-)?(\d+)$)"));
    const QRegularExpressionMatch match = pattern.match(name.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString normalized = match.captured(1).toUpper();
    normalized += match.captured(2);
    normalized += u'-';
    normalized += match.captured(3);
    return normalized;
}

QStringList figureReferences(const QString& text)
{
    if (!text.contains(u"igure"))
        return {};
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b[Ff]igure\s+([A-Za-z](?:\d+-|-)?\d+)(?![\w-]))"));
    QStringList names;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
        if (auto name = normalizeFigureName(match.captured(1)); name && !names.contains(*name))
            names << *name;
    }
    return names;
}

std::optional<QString> textProblem(const QString& text)
{
    if (auto unsafe = text::unsafeCharacterProblem(text))
        return unsafe;
    return pool::valueTooLong(text);
}

QString officialOrderKey(const QString& number)
{
    if (!isNumberAt(number))
        return u'~' + number;
    // Subelement 0 sorts after 9, as the pools are laid out.
    QString key = number;
    key[1] = QChar(u'0' + pool::subelementRank(key[1]));
    return key;
}

} // namespace poolimport
