// SPDX-License-Identifier: GPL-3.0-or-later
#include "poolsource.h"

#include "files/regularfile.h"
#include "pdfsource.h"
#include "pool/figurefile.h"
#include "pool/grouptitles.h"
#include "pool/questionnumber.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace poolimport {

// Picks how a source is read. A folder is checked first. Then the format that pool::detectFormat
// reports decides: SQLite, Jet and Access files are databases, and every other recognised format
// is text. Only a file of unknown format is sniffed for a PDF signature. Any file that cannot be
// opened or read, or that does not start like a PDF, falls back to Text, so readTextFile is the
// one that reports it.
SourceKind sourceKind(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return SourceKind::Folder;
    switch (pool::detectFormat(path)) {
    case pool::FileFormat::SQLite:
    case pool::FileFormat::Jet:
    case pool::FileFormat::AccessAccdb:
        return SourceKind::Database;
    case pool::FileFormat::Unknown:
        break;
    default:
        return SourceKind::Text;
    }
    // Reached only for FileFormat::Unknown; an open failure skips the sniff instead of being
    // reported here.
    auto opened = files::RegularFile::open(path);
    if (auto* file = std::get_if<files::RegularFile>(&opened)) {
        // Only the first eight bytes are handed to isPdf; a shorter file or a failed read leaves
        // the source as Text.
        const auto head = file->read(8);
        if (const auto* bytes = std::get_if<QByteArray>(&head); bytes && isPdf(*bytes))
            return SourceKind::Pdf;
    }
    return SourceKind::Text;
}

namespace {
Problem wholeSourceProblem(const QString& file, Reason reason, const QString& detail)
{
    return {file, 0, reason, detail, {}};
}

void requireQuestions(SourceContents& contents, const QString& file)
{
    // NoQuestions is added only when nothing else was reported. An unreadable file, for example,
    // gets its Unreadable problem alone, not a second one saying that it holds no questions.
    if (contents.questions.empty() && contents.problems.empty())
        contents.problems.push_back(
            wholeSourceProblem(file, Reason::NoQuestions, QStringLiteral("no questions found")));
}

// The official pools take a few hundred kilobytes.
constexpr qint64 kMaxPoolTextBytes = qint64(64) << 20;

std::optional<QByteArray> readAll(const QString& path, SourceContents& contents)
{
    // The cap is 64 << 20 = 67,108,864 bytes. A larger file, or one that cannot be read, becomes
    // an Unreadable problem and yields nothing.
    auto read = files::readRegularFile(path, kMaxPoolTextBytes);
    if (auto* reason = std::get_if<QString>(&read)) {
        contents.problems.push_back(wholeSourceProblem(path, Reason::Unreadable, *reason));
        return std::nullopt;
    }
    return std::get<QByteArray>(std::move(read));
}

// Moves the questions and problems out of `scan`, leaving them moved-from there. Headings and
// groups are not taken, so any use of scan.questions, as in addHeadings, must come before this
// call.
void append(SourceContents& into, ScanResult&& scan)
{
    std::move(scan.questions.begin(), scan.questions.end(), std::back_inserter(into.questions));
    std::move(scan.problems.begin(), scan.problems.end(), std::back_inserter(into.problems));
}
} // namespace

// Turns a scan's pool and group headings into pool periods, group titles and notes. Each pool
// heading takes as its element the first character of the question at its firstQuestion index. For
// example, a heading over "T1A01" gives element 'T'.
void addHeadings(SourceContents& contents, const ScanResult& scan, const QString& path)
{
    // Each pool's heading belongs to the element of the first question it heads.
    for (size_t i = 0; i < scan.headings.size(); ++i) {
        const PoolHeading& heading = scan.headings[i];
        // A heading's note is kept as "path:line: note", with the other notes of the source.
        if (!heading.note.isEmpty())
            contents.notes
                << QStringLiteral("%1:%2: %3").arg(path).arg(heading.line).arg(heading.note);
        const QString& number = scan.questions.at(heading.firstQuestion).number;
        contents.pools.push_back({number.at(0), heading.title, heading.validFrom, heading.validTo});
    }
    // The last heading of a group is the one before its questions; the syllabus comes first.
    for (const GroupHeading& heading : scan.groups) {
        // A title that pool::groupTitleProblem rejects is only noted; its group keeps any title
        // set by an earlier heading.
        if (const auto problem = pool::groupTitleProblem(heading.title)) {
            contents.notes << QStringLiteral("%1:%2: group %3: %4; it is left out")
                                  .arg(path)
                                  .arg(heading.line)
                                  .arg(heading.group, *problem);
            continue;
        }
        // insert replaces an earlier title of the same group, so the last acceptable heading of a
        // group wins.
        contents.groupTitles.insert(heading.group, heading.title);
    }
}

// addHeadings runs before append because append moves the questions whose numbers the headings are
// looked up by.
SourceContents readTextFile(const QString& path)
{
    SourceContents contents;
    if (auto bytes = readAll(path, contents)) {
        ScanResult scan = scanPoolText(decodePoolText(*bytes), path);
        addHeadings(contents, scan, path);
        append(contents, std::move(scan));
    }
    requireQuestions(contents, path);
    return contents;
}

// Reads a folder holding one question per file. The files are read in the official order of their
// names. Each file's problems are gathered with the others, and the NoQuestions check is made
// against the folder as a whole.
SourceContents readQuestionFolder(const QString& path)
{
    SourceContents contents;
    const QDir dir(path);
    QStringList names;
    // Pipes and devices are listed too, so that they are reported rather than left out.
    for (const QString& name : dir.entryList(QDir::Files | QDir::System)) {
        // Only files named like a question number; anything else in the folder is not ours.
        if (name.size() == 5 && officialOrderKey(name).at(0) != u'~')
            names << name;
    }
    // Entries come from QDir in name order; resorting by officialOrderKey puts them in question
    // order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return officialOrderKey(a) < officialOrderKey(b);
    });
    for (const QString& name : names) {
        const QString file = dir.filePath(name);
        if (auto bytes = readAll(file, contents)) {
            ScanResult scan = scanPoolText(decodePoolText(*bytes), file);
            // For example, a file named T1A01 that holds question T1A02 gets a BadRecord problem
            // at the question's line. The question itself is still appended. The check is made
            // only when the file held exactly one question.
            if (scan.questions.size() == 1 && scan.questions.front().number != name)
                scan.problems.push_back({file, scan.questions.front().line, Reason::BadRecord,
                                         QStringLiteral("the file is named %1").arg(name),
                                         scan.questions.front().number});
            append(contents, std::move(scan));
        }
    }
    requireQuestions(contents, path);
    return contents;
}

// Builds a source from an opened database. Each Pool row becomes a question, with its hint and
// stored explanation looked up by number. Figure rows become figure files resolved in the
// database's folder. The pools, lineage and group titles are then taken over, and the problems the
// database reported about its Pools and Groups rows are added.
SourceContents readDatabase(const pool::Database& database)
{
    SourceContents contents;
    const QString& file = database.path();
    const pool::Table& table = database.pool();
    // Column order follows pool::schema::poolFields: number, question, four answers, then the
    // correct answer.
    int columns[7];
    for (int i = 0; i < 7; ++i)
        columns[i] = table.columnIndex(pool::schema::poolFields.at(i));

    const pool::Table& hints = database.hints();
    const int hintNumber = hints.columnIndex(pool::schema::hintNumberField);
    const int hintText = hints.columnIndex(pool::schema::hintTextField);
    const pool::Table* explanations = database.explanations();

    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        Question q;
        q.file = file;
        // Records are counted from 1, so problems name the Nth record.
        q.line = int(row + 1);
        q.number = text::trimSpaces(table.value(row, columns[0]));
        q.question = table.value(row, columns[1]);
        for (int k = 0; k < 4; ++k)
            q.answers[k] = table.value(row, columns[2 + k]);
        const QString answer = table.value(row, columns[6]);
        const std::optional<double> value = text::toDouble(answer);
        if (q.number.isEmpty()) {
            contents.problems.push_back({file,
                                         q.line,
                                         Reason::BadRecord,
                                         QStringLiteral("record without a question number"),
                                         {}});
            continue;
        }
        // The answer must be a whole number from 1 to 4. "2" and "2.0" give 2, while "2.5", "0",
        // "5" and non-numbers drop the record with a BadRecord problem.
        if (!value || *value != std::floor(*value) || *value < 1 || *value > 4) {
            contents.problems.push_back(
                {file, q.line, Reason::BadRecord,
                 QStringLiteral("the answer \"%1\" is not 1 to 4").arg(answer), q.number});
            continue;
        }
        q.answer = int(*value);
        // Only the first hint row with this number is used; a negative index means there is none.
        const qsizetype hintRow = hints.findFirst(hintNumber, q.number);
        if (hintRow >= 0) {
            q.hint = hints.value(hintRow, hintText);
            // A hint that yields no rule reference leaves the reference empty while the hint text
            // is kept.
            q.reference = referenceFromHint(q.hint).value_or(QString());
        }
        // Carried over as stored: a stale one stays stale.
        if (explanations) {
            const qsizetype explanationRow = explanations->findFirst(
                explanations->columnIndex(pool::schema::numberField), q.number);
            if (explanationRow >= 0) {
                q.explanation = explanations->value(
                    explanationRow, explanations->columnIndex(pool::schema::explanationTextField));
                q.explanationFingerprint = explanations->value(
                    explanationRow,
                    explanations->columnIndex(pool::schema::explanationFingerprintField));
            }
        }
        contents.questions.push_back(std::move(q));
    }

    // The figures table is optional. Names are resolved against the absolute folder of the
    // database file, not the current directory.
    if (const pool::Table* figures = database.figures()) {
        const QDir folder = QFileInfo(file).absoluteDir();
        const pool::Table* texts = database.figureTexts();
        // Without a figure-texts table both indexes are -1, and the description lookup below is
        // skipped.
        const int textFile = texts ? texts->columnIndex(pool::schema::figureFileField) : -1;
        const int textColumn = texts ? texts->columnIndex(pool::schema::figureTextField) : -1;
        const int number = figures->columnIndex(pool::schema::numberField);
        const int image = figures->columnIndex(pool::schema::figureFileField);
        const int handling = figures->columnIndex(pool::schema::figureHandlingField);
        for (qsizetype row = 0; row < figures->rowCount(); ++row) {
            const QString name = text::trimSpaces(figures->value(row, image));
            const QString questionNumber = text::trimSpaces(figures->value(row, number));
            // Prefix of every figure note, e.g. "pool.sqlite: Figures record 3 (T1A05): ".
            const QString where = QStringLiteral("%1: Figures record %2 (%3): ")
                                      .arg(file, QString::number(row + 1), questionNumber);
            // The database is untrusted: a name must not reach files outside its folder.
            if (const auto problem =
                    pool::figureFileProblem(name, QStringLiteral("the database's folder"))) {
                contents.notes << where + *problem + QStringLiteral("; skipped");
                continue;
            }
            // A name that passes the check but ends in a separator, such as "sub/", has an empty
            // file name and is skipped.
            if (QFileInfo(name).fileName().isEmpty()) {
                contents.notes << where + QStringLiteral("the file name \"%1\" names a folder; "
                                                         "skipped")
                                              .arg(name);
                continue;
            }
            // The import writes figures beside the database it makes, not in subfolders.
            if (name.contains(u'/'))
                contents.notes << where + QStringLiteral("the file name \"%1\" names a subfolder; "
                                                         "the figure is written beside the "
                                                         "database as \"%2\"")
                                              .arg(name, QFileInfo(name).fileName());
            // The path still includes any subfolder, so the figure is read from there. The
            // handling value is taken untrimmed.
            contents.figures.push_back({questionNumber, folder.absoluteFilePath(name),
                                        figures->value(row, handling), file, int(row + 1)});
            if (textFile >= 0 && textColumn >= 0) {
                // Descriptions are matched on the trimmed name, against the figure-texts file
                // column.
                if (const qsizetype described = texts->findFirst(textFile, name); described >= 0)
                    contents.figures.back().description = texts->value(described, textColumn);
            }
        }
    }
    requireQuestions(contents, file);
    // The pools are assigned here, before the Pools row problems below, which may clear titles in
    // them.
    contents.pools = database.pools();
    contents.lineage = pool::lineageOf(database);
    // Titles already in contents are replaced by the database's own titles for the same group.
    const QHash<QString, QString>& titles = database.groupTitles();
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        contents.groupTitles.insert(it.key(), it.value());
    // A title is told, not required: a row that cannot be used is noted and left out.
    for (const pool::GroupsRowProblem& problem :
         pool::readGroupTitles(database.groups(), true).problems)
        contents.notes << QStringLiteral("%1: Groups record %2 (%3): %4")
                              .arg(file, QString::number(problem.row + 1), problem.group,
                                   problem.detail);
    // Each Pools row problem becomes a BadPool problem of the whole source. For example, "Pools
    // record 2 (T): …; it is left out" reads this way when the problem is a bad title.
    for (const pool::PoolsRowProblem& problem : database.poolsProblems()) {
        QString detail = QStringLiteral("Pools record %1").arg(problem.row + 1);
        // A null element means that the row's element is not known, so the parenthesis is omitted.
        if (!problem.element.isNull())
            detail += QStringLiteral(" (%1)").arg(problem.element);
        detail += QStringLiteral(": ") + problem.detail;
        // A title that no import or export carries is left out.
        if (problem.kind == pool::PoolsRowProblem::Kind::BadTitle) {
            detail += QStringLiteral("; it is left out");
            // The title is cleared on every period of that element, while the period and its dates
            // stay.
            for (pool::PoolPeriod& period : contents.pools) {
                if (period.element == problem.element)
                    period.title.clear();
            }
        }
        contents.problems.push_back(wholeSourceProblem(file, Reason::BadPool, detail));
    }
    return contents;
}

// A database that fails to open yields only an Unreadable problem with the store's reason. No
// NoQuestions problem is added.
SourceContents readDatabase(const QString& path, const pool::OpenOptions& options)
{
    auto opened = pool::Database::open(path, options);
    if (auto* error = std::get_if<pool::StoreError>(&opened)) {
        SourceContents contents;
        contents.problems.push_back(wholeSourceProblem(path, Reason::Unreadable, error->reason));
        return contents;
    }
    // The database is held by `opened` only until this returns; everything needed is copied into
    // the contents.
    return readDatabase(*std::get<std::shared_ptr<const pool::Database>>(opened));
}

// Only a database source uses `options`. Any other kind is read with default PDF limits, apart
// from the cancel check.
SourceContents readSource(const QString& path, const pool::OpenOptions& options,
                          const std::function<bool()>& cancelled)
{
    if (sourceKind(path) == SourceKind::Database)
        return readDatabase(path, options);
    PdfLimits limits;
    limits.cancelled = cancelled;
    return readSource(path, limits);
}

// In this overload a database is opened with default options; only a PDF source uses the limits.
SourceContents readSource(const QString& path, const PdfLimits& pdfLimits)
{
    switch (sourceKind(path)) {
    case SourceKind::Folder:
        return readQuestionFolder(path);
    case SourceKind::Database:
        return readDatabase(path);
    case SourceKind::Pdf:
        return readPdf(path, pdfLimits);
    case SourceKind::Text:
        break;
    }
    // Text sources, and any kind not handled above, are read as pool text.
    return readTextFile(path);
}

// Converts the gathered questions and figure rows into the records the pool store writes. Group
// titles are kept only for groups that have at least one question. For example, with titles for T1
// and T9 but questions only in T1, just T1 is written.
pool::PoolContents databaseContents(const std::vector<Question>& questions,
                                    const std::vector<FigureRow>& figures,
                                    std::vector<pool::PoolPeriod> pools,
                                    std::vector<pool::FigureTextRecord> figureTexts,
                                    std::vector<pool::LineageRecord> lineage,
                                    const QMap<QString, QString>& groupTitles)
{
    pool::PoolContents contents;
    contents.questions.reserve(questions.size());
    for (const Question& q : questions)
        contents.questions.push_back({q.number, q.question, q.answers, q.answer, q.hint,
                                      q.explanation, q.explanationFingerprint});
    contents.figures.reserve(figures.size());
    for (const FigureRow& row : figures)
        contents.figures.push_back({row.number, row.file, row.handling});
    contents.pools = std::move(pools);
    contents.figureTexts = std::move(figureTexts);
    contents.lineage = std::move(lineage);
    // The titles of the groups that have questions, in the official order.
    QSet<QString> groups;
    for (const Question& q : questions)
        groups.insert(pool::groupOf(q.number));
    QStringList written;
    for (auto it = groupTitles.cbegin(); it != groupTitles.cend(); ++it) {
        if (groups.contains(it.key()))
            written << it.key();
    }
    // QMap iterates keys in string order, so the written groups are resorted by
    // pool::officialOrderBefore.
    std::sort(written.begin(), written.end(), pool::officialOrderBefore);
    for (const QString& group : written)
        contents.groups.push_back({group, groupTitles.value(group)});
    return contents;
}

// Keeps the first question of each number, in the input order. Each later one is dropped with a
// DuplicateNumber problem naming where the kept one is. For example, T1A01 at a.txt:3 and again at
// b.txt:7 drops the second with "the number appears already at a.txt:3". The moved-from input is
// replaced by the kept list.
std::vector<Problem> removeDuplicates(std::vector<Question>& questions)
{
    std::vector<Problem> problems;
    QHash<QString, qsizetype> first;
    first.reserve(qsizetype(questions.size()));
    std::vector<Question> kept;
    kept.reserve(questions.size());
    for (Question& q : questions) {
        const auto found = first.constFind(q.number);
        if (found != first.cend()) {
            // The hash holds indexes into `kept`, which stays valid as kept grows.
            const Question& earlier = kept[size_t(*found)];
            problems.push_back({q.file, q.line, Reason::DuplicateNumber,
                                QStringLiteral("the number appears already at %1:%2")
                                    .arg(earlier.file)
                                    .arg(earlier.line),
                                q.number});
            continue;
        }
        first.insert(q.number, qsizetype(kept.size()));
        kept.push_back(std::move(q));
    }
    questions = std::move(kept);
    return problems;
}

namespace {
// A field on one line: the text format has no line breaks inside a field, and the import
// reads a tab as a space.
QString oneLine(const QString& field)
{
    QString s = field;
    // CRLF is replaced first so that "a\r\nb" becomes "a b", not "a  b".
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\n', u' ');
    s.replace(u'\r', u' ');
    s.replace(u'\t', u' ');
    // Leading and trailing spaces, including those made from line breaks, are trimmed away.
    return s.trimmed();
}

// Tab, LF and CR are allowed because oneLine turns them into spaces; every other code below 0x20,
// and DEL (0x7f), counts.
bool hasControlCharacters(const QString& field)
{
    return std::any_of(field.cbegin(), field.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
               c.unicode() == 0x7f;
    });
}

// Why the block of `written` would not read back as that question, if it would not.
std::optional<QString> blockProblem(const Question& written, const QString& block,
                                    const Question& original)
{
    // The emptiness checks use the one-line fields, so a field of only whitespace counts as empty.
    if (written.question.isEmpty())
        return QStringLiteral("the question is empty");
    for (int k = 0; k < 4; ++k) {
        if (written.answers[k].isEmpty())
            return QStringLiteral("answer %1 is empty").arg(QChar(u'A' + k));
    }
    // Control characters are looked for in the original fields, since oneLine keeps them.
    QStringList fields{original.question};
    fields.append(QStringList(original.answers.begin(), original.answers.end()));
    if (std::any_of(fields.cbegin(), fields.cend(), hasControlCharacters))
        return QStringLiteral("a field holds control characters (such as NUL), which the "
                              "text cannot carry");
    // The block is rescanned with no file name. It must give exactly one question and no problems,
    // and match in number, text, answers, correct answer and reference; hint and explanation are
    // not compared.
    const ScanResult again = scanPoolText(block, {});
    if (again.questions.size() != 1 || !again.problems.empty())
        return QStringLiteral("its text would not read back as one question (a line of it "
                              "reads as a header, an answer line or an end marker)");
    const Question& read = again.questions.front();
    if (read.number != written.number || read.question != written.question ||
        read.answers != written.answers || read.answer != written.answer ||
        read.reference != written.reference)
        return QStringLiteral("its text would read back otherwise");
    return std::nullopt;
}

// Whether the title and Effective lines of these read back as such a heading. The reader
// may write a title in its full form ("... Class" becomes "... Class Question Pool"), but
// the title must not be lost, nor any date change.
bool headingReadsBack(const QString& title, QDate validFrom, QDate validTo)
{
    // A sample question follows the heading lines so that the heading has a question to head. An
    // empty title with invalid dates should read back as no heading at all, and that compares
    // equal to the default PoolHeading.
    const QString lines = headingLines(title, validFrom, validTo);
    const ScanResult scan =
        scanPoolText(lines + QStringLiteral("\nT1A01 (A)\nQ\nA. a\nB. b\nC. c\nD. d\n~~\n"), {});
    if (!scan.problems.empty() || scan.questions.size() != 1 || scan.headings.size() > 1)
        return false;
    const PoolHeading read = scan.headings.empty() ? PoolHeading() : scan.headings.front();
    // Only the title's emptiness is compared, because the reader may expand it; the dates must
    // match exactly.
    return read.title.isEmpty() == title.isEmpty() && read.validFrom == validFrom &&
           read.validTo == validTo;
}

// The heading lines of a pool, or, when they would not read back as its title and period,
// the part that would, with the reason the rest is left out.
struct Heading {
    QString lines;
    std::optional<QString> problem;
};

// Tries the full heading first. If only the title reads back, the period is dropped with a reason.
// If the title does not, the period alone is tried when its start is valid, and otherwise nothing
// is written.
Heading headingOf(const pool::PoolPeriod& period)
{
    const QString& title = period.title;
    const QDate from = period.validFrom;
    const QDate to = period.validTo;
    const auto titleProblem = pool::poolTitleProblem(title);
    // An empty title counts as reading back, so a pool with dates only goes through the first two
    // cases.
    const bool titleReadsBack =
        title.isEmpty() || (!titleProblem && headingReadsBack(title, {}, {}));
    if (titleReadsBack && headingReadsBack(title, from, to))
        return {headingLines(title, from, to), std::nullopt};
    if (titleReadsBack) {
        QString reason;
        // poolPeriodProblem's reason comes first. Otherwise a missing start is reported, e.g. "the
        // text cannot give the end of the period (2031-06-30) without its beginning; the period is
        // left out".
        if (const auto reversed = pool::poolPeriodProblem(from, to))
            reason = *reversed;
        else if (!from.isValid())
            reason = QStringLiteral("the text cannot give the end of the period (%1) without "
                                    "its beginning")
                         .arg(to.toString(Qt::ISODate));
        else
            reason = QStringLiteral("the period from %1 to %2 would read back otherwise")
                         .arg(from.toString(Qt::ISODate),
                              to.isValid() ? to.toString(Qt::ISODate) : QStringLiteral("?"));
        return {headingLines(title, {}, {}), reason + QStringLiteral("; the period is left out")};
    }
    // When poolTitleProblem passes a title that still does not read back, the reason quotes the
    // title, elided to 60 characters.
    const QString reason = titleProblem.value_or(
        QStringLiteral("the title %1 is not of the form \"2026-2030 Technician Class Question "
                       "Pool\"")
            .arg(u'"' + text::elided(title, 60) + u'"'));
    if (from.isValid() && headingReadsBack({}, from, to))
        return {headingLines({}, from, to), reason + QStringLiteral("; the title is left out")};
    return {{}, reason + QStringLiteral("; the title and period are left out")};
}
} // namespace

namespace {
// Whether the line that heads a group reads back as its title.
bool groupHeadingReadsBack(const QString& group, const QString& title)
{
    // The sample question is numbered as the group's first question, so the heading line has a
    // question of its own group to head.
    const ScanResult scan =
        scanPoolText(groupHeadingLine(group, title) + u'\n' + group +
                         QStringLiteral("01 (A)\nQ\nA. a\nB. b\nC. c\nD. d\n~~\n"),
                     {});
    return scan.problems.empty() && scan.questions.size() == 1 && scan.groups.size() == 1 &&
           scan.groups.front().group == group && scan.groups.front().title == title;
}
} // namespace

// Writes the questions as pool text in their given order. Fields are put on one line, and each
// block is checked to read back, or the question is left out with a reason. A pool heading goes
// before the first kept question of each element, and a group heading before the first kept
// question of each titled group.
ExportResult exportText(const std::vector<Question>& questions,
                        const std::vector<pool::PoolPeriod>& pools,
                        const QMap<QString, QString>& groupTitles)
{
    ExportResult result;
    QSet<QChar> headed;
    QSet<QString> groupsHeaded;
    for (const Question& q : questions) {
        Question written = q;
        written.question = oneLine(q.question);
        for (int k = 0; k < 4; ++k)
            written.answers[k] = oneLine(q.answers[k]);
        // The reference is recomputed from the hint rather than taken from q.reference.
        written.reference =
            q.hint.isEmpty() ? QString() : referenceFromHint(q.hint).value_or(QString());
        QString block = headerLine(written);
        block += u'\n';
        block += written.question;
        block += u'\n';
        for (int k = 0; k < 4; ++k) {
            block += QChar(u'A' + k);
            block += QStringLiteral(". ");
            block += written.answers[k];
            block += u'\n';
        }
        block += QStringLiteral("~~\n\n");
        // A skipped question marks neither its element nor its group as headed, so their headings
        // go before the next question that is kept.
        if (auto problem = blockProblem(written, block, q)) {
            result.skipped.push_back({q.file, q.line, Reason::BadRecord,
                                      *problem + QStringLiteral("; left out"), q.number});
            continue;
        }
        if (!q.hint.isEmpty() && written.reference.isEmpty())
            result.warnings << QStringLiteral(
                                   "%1: the hint is not a rule reference and is left out")
                                   .arg(q.number);
        // A question with an empty number gets a null element and is headed only by a pool whose
        // element is also null.
        const QChar element = q.number.isEmpty() ? QChar() : q.number.front();
        if (!headed.contains(element)) {
            headed.insert(element);
            for (const pool::PoolPeriod& period : pools) {
                if (period.element != element)
                    continue;
                const Heading heading = headingOf(period);
                if (heading.problem)
                    result.skipped.push_back(
                        {q.file,
                         0,
                         Reason::BadPool,
                         QStringLiteral("pool %1: %2").arg(QString(element), *heading.problem),
                         {}});
                // Both title and period may be left out, in which case no heading line is written.
                if (!heading.lines.isEmpty())
                    result.text += heading.lines + u'\n';
                break;
            }
        }
        const QString group = pool::groupOf(q.number);
        if (const auto title = groupTitles.constFind(group);
            title != groupTitles.cend() && !groupsHeaded.contains(group)) {
            // The group is marked before the check, so a title that fails is reported once and not
            // tried again.
            groupsHeaded.insert(group);
            // The group must be a real group and its heading must read back, or the title is
            // reported and left out.
            if (pool::isGroup(group) && groupHeadingReadsBack(group, *title))
                result.text += groupHeadingLine(group, *title) + u'\n';
            else
                result.skipped.push_back(
                    {q.file,
                     0,
                     Reason::BadPool,
                     QStringLiteral("group %1: its title would not read back; it is left out")
                         .arg(text::elided(group, 12)),
                     {}});
        }
        result.text += block;
    }
    return result;
}

} // namespace poolimport
