// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfsource.h"

#include "text/text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace poolimport {

bool isPdf(QByteArrayView head)
{
    return head.startsWith("%PDF-");
}

namespace {

// How one Poppler program ended: what it wrote to standard output (up to the limit), the
// start of what it wrote to standard error, or why it was stopped.
struct Run {
    QByteArray output;
    QString failure; // empty when it ended with status 0 within the limits
    // The temporary folder ran out of room: the failure says so, and the PDF is not to blame.
    bool noRoom = false;
};

qint64 freeBytesIn(const QString& folder, const PdfLimits& limits)
{
    if (limits.freeBytes)
        return limits.freeBytes(folder);
    QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : std::numeric_limits<qint64>::max();
}

// Why the programs cannot go on in the temporary folder, if they cannot: it is (nearly) full.
std::optional<QString> temporaryFolderFull(const PdfLimits& limits)
{
    const QString folder = QDir::tempPath();
    const qint64 free = freeBytesIn(folder, limits);
    if (free >= kLeastFreeBytes)
        return std::nullopt;
    return QStringLiteral("the temporary folder %1 is full (%2 bytes free); make room there, or "
                          "name another folder with room in TMPDIR, and import again")
        .arg(QDir::toNativeSeparators(folder))
        .arg(std::max<qint64>(free, 0));
}

// The first line of what a program said on standard error, for a message.
QString firstLine(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes).trimmed();
    const QString line = text.section(u'\n', 0, 0).trimmed();
    // It is shown in a message: what it holds is shown, never acted on.
    return text::escapeControlCharacters(line.size() > 160 ? line.left(160) + QChar(0x2026) : line);
}

std::variant<QString, QString> findProgram(const QString& name, const PdfLimits& limits)
{
    const QString found =
        limits.programFolder.isEmpty()
            ? QStandardPaths::findExecutable(name)
            : QStandardPaths::findExecutable(name, QStringList{limits.programFolder});
    if (found.isEmpty())
        return std::variant<QString, QString>(
            std::in_place_index<1>,
            QStringLiteral("reading a PDF file needs %1 from Poppler (Debian's package "
                           "poppler-utils), which is not installed; install it, or import the "
                           "pool's text (pdftotext -layout POOL.pdf)")
                .arg(name));
    return std::variant<QString, QString>(std::in_place_index<0>, found);
}

Run runBounded(const QString& program, const QStringList& arguments, const PdfLimits& limits,
               qint64 outputLimit, qint64 fileLimit = 0)
{
    Run run;
    // Poppler's programs write into the temporary folder (what they say, the images); in a
    // full one they fail in ways that look like a damaged file, or go round until stopped.
    if (auto full = temporaryFolderFull(limits)) {
        run.failure = *full;
        run.noRoom = true;
        return run;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // What it says on standard error goes to a file, which the size limit below bounds; only
    // its start is read. Standard output alone comes through a pipe, read as it comes.
    QTemporaryFile errorFile;
    if (!errorFile.open()) {
        run.failure =
            QStringLiteral("no temporary file can be made (%1)").arg(errorFile.errorString());
        return run;
    }
    process.setStandardErrorFile(errorFile.fileName());
    process.setReadChannel(QProcess::StandardOutput);
    const qint64 memory = limits.memoryBytes;
    const rlim_t cpuSeconds = rlim_t(limits.timeoutMs / 1000 + 1);
    constexpr qint64 kErrorFileBytes = 1024 * 1024;
    const rlim_t fileBytes = rlim_t(std::max(fileLimit, kErrorFileBytes));
    process.setChildProcessModifier([memory, cpuSeconds, fileBytes] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Poppler's programs are never built with a sanitizer, so the limit holds in every
        // build.
        if (memory > 0) {
            const rlimit address{rlim_t(memory), rlim_t(memory)};
            setrlimit(RLIMIT_AS, &address);
        }
        const rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        // Files it writes (the images, what it says) are cut off at this size, and it is
        // stopped.
        const rlimit file{fileBytes, fileBytes};
        setrlimit(RLIMIT_FSIZE, &file);
    });
    const QDeadlineTimer deadline(limits.timeoutMs);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(qMax<qint64>(deadline.remainingTime(), 1000)))) {
        run.failure = QStringLiteral("%1 cannot be started (%2)")
                          .arg(QFileInfo(program).fileName(), process.errorString());
        return run;
    }
    std::optional<QString> stopped;
    for (;;) {
        run.output += process.read(outputLimit + 1 - run.output.size());
        if (run.output.size() > outputLimit) {
            stopped = QStringLiteral("%1 gave more than %2 bytes")
                          .arg(QFileInfo(program).fileName())
                          .arg(outputLimit);
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (limits.cancelled && limits.cancelled()) {
            stopped = QStringLiteral("the import was cancelled");
            break;
        }
        if (auto full = temporaryFolderFull(limits)) {
            stopped = *full;
            run.noRoom = true;
            break;
        }
        if (deadline.hasExpired()) {
            stopped = QStringLiteral("reading it took longer than %1 s")
                          .arg(double(limits.timeoutMs) / 1000.0);
            break;
        }
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    if (stopped) {
        process.kill();
        process.waitForFinished(-1);
        run.failure = *stopped;
        return run;
    }
    run.output += process.read(outputLimit + 1 - run.output.size());
    // A program that failed as the folder filled up failed for that.
    if (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0) {
        if (auto full = temporaryFolderFull(limits)) {
            run.failure = *full;
            run.noRoom = true;
            return run;
        }
    }
    if (run.output.size() > outputLimit) {
        run.failure = QStringLiteral("%1 gave more than %2 bytes")
                          .arg(QFileInfo(program).fileName())
                          .arg(outputLimit);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        run.failure = QStringLiteral("%1 crashed or went beyond its limits")
                          .arg(QFileInfo(program).fileName());
    } else if (process.exitCode() != 0) {
        constexpr qint64 kErrorBytes = 4096;
        const QString said = firstLine(errorFile.read(kErrorBytes));
        run.failure = said.isEmpty() ? QStringLiteral("%1 failed with status %2")
                                           .arg(QFileInfo(program).fileName())
                                           .arg(process.exitCode())
                                     : said;
    }
    return run;
}

Problem pdfProblem(const QString& path, const QString& detail, Reason reason = Reason::Unreadable)
{
    return {path, 0, reason, detail, {}};
}

QString damaged(const QString& detail)
{
    return QStringLiteral("the PDF file cannot be read (%1)").arg(detail);
}

// What a failed run says about the PDF file: that it is protected by a password (Poppler's
// programs say "Incorrect password", as though one had been given), that the temporary folder
// is full, or that the file cannot be read.
QString failureOf(const Run& run)
{
    if (run.noRoom)
        return run.failure;
    if (run.failure.contains(QStringLiteral("Incorrect password"), Qt::CaseInsensitive))
        return QStringLiteral("the PDF file is protected by a password, and Poppler's programs "
                              "cannot read it without; save it without the password (or print "
                              "it to a new PDF file) and import that");
    return damaged(run.failure);
}

Problem runProblem(const QString& path, const Run& run)
{
    return pdfProblem(path, failureOf(run),
                      run.noRoom ? Reason::TemporaryFolderFull : Reason::Unreadable);
}

// The page count that pdfinfo gives, or why there is none.
std::variant<int, Problem> pageCount(const QString& program, const QString& path,
                                     const QString& shownPath, const PdfLimits& limits)
{
    const Run run = runBounded(program, {path}, limits, qint64(1) << 20);
    if (!run.failure.isEmpty())
        return runProblem(shownPath, run);
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+)\s*$)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(run.output));
    bool ok = false;
    const int count = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok)
        return pdfProblem(shownPath, damaged(QStringLiteral("pdfinfo gives no page count")));
    return count;
}

// One image embedded in the PDF, as pdfimages -list lists it.
struct EmbeddedImage {
    int page = 0;
    int number = 0; // pdfimages' own: the file it writes is image-NNN.png
};

std::vector<EmbeddedImage> embeddedImages(const QByteArray& list)
{
    std::vector<EmbeddedImage> images;
    const QStringList lines = QString::fromUtf8(list).split(u'\n');
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        // page num type ...: the pictures themselves, not their masks.
        if (fields.size() < 3 || fields.at(2) != u"image")
            continue;
        bool pageOk = false;
        bool numberOk = false;
        const int page = fields.at(0).toInt(&pageOk);
        const int number = fields.at(1).toInt(&numberOk);
        if (pageOk && numberOk)
            images.push_back({page, number});
    }
    return images;
}

struct NameKey {
    QChar letter;
    int subelement = -1; // -1 for "T-1"
    int serial = 0;
};

NameKey nameKey(const QString& name)
{
    NameKey key;
    key.letter = name.isEmpty() ? QChar() : name.front();
    const qsizetype dash = name.indexOf(u'-');
    if (dash > 1)
        key.subelement = name.mid(1, dash - 1).toInt();
    key.serial = name.mid(dash + 1).toInt();
    return key;
}

// The figures that the questions name, each once, in their natural order.
QStringList figureNames(const std::vector<Question>& questions)
{
    QSet<QString> names;
    for (const Question& q : questions) {
        QString text = q.question;
        for (const QString& answer : q.answers)
            text += u' ' + answer;
        for (const QString& name : figureReferences(text))
            names.insert(name);
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), figureNameBefore);
    return sorted;
}

// Takes the embedded images as the figures; a note says why not when they cannot be told
// apart.
void addFigures(SourceContents& contents, const QString& path, const QString& shownPath,
                const QString& program, const PdfLimits& limits)
{
    const QStringList names = figureNames(contents.questions);
    if (names.isEmpty())
        return;
    const auto noFigures =
        [&](const QString& why) {
            contents.figuresNotTaken
                << QStringLiteral("%1: %2; no figure is taken from it").arg(path, why);
        };
    const Run list = runBounded(program, {QStringLiteral("-list"), path}, limits, qint64(1) << 20);
    if (list.noRoom) {
        contents.problems.push_back(runProblem(shownPath, list));
        return;
    }
    if (!list.failure.isEmpty())
        return noFigures(failureOf(list));
    const std::vector<EmbeddedImage> images = embeddedImages(list.output);
    if (images.size() > std::size_t(limits.maxImages))
        return noFigures(
            QStringLiteral("it embeds %1 images, more than a pool's figures").arg(images.size()));
    // Fewer images than figures: some image holds several, to be cut apart.
    if (images.empty() || images.size() > std::size_t(names.size()))
        return noFigures(QStringLiteral("it embeds %1 image(s) for %2 figure(s) (%3)")
                             .arg(images.size())
                             .arg(names.size())
                             .arg(names.join(u' ')));
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        return noFigures(
            QStringLiteral("no temporary folder for its images (%1)").arg(folder->errorString()));
    const int first = images.front().page;
    const int last = images.back().page;
    const Run extract = runBounded(program,
                                   {QStringLiteral("-png"), QStringLiteral("-f"),
                                    QString::number(first), QStringLiteral("-l"),
                                    QString::number(last), path, folder->filePath(u"image"_qs)},
                                   limits, qint64(1) << 20, limits.maxImageFileBytes);
    if (extract.noRoom) {
        contents.problems.push_back(runProblem(shownPath, extract));
        return;
    }
    if (!extract.failure.isEmpty())
        return noFigures(failureOf(extract));
    QStringList files;
    // The files go with the folder once the import is done: messages name the image by its
    // place in the PDF.
    QStringList origins;
    for (const EmbeddedImage& image : images) {
        const QString file = folder->filePath(
            QStringLiteral("image-%1.png").arg(image.number, 3, 10, QLatin1Char('0')));
        if (!QFileInfo(file).isFile())
            return noFigures(QStringLiteral("pdfimages did not write its image %1 of page %2")
                                 .arg(image.number)
                                 .arg(image.page));
        files << file;
        origins << QStringLiteral("image %1 on page %2 of %3")
                       .arg(image.number)
                       .arg(image.page)
                       .arg(QFileInfo(shownPath).fileName());
    }
    if (files.size() == names.size()) {
        for (qsizetype i = 0; i < names.size(); ++i)
            contents.images.insert(names.at(i), {files.at(i), std::nullopt, {}, origins.at(i)});
    } else {
        contents.uncutImages = files;
        contents.uncutOrigins = origins;
        contents.uncutNames = names;
    }
    contents.imageFolder = std::move(folder);
}

} // namespace

bool figureNameBefore(const QString& a, const QString& b)
{
    const NameKey left = nameKey(a);
    const NameKey right = nameKey(b);
    if (left.letter != right.letter)
        return left.letter < right.letter;
    if (left.subelement != right.subelement)
        return left.subelement < right.subelement;
    return left.serial < right.serial;
}

SourceContents readPdf(const QString& path, const PdfLimits& limits)
{
    SourceContents contents;
    // An absolute path, so that no file name is read as an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    QString programs[3];
    const char* const names[3] = {"pdfinfo", "pdftotext", "pdfimages"};
    for (int i = 0; i < 3; ++i) {
        auto found = findProgram(QString::fromLatin1(names[i]), limits);
        if (auto* reason = std::get_if<1>(&found)) {
            contents.problems.push_back(pdfProblem(path, *reason));
            return contents;
        }
        programs[i] = std::get<0>(found);
    }
    const auto pages = pageCount(programs[0], file, path, limits);
    if (auto* problem = std::get_if<Problem>(&pages)) {
        contents.problems.push_back(*problem);
        return contents;
    }
    const int pageTotal = std::get<int>(pages);
    if (pageTotal > limits.maxPages) {
        contents.problems.push_back(
            pdfProblem(path, QStringLiteral("the PDF file has %1 pages; a question pool has "
                                            "far fewer than %2")
                                 .arg(pageTotal)
                                 .arg(limits.maxPages)));
        return contents;
    }
    const Run text = runBounded(programs[1],
                                {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                 QStringLiteral("UTF-8"), file, QStringLiteral("-")},
                                limits, limits.maxTextBytes);
    if (!text.failure.isEmpty()) {
        contents.problems.push_back(runProblem(path, text));
        return contents;
    }
    ScanResult scan = scanPoolText(decodePoolText(text.output), path);
    if (scan.questions.empty()) {
        contents.problems.push_back(pdfProblem(
            path, QStringLiteral("no questions found in the PDF file"), Reason::NoQuestions));
        return contents;
    }
    addHeadings(contents, scan, path);
    std::move(scan.questions.begin(), scan.questions.end(), std::back_inserter(contents.questions));
    std::move(scan.problems.begin(), scan.problems.end(), std::back_inserter(contents.problems));
    addFigures(contents, file, path, programs[2], limits);
    return contents;
}

} // namespace poolimport
