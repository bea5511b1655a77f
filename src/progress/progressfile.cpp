// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressfile.h"

#include "files/regularfile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace progress {

namespace {

// The value the "format" field of a file's first line must equal; readProgressFileHeader refuses
// any other, and progressFileHeader writes it.
const QLatin1StringView kFormatName("vorpella-progress");

// Widest lengths of the texts a line carries; a real pool title has about 40 characters.
constexpr qsizetype kMaxQuestionChars = 32;
// A pool title longer than this makes poolFrom refuse the whole line; unlike questions, titles are
// not checked for control characters, since they are only shown as plain text.
constexpr qsizetype kMaxTitleChars = 200;
// JSON numbers are doubles: integers are exact up to 2^53.
constexpr double kLargestExactInteger = 9007199254740992.0;

// Writes the text as a quoted JSON string, byte by byte over its UTF-8 form. Only the quote, the
// backslash and bytes below 0x20 are escaped; bytes of multi-byte characters are 0x80 or above as
// unsigned and are copied unchanged, so the output stays valid UTF-8.
void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // The cast matters: a plain char may be signed, and UTF-8 continuation bytes would
            // then compare as negative and be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char digits[] = "0123456789abcdef";
                out += "\\u00";
                out += digits[(c >> 4) & 0xf];
                out += digits[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendHex(QByteArray& out, const RecordId& id)
{
    out += '"';
    out += id.hex();
    out += '"';
}

// An invalid date, which stands for an unknown end of a pool's period, is written as the empty
// string; dateFrom reads the empty string back as an invalid date.
QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Writes the pool as a four-element array: element, title, valid-from, valid-to. readAnswerQuickly
// depends on exactly this shape, four plain strings in brackets, to cache a pool by its bytes.
void appendPool(QByteArray& out, const PoolKey& pool)
{
    out += "\"pool\":[";
    // A null element is written as an empty string.
    appendJsonString(out, pool.element.isNull() ? QString() : QString(pool.element));
    out += ',';
    appendJsonString(out, pool.title);
    out += ',';
    appendJsonString(out, dateText(pool.validFrom));
    out += ',';
    appendJsonString(out, dateText(pool.validTo));
    out += ']';
}

const char* sourceText(AnswerSource source)
{
    switch (source) {
    case AnswerSource::Quiz:
        return "quiz";
    case AnswerSource::Exam:
        return "exam";
    case AnswerSource::Study:
        return "study";
    }
    // Reached only for a value outside the enum's three cases, which the switch does not cover.
    return "quiz";
}

std::optional<AnswerSource> sourceFrom(const QString& text)
{
    if (text == u"quiz")
        return AnswerSource::Quiz;
    if (text == u"study")
        return AnswerSource::Study;
    if (text == u"exam")
        return AnswerSource::Exam;
    return std::nullopt;
}

// Returns nothing for a non-string, for text fromHex refuses, or for an id that is null, so a line
// with a null id counts as damaged.
std::optional<RecordId> idFrom(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const std::optional<RecordId> id = RecordId::fromHex(value.toString().toLatin1());
    if (!id || id->isNull())
        return std::nullopt;
    return id;
}

// Accepts only a JSON number that is a whole number within [lowest, highest]. The range test is
// written negated so that a NaN, which fails every comparison, is refused too.
std::optional<qint64> integerFrom(const QJsonValue& value, double lowest, double highest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= lowest && number <= highest) || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

// Times are limited to the range where a double holds integers exactly, so a millisecond value
// read back equals the one written.
std::optional<qint64> timeFrom(const QJsonValue& value)
{
    return integerFrom(value, -kLargestExactInteger, kLargestExactInteger);
}

// A text of the file that the program keeps and shows: of a bounded length, on one line.
bool isPlainText(const QString& text, qsizetype maxChars)
{
    // Length is in UTF-16 code units, so a character outside the basic plane counts as two.
    if (text.size() > maxChars)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// A question must be a non-empty single-line string of at most 32 code units.
std::optional<QString> questionFrom(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString question = value.toString();
    if (question.isEmpty() || !isPlainText(question, kMaxQuestionChars))
        return std::nullopt;
    return question;
}

// Three outcomes: a missing or non-string value is refused (nullopt), the empty string gives an
// invalid QDate meaning unknown, and any other text must parse as an ISO date.
std::optional<QDate> dateFrom(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return QDate();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The classes of the pools: Technician, General and Extra, and the Novice and Advanced
// classes of old pools, which the program still reads.
bool isKnownElement(QChar element)
{
    // Only single letters from this set pass; lowercase or other letters make the pool, and so the
    // line, invalid.
    return QStringView(u"TGENA").contains(element);
}

// The most questions a practice exam of the class asks: one from each group of its pool.
std::size_t examQuestionsAtMost(QChar element)
{
    // T and G allow up to 35 questions, every other known element up to 50; readExam refuses an
    // exam with more.
    return element == u'T' || element == u'G' ? 35 : 50;
}

// Both bounds are inclusive; see RecordLimits::at for how they are set.
bool withinLimits(qint64 atMs, const RecordLimits& limits)
{
    return atMs >= limits.earliestMs && atMs <= limits.latestMs;
}

// toArray on a non-array yields an empty array, so the size test alone would already refuse it;
// isArray keeps the intent explicit. Parts 2 and 3 go through dateFrom, so they may be empty
// strings.
std::optional<PoolKey> poolFrom(const QJsonValue& value)
{
    const QJsonArray parts = value.toArray();
    if (!value.isArray() || parts.size() != 4 || !parts[0].isString() || !parts[1].isString())
        return std::nullopt;
    const QString element = parts[0].toString();
    const QString title = parts[1].toString();
    const std::optional<QDate> from = dateFrom(parts[2]);
    const std::optional<QDate> to = dateFrom(parts[3]);
    // The title is shown as plain text, whatever it holds.
    if (element.size() != 1 || !isKnownElement(element.at(0)) || title.size() > kMaxTitleChars ||
        !from || !to)
        return std::nullopt;
    // A period that ends before it begins is no pool's.
    if (from->isValid() && to->isValid() && *to < *from)
        return std::nullopt;
    // Only reached when every part is valid, so the dereferences of from and to are sound.
    return PoolKey{element.at(0), title, *from, *to};
}

// Reads an answer line through the general parser: every field is checked before anything is
// added, so a refused line leaves the records unchanged.
bool readAnswer(const QJsonObject& line, const RecordLimits& limits, SharedRecords& into)
{
    const std::optional<RecordId> id = idFrom(line.value(u"answer"));
    const std::optional<PoolKey> pool = poolFrom(line.value(u"pool"));
    const std::optional<QString> question = questionFrom(line.value(u"question"));
    const QJsonValue correct = line.value(u"correct");
    const std::optional<qint64> at = timeFrom(line.value(u"at"));
    // A missing or non-string source gives an empty string here, which sourceFrom refuses.
    const std::optional<AnswerSource> source = sourceFrom(line.value(u"source").toString());
    if (!id || !pool || !question || !correct.isBool() || !at || !source ||
        !withinLimits(*at, limits))
        return false;
    // poolIndex either finds the pool already known or appends it, so pools are shared by index.
    into.answers.push_back({*id, into.poolIndex(*pool), *question, correct.toBool(), *at, *source});
    return true;
}

bool readExam(const QJsonObject& line, const RecordLimits& limits, SharedRecords& into)
{
    const std::optional<RecordId> id = idFrom(line.value(u"exam"));
    const std::optional<PoolKey> pool = poolFrom(line.value(u"pool"));
    const std::optional<qint64> at = timeFrom(line.value(u"at"));
    // The pass mark is first read in 0..1000, then held to between 1 and the number of questions;
    // for 35 questions it may be 1..35.
    const std::optional<qint64> passMark = integerFrom(line.value(u"passMark"), 0, 1000);
    const QJsonValue questionsValue = line.value(u"questions");
    const QJsonArray questions = questionsValue.toArray();
    if (!id || !pool || !at || !passMark || !questionsValue.isArray() ||
        !withinLimits(*at, limits) || questions.isEmpty() ||
        std::size_t(questions.size()) > examQuestionsAtMost(pool->element) || *passMark < 1 ||
        *passMark > questions.size())
        return false;
    // The pool field starts as 0 and is set only after every question is checked, so an exam
    // refused halfway adds no pool through poolIndex.
    SharedRecords::Exam exam{*id, 0, *at, int(*passMark), {}, {}};
    for (const QJsonValue& value : questions) {
        const QJsonArray parts = value.toArray();
        if (parts.size() != 4)
            return false;
        const std::optional<QString> question = questionFrom(parts[0]);
        // chosen may be 0..4 while key must be 1..4.
        const std::optional<qint64> chosen = integerFrom(parts[1], 0, 4);
        const std::optional<qint64> key = integerFrom(parts[2], 1, 4);
        const std::optional<RecordId> answerId = idFrom(parts[3]);
        if (!question || !chosen || !key || !answerId)
            return false;
        exam.questions.push_back({*question, int(*chosen), int(*key)});
        // answerIds is kept parallel to questions, one id per question in the same order.
        exam.answerIds.push_back(*answerId);
    }
    exam.pool = into.poolIndex(*pool);
    into.exams.push_back(std::move(exam));
    return true;
}

// The pool an answer line named last, as its bytes stand in the line.
struct PoolCache {
    // The bracketed pool array exactly as it appeared, compared byte for byte against the next
    // line's.
    QByteArray bytes;
    // -1 means nothing is cached yet, so the first line always parses its pool.
    int index = -1;
};

// A JSON string of the line at `at` without escapes: its contents; `at` moves past it.
std::optional<QByteArrayView> plainString(QByteArrayView line, qsizetype& at)
{
    // Fails if at is past the end or not on a quote; on success at points just after the closing
    // quote.
    if (at >= line.size() || line[at] != '"')
        return std::nullopt;
    const qsizetype close = line.indexOf('"', at + 1);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView contents = line.sliced(at + 1, close - at - 1);
    // A backslash means the string has escapes this scanner cannot read; the whole line then falls
    // back to the general parser.
    if (contents.contains('\\'))
        return std::nullopt;
    at = close + 1;
    return contents;
}

bool skip(QByteArrayView line, qsizetype& at, QByteArrayView expected)
{
    // Compares at the current position only; at moves only on a match.
    if (line.sliced(at).startsWith(expected)) {
        at += expected.size();
        return true;
    }
    return false;
}

// An answer line as this program writes it, read without the general JSON parser: answers
// are nearly all of a file, and parsing each line in general takes most of an import's time.
// A line in any other form (other order of fields, escapes, spaces) is left to the general
// parser, which checks the same.
bool readAnswerQuickly(QByteArrayView line, const RecordLimits& limits, SharedRecords& into,
                       PoolCache& cache)
{
    // Each step below matches the exact text appendProgressLines writes; any difference returns
    // false and readLine tries the general parser instead.
    qsizetype at = 0;
    if (!skip(line, at, "{\"answer\":"))
        return false;
    const std::optional<QByteArrayView> idText = plainString(line, at);
    const std::optional<RecordId> id = idText ? RecordId::fromHex(*idText) : std::nullopt;
    if (!id || id->isNull() || !skip(line, at, ",\"pool\":["))
        return false;
    // One byte back so the slice starts at the opening bracket, making poolBytes a complete JSON
    // array such as ["T","title","2022-07-01","2026-06-30"].
    const qsizetype poolStart = at - 1;
    for (int part = 0; part < 4; ++part) {
        if ((part > 0 && !skip(line, at, ",")) || !plainString(line, at))
            return false;
    }
    if (!skip(line, at, "]"))
        return false;
    const QByteArrayView poolBytes = line.sliced(poolStart, at - poolStart);
    // Consecutive answers of one pool share identical bytes, so after the first line only a byte
    // comparison is done, not a parse and a search of the pools.
    if (cache.index < 0 || poolBytes != cache.bytes) {
        const std::optional<PoolKey> pool =
            poolFrom(QJsonDocument::fromJson(poolBytes.toByteArray()).array());
        if (!pool)
            return false;
        cache = {poolBytes.toByteArray(), into.poolIndex(*pool)};
    }
    if (!skip(line, at, ",\"question\":"))
        return false;
    const std::optional<QByteArrayView> question = plainString(line, at);
    if (!question || question->isEmpty() || question->size() > kMaxQuestionChars)
        return false;
    for (const char c : *question) {
        // Only printable ASCII passes; with a signed char, bytes of 0x80 and above are negative
        // and fail the first test, with an unsigned char they fail the second.
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    bool correct = false;
    if (skip(line, at, ",\"correct\":true"))
        correct = true;
    else if (!skip(line, at, ",\"correct\":false"))
        return false;
    if (!skip(line, at, ",\"at\":"))
        return false;
    const qsizetype digitsStart = at;
    if (at < line.size() && line[at] == '-')
        ++at;
    // At most 17 characters including a minus sign are taken; a longer number leaves digits
    // behind, and the following skip of ",\"source\":" then fails.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - digitsStart < 17)
        ++at;
    bool numberOk = false;
    // A millisecond time such as 1700000000000 has 13 digits and fits well within the limit.
    const qint64 answeredAt =
        line.sliced(digitsStart, at - digitsStart).toByteArray().toLongLong(&numberOk);
    if (!numberOk || !withinLimits(answeredAt, limits))
        return false;
    if (!skip(line, at, ",\"source\":"))
        return false;
    const std::optional<QByteArrayView> sourceBytes = plainString(line, at);
    const std::optional<AnswerSource> source =
        sourceBytes ? sourceFrom(QString::fromLatin1(*sourceBytes)) : std::nullopt;
    // The line must end exactly at the closing brace; trailing bytes send it to the general
    // parser.
    if (!source || !skip(line, at, "}") || at != line.size())
        return false;
    into.answers.push_back(
        {*id, cache.index, QString::fromLatin1(*question), correct, answeredAt, *source});
    return true;
}

bool readLine(QByteArrayView line, const RecordLimits& limits, SharedRecords& into,
              PoolCache& cache)
{
    // Over-long lines are refused before any parsing and counted as damaged by the caller.
    if (line.size() > kMaxProgressLineBytes)
        return false;
    // The quick path is tried first; any line it does not accept is parsed in full, so both paths
    // end up checking the same rules.
    if (readAnswerQuickly(line, limits, into, cache))
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    // A line with an "answer" key is read as an answer even if it also has an "exam" key.
    if (object.contains(u"answer"))
        return readAnswer(object, limits, into);
    if (object.contains(u"exam"))
        return readExam(object, limits, into);
    return false;
}

} // namespace

// Returns the index of an equal pool, appending it first when none matches; indexes already handed
// out never change since pools are only appended.
int SharedRecords::poolIndex(const PoolKey& pool)
{
    // A file names a handful of pools; the last one found is the likely next.
    for (std::size_t i = pools.size(); i-- > 0;) {
        if (pools[i] == pool)
            return int(i);
    }
    pools.push_back(pool);
    return int(pools.size() - 1);
}

// The first line of a file: format name, version and the computer name, escaped like any JSON
// string and ended by a newline.
QByteArray progressFileHeader(const QString& computer)
{
    QByteArray out = "{\"format\":\"";
    out += kFormatName.latin1();
    out += "\",\"version\":";
    out += QByteArray::number(kProgressFileVersion);
    out += ",\"computer\":";
    appendJsonString(out, computer);
    out += "}\n";
    return out;
}

void appendProgressLines(const SharedRecords& records, QByteArray& out)
{
    // About 170 bytes an answer with a pool's full title.
    out.reserve(out.size() + qsizetype(records.answers.size()) * 180);
    for (const SharedRecords::Answer& answer : records.answers) {
        out += "{\"answer\":";
        appendHex(out, answer.id);
        out += ',';
        // at throws if an answer's pool index is out of range, rather than reading past the pools.
        appendPool(out, records.pools.at(std::size_t(answer.pool)));
        out += ",\"question\":";
        appendJsonString(out, answer.question);
        out += answer.correct ? ",\"correct\":true" : ",\"correct\":false";
        out += ",\"at\":";
        out += QByteArray::number(answer.answeredAtMs);
        out += ",\"source\":\"";
        out += sourceText(answer.source);
        out += "\"}\n";
    }
    for (const SharedRecords::Exam& exam : records.exams) {
        out += "{\"exam\":";
        appendHex(out, exam.id);
        out += ',';
        appendPool(out, records.pools.at(std::size_t(exam.pool)));
        out += ",\"at\":";
        out += QByteArray::number(exam.finishedAtMs);
        out += ",\"passMark\":";
        out += QByteArray::number(exam.passMark);
        out += ",\"questions\":[";
        for (std::size_t i = 0; i < exam.questions.size(); ++i) {
            const ExamQuestion& question = exam.questions[i];
            if (i > 0)
                out += ',';
            out += '[';
            appendJsonString(out, question.question);
            out += ',';
            out += QByteArray::number(question.chosen);
            out += ',';
            out += QByteArray::number(question.key);
            out += ',';
            // When an exam has fewer answer ids than questions, a new random id fills the gap so
            // every question array keeps four elements, as readExam requires.
            appendHex(out, i < exam.answerIds.size() ? exam.answerIds[i] : RecordId::random());
            out += ']';
        }
        out += "]}\n";
    }
}

// Returns the header or a sentence saying why the file is refused; the sentence reads as the end
// of "… because …".
std::variant<ProgressFileHeader, QString> readProgressFileHeader(QByteArrayView line)
{
    const QString notProgress = QStringLiteral("it is no Vorpella progress file");
    if (line.size() > kMaxProgressLineBytes)
        return notProgress;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    const QJsonObject header = document.object();
    // A non-object document gives an empty object, so its missing "format" also leads to this
    // refusal.
    if (error.error != QJsonParseError::NoError || header.value(u"format") != kFormatName)
        return notProgress;
    // A version must be a whole number from 1 to 1e9.
    const std::optional<qint64> version = integerFrom(header.value(u"version"), 1, 1e9);
    if (!version)
        return QStringLiteral("it is a Vorpella progress file of an unknown format");
    // Files from a newer format are refused outright rather than read in part.
    if (*version > kProgressFileVersion) {
        return QStringLiteral("it was written by a newer version of Vorpella (its format is %1; "
                              "this version reads formats up to %2)")
            .arg(*version)
            .arg(kProgressFileVersion);
    }
    // A missing computer name reads as an empty string, which passes the check below.
    const QString computer = header.value(u"computer").toString();
    if (!isPlainText(computer, 64))
        return QStringLiteral("it is a Vorpella progress file of an unknown format");
    return ProgressFileHeader{int(*version), computer};
}

// Records are accepted from 2000-01-01 00:00 UTC up to one day after now; the day allows for
// clocks of other computers that run ahead.
RecordLimits RecordLimits::at(qint64 nowMs)
{
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    return {QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(), nowMs + kDayMs};
}

// Reads every whole line of bytes, adding to into; a line that is refused raises damagedLines by
// one, and blank lines are skipped.
void readProgressLines(QByteArrayView bytes, const RecordLimits& limits, ProgressLines& into)
{
    PoolCache cache;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        // trimmed removes a carriage return before the newline as well as other surrounding
        // spaces.
        const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
        if (!line.isEmpty() && !readLine(line, limits, into.records, cache))
            ++into.damagedLines;
        start = end + 1;
    }
    // wholeBytes accumulates across calls, so it counts bytes read since the start of the whole
    // file, not of this slice; unfinishedBytes is the tail after the last newline.
    into.wholeBytes += start;
    into.unfinishedBytes = bytes.size() - start;
}

std::variant<ProgressFile, QString>
readProgressBytes(QByteArrayView bytes, const RecordLimits& limits, const ReadingProgress& progress)
{
    // The header is the first line; when there is no newline the whole input is taken as the
    // header and the file has no lines.
    const qsizetype headerEnd = bytes.indexOf('\n');
    const std::variant<ProgressFileHeader, QString> header =
        readProgressFileHeader(bytes.first(headerEnd < 0 ? bytes.size() : headerEnd));
    if (const auto* refusal = std::get_if<QString>(&header))
        return *refusal;
    ProgressFile file{std::get<ProgressFileHeader>(header), {}};
    if (headerEnd < 0)
        return file;
    // The header line counts among the whole bytes, so wholeBytes can serve as an offset into
    // bytes.
    file.lines.wholeBytes = headerEnd + 1;
    // In slices that end at a line's end, so that the reading can be followed and stopped.
    constexpr qsizetype kSliceBytes = 4 << 20;
    qsizetype start = headerEnd + 1;
    while (start < bytes.size()) {
        qsizetype end = std::min(bytes.size(), start + kSliceBytes);
        if (end < bytes.size()) {
            // Searching from end - 1 keeps end as it is when the slice already ends with a
            // newline, and otherwise extends it to the next line's end, so no line is split
            // between slices.
            const qsizetype lineEnd = bytes.indexOf('\n', end - 1);
            end = lineEnd < 0 ? bytes.size() : lineEnd + 1;
        }
        readProgressLines(bytes.sliced(start, end - start), limits, file.lines);
        // Since wholeBytes is an offset from the file's start, the next slice begins right after
        // the last whole line.
        start = file.lines.wholeBytes;
        // Only the final slice can leave unfinished bytes, when the file does not end in a
        // newline.
        if (file.lines.unfinishedBytes > 0)
            break;
        // The callback gets the fraction read so far, 0 to 1; returning false stops the reading
        // and the file is returned marked as stopped with what was read.
        if (progress && !progress(double(start) / double(bytes.size()))) {
            file.stopped = true;
            return file;
        }
    }
    if (file.lines.unfinishedBytes > 0) {
        // The file is all there is: a last line without its end is read when it is whole,
        // and counted as damaged when it was cut short.
        const qsizetype whole = file.lines.wholeBytes;
        // Adding a newline lets readProgressLines treat the tail as one more line, which is read
        // if valid and counted as damaged otherwise.
        readProgressLines(bytes.sliced(whole).toByteArray() + '\n', limits, file.lines);
        file.lines.wholeBytes = bytes.size();
        file.lines.unfinishedBytes = 0;
    }
    return file;
}

std::variant<ProgressFile, QString>
readProgressFile(const QString& path, const RecordLimits& limits, const ReadingProgress& progress)
{
    // The file is read whole, up to kMaxProgressFileBytes; a refusal from reading is passed on
    // unchanged.
    std::variant<QByteArray, QString> bytes = files::readRegularFile(path, kMaxProgressFileBytes);
    if (const auto* refusal = std::get_if<QString>(&bytes))
        return *refusal;
    return readProgressBytes(std::get<QByteArray>(bytes), limits, progress);
}

} // namespace progress
