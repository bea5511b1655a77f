// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool import: builds a question database from pool text, folders or databases.
#include "commandline.h"
#include "explanationtext.h"
#include "figureimages.h"
#include "files/regularfile.h"
#include "files/stagedfile.h"
#include "pool/datafolder.h"
#include "pool/poolwriter.h"
#include "poolcheck.h"
#include "poolsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <memory>
#include <variant>

using files::StagedFile;
using namespace poolimport;

namespace poolcommand {

namespace {

struct ImportOptions {
    QString output;
    bool force = false;
    bool skipBad = false;
    QMap<QString, FigureImage> images; // by figure name
    QStringList sources;
    QStringList explanationFiles;
    QStringList notes; // about the figures' descriptions
};

// The image with the description beside it; a description that cannot be read is told.
FigureImage describedImage(FigureImage image, QStringList& notes)
{
    FigureDescription description = readFigureDescription(image.path);
    if (description.problem)
        notes << *description.problem + QStringLiteral("; the figure has no description");
    image.description = std::move(description.text);
    return image;
}

bool addFigureFolder(const QString& folder, QMap<QString, FigureImage>& images, QStringList& notes)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList filters = {QStringLiteral("*.png"), QStringLiteral("*.bmp"),
                                 QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                 QStringLiteral("*.gif")};
    for (const QFileInfo& file : dir.entryInfoList(filters, QDir::Files)) {
        if (auto name = normalizeFigureName(file.completeBaseName()))
            images.insert(*name, describedImage({file.absoluteFilePath(), std::nullopt}, notes));
    }
    return true;
}

// Figure rows for the questions, and the images to put beside the database.
struct FigurePlan {
    std::vector<FigureRow> rows;
    QMap<QString, FigureImage> prepared; // output file name -> image to prepare
    QMap<QString, QByteArray> copied;    // output file name -> bytes to write unchanged
    QMap<QString, QStringList> missing;  // figure name -> questions that refer to it
    QStringList skipped;                 // source figure files that may not be read
    QMap<QString, QString> descriptions; // output file name -> what the figure shows
};

// Far beyond any figure image, which takes a few hundred kilobytes at most.
constexpr qint64 kMaxFigureBytes = qint64(16) << 20;

// The bytes of a figure file named by a source database: only a regular file inside the
// database's own folder, reached through no link that leads out of it.
std::variant<QByteArray, QString> readSourceFigure(const FigureRow& row)
{
    const QString folder = QFileInfo(row.source).absoluteDir().canonicalPath();
    const QString canonical = QFileInfo(row.file).canonicalFilePath();
    if (!canonical.isEmpty() && !canonical.startsWith(folder + u'/'))
        return QStringLiteral("it leads out of the database's folder");
    return files::readRegularFile(row.file, kMaxFigureBytes);
}

FigurePlan planFigures(const std::vector<Question>& questions,
                       const std::vector<FigureRow>& sourceRows,
                       const QMap<QString, FigureImage>& images, const QDir& outputFolder)
{
    FigurePlan plan;
    QSet<QString> numbers;
    for (const Question& q : questions)
        numbers.insert(q.number);
    QSet<QString> fromSource;
    QHash<QString, QString> sourceOfName; // output file name -> the source file it is made of
    for (const FigureRow& row : sourceRows) {
        if (!numbers.contains(row.number))
            continue;
        const QString name = QFileInfo(row.file).fileName();
        const QFileInfo info(row.file);
        const QString where = QStringLiteral("%1: Figures record %2 (%3): ")
                                  .arg(row.source, QString::number(row.record), row.number);
        // Files of a subfolder are written beside the database: two of one name cannot be.
        const QString earlier = sourceOfName.value(name, row.file);
        if (earlier != row.file) {
            plan.skipped << where + QStringLiteral("the figure file \"%1\" would take the "
                                                   "name of \"%2\" beside the database; skipped")
                                        .arg(row.file, earlier);
            continue;
        }
        sourceOfName.insert(name, row.file);
        if (info.exists() || info.isSymLink()) {
            auto bytes = readSourceFigure(row);
            if (auto* reason = std::get_if<QString>(&bytes)) {
                plan.skipped << where + QStringLiteral("the figure file \"%1\": %2; skipped")
                                            .arg(info.fileName(), *reason);
                continue;
            }
            // A file that is the one beside the database already needs no copy.
            const QString target = outputFolder.filePath(name);
            if (QFileInfo(target).canonicalFilePath() != info.canonicalFilePath())
                plan.copied.insert(name, std::get<QByteArray>(std::move(bytes)));
        }
        plan.rows.push_back({row.number, name, row.handling});
        if (!row.description.isEmpty())
            plan.descriptions.insert(name, row.description);
        fromSource.insert(row.number);
    }
    for (const Question& q : questions) {
        if (fromSource.contains(q.number))
            continue;
        QString text = q.question;
        for (const QString& answer : q.answers)
            text += u' ' + answer;
        const QStringList names = figureReferences(text);
        for (const QString& name : names) {
            const auto image = images.constFind(name);
            if (image == images.cend())
                continue;
            const QString file = name + QStringLiteral(".png");
            plan.rows.push_back({q.number, file, QStringLiteral("corner")});
            plan.prepared.insert(file, *image);
            if (!image->description.isEmpty())
                plan.descriptions.insert(file, image->description);
            break;
        }
        if (!names.isEmpty() && (plan.rows.empty() || plan.rows.back().number != q.number))
            plan.missing[names.front()] << q.number;
    }
    return plan;
}

// Says which temporary files of an earlier, killed run were removed from `folder`.
void removeStaleFiles(const QDir& folder)
{
    for (const QString& name : files::removeStaleTemporaryFiles(folder.path()))
        printError(QStringLiteral("note: removed %1, left behind by an interrupted run")
                       .arg(folder.filePath(name)));
}

// The first pool named for each element that has questions; the others are noted.
std::vector<pool::PoolPeriod> poolsOfQuestions(std::vector<pool::PoolPeriod> named,
                                               const std::vector<Question>& questions,
                                               QStringList& notes)
{
    QSet<QChar> elements;
    for (const Question& q : questions)
        elements.insert(q.number.front());
    std::vector<pool::PoolPeriod> kept;
    for (pool::PoolPeriod& period : named) {
        if (!elements.contains(period.element))
            continue;
        const auto same = [&](const pool::PoolPeriod& p) { return p.element == period.element; };
        if (std::find_if(kept.begin(), kept.end(), same) != kept.end()) {
            notes << QStringLiteral("%1 is a second pool of element %2; the first is kept")
                         .arg(describePool(period))
                         .arg(period.element);
            continue;
        }
        kept.push_back(std::move(period));
    }
    return kept;
}

int import(const ImportOptions& options)
{
    QFileInfo output(options.output);
    if (output.isSymLink() && output.exists()) {
        // Through a symbolic link, the database it points to is replaced, never the link.
        output = QFileInfo(output.canonicalFilePath());
    }
    if (output.isDir()) {
        printError(options.output + QStringLiteral(": is a folder"));
        return kFailed;
    }
    if (output.exists() && !output.isFile()) {
        printError(options.output + QStringLiteral(": it is not a regular file; nothing written"));
        return kFailed;
    }
    if (output.exists() && !options.force) {
        printError(options.output +
                   QStringLiteral(": the file exists; nothing written (--force replaces it)"));
        return kFailed;
    }
    const QDir folder = output.absoluteDir();
    removeStaleFiles(folder);

    std::vector<Question> questions;
    std::vector<Problem> problems;
    std::vector<FigureRow> sourceFigures;
    std::vector<pool::PoolPeriod> pools;
    QStringList notes;
    for (const QString& source : options.sources) {
        SourceContents contents = readSource(source);
        std::move(contents.questions.begin(), contents.questions.end(),
                  std::back_inserter(questions));
        std::move(contents.problems.begin(), contents.problems.end(), std::back_inserter(problems));
        std::move(contents.figures.begin(), contents.figures.end(),
                  std::back_inserter(sourceFigures));
        std::move(contents.pools.begin(), contents.pools.end(), std::back_inserter(pools));
        notes += contents.notes;
    }
    for (Problem& problem : removeDuplicates(questions))
        problems.push_back(std::move(problem));
    pools = poolsOfQuestions(std::move(pools), questions, notes);
    QStringList staleExplanations;
    for (const QString& path : options.explanationFiles) {
        const ExplanationFile file = readExplanationFile(path);
        problems.insert(problems.end(), file.problems.begin(), file.problems.end());
        ExplanationMatch match = matchExplanations(file, questions);
        problems.insert(problems.end(), match.problems.begin(), match.problems.end());
        staleExplanations += match.stale;
    }

    for (const Problem& problem : problems)
        printError(problem.message());
    if (!problems.empty() && !options.skipBad) {
        printError(QStringLiteral("vorpella-pool: %1 problem(s) found; nothing written "
                                  "(--skip-bad writes the questions that could be read)")
                       .arg(problems.size()));
        return kFailed;
    }
    if (questions.empty()) {
        printError(QStringLiteral("vorpella-pool: no questions to write; nothing written"));
        return kFailed;
    }

    const FigurePlan plan = planFigures(questions, sourceFigures, options.images, folder);
    notes << plan.skipped << options.notes;
    for (const QString& note : notes)
        printError(note);

    // No file in the folder is replaced that this import did not write, unless asked.
    if (!options.force) {
        for (const QString& name : plan.prepared.keys() + plan.copied.keys()) {
            if (QFileInfo::exists(folder.filePath(name)) ||
                QFileInfo(folder.filePath(name)).isSymLink()) {
                printError(folder.filePath(name) +
                           QStringLiteral(": the file exists; nothing written (--force "
                                          "replaces it)"));
                return kFailed;
            }
        }
    }

    const size_t questionCount = questions.size();
    const auto hintCount = std::count_if(questions.begin(), questions.end(),
                                         [](const Question& q) { return !q.hint.isEmpty(); });
    const auto explanationCount =
        std::count_if(questions.begin(), questions.end(),
                      [](const Question& q) { return !q.explanation.isEmpty(); });
    auto staged = StagedFile::create(output.absoluteFilePath());
    if (auto* reason = std::get_if<QString>(&staged)) {
        printError(options.output + QStringLiteral(": ") + *reason);
        return kFailed;
    }
    StagedFile& database = std::get<StagedFile>(staged);
    std::vector<pool::FigureTextRecord> figureTexts;
    for (auto it = plan.descriptions.cbegin(); it != plan.descriptions.cend(); ++it)
        figureTexts.push_back({it.key(), it.value()});
    if (auto error = pool::writePoolDatabase(
            database.tempPath(),
            databaseContents(questions, plan.rows, pools, std::move(figureTexts)))) {
        printError(QStringLiteral("%1: %2; nothing written").arg(options.output, *error));
        return kFailed;
    }

    // Every image is ready before any of them, or the database, takes its name.
    std::vector<StagedFile> images;
    auto stage = [&](const QString& name) -> std::optional<QString> {
        auto image = StagedFile::create(folder.filePath(name));
        if (auto* reason = std::get_if<QString>(&image))
            return *reason;
        images.push_back(std::get<StagedFile>(std::move(image)));
        return std::nullopt;
    };
    for (auto it = plan.prepared.cbegin(); it != plan.prepared.cend(); ++it) {
        auto error = stage(it.key());
        if (!error)
            error = writeFigureImage(it.value(), images.back().tempPath());
        if (error) {
            printError(QStringLiteral("figure %1: %2; nothing written").arg(it.key(), *error));
            return kFailed;
        }
    }
    for (auto it = plan.copied.cbegin(); it != plan.copied.cend(); ++it) {
        auto error = stage(it.key());
        if (!error) {
            QFile copy(images.back().tempPath());
            if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
                copy.write(it.value());
            copy.close();
            if (copy.error() != QFileDevice::NoError)
                error = copy.errorString();
        }
        if (error) {
            printError(QStringLiteral("figure %1: cannot write (%2); nothing written")
                           .arg(it.key(), *error));
            return kFailed;
        }
    }
    for (StagedFile& image : images) {
        if (auto error = image.commit(options.force)) {
            printError(
                QStringLiteral("%1: %2; the database is not written").arg(image.target(), *error));
            return kFailed;
        }
    }
    if (auto error = database.commit(options.force)) {
        printError(QStringLiteral("%1: %2; nothing written").arg(options.output, *error));
        return kFailed;
    }

    QString written = options.output + QStringLiteral(": %1 questions, %2 hints, %3 figure rows")
                                           .arg(questionCount)
                                           .arg(hintCount)
                                           .arg(plan.rows.size());
    if (explanationCount > 0)
        written += QStringLiteral(", %1 explanations").arg(explanationCount);
    printLine(written);
    for (const pool::PoolPeriod& period : pools)
        printLine(options.output + QStringLiteral(": ") + describePool(period));
    for (const QString& note : notes)
        printError(QStringLiteral("note: ") + note);
    for (const QString& stale : staleExplanations)
        printError(QStringLiteral("warning: ") + stale);
    for (auto it = plan.missing.cbegin(); it != plan.missing.cend(); ++it)
        printError(QStringLiteral("note: no image for figure %1 (%2); give it with --figure "
                                  "%1=FILE")
                       .arg(it.key(), it.value().join(u' ')));
    return kOk;
}

} // namespace

int importCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption outputOption(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("database to write"), QStringLiteral("FILE"), pool::kDatabaseFileName);
    const QCommandLineOption userOption(QStringLiteral("user"),
                                        QStringLiteral("write into the user's data folder"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("replace an existing database"));
    const QCommandLineOption skipOption(QStringLiteral("skip-bad"),
                                        QStringLiteral("write the questions that could be read"));
    const QCommandLineOption figureOption(
        QStringLiteral("figure"), QStringLiteral("image of a figure"), QStringLiteral("NAME=FILE"));
    const QCommandLineOption figuresOption(QStringLiteral("figures"),
                                           QStringLiteral("folder of images named after figures"),
                                           QStringLiteral("DIR"));
    const QCommandLineOption explanationsOption(
        QStringLiteral("explanations"), QStringLiteral("file of explanations of the questions"),
        QStringLiteral("FILE"));
    parser.addOptions({outputOption, userOption, forceOption, skipOption, figureOption,
                       figuresOption, explanationsOption});
    const auto positional = parse(parser, arguments);
    if (!positional)
        return kUsage;
    if (positional->isEmpty())
        return usage(QStringLiteral("import needs at least one SOURCE"));

    ImportOptions options;
    options.output = parser.value(outputOption);
    if (parser.isSet(userOption)) {
        if (parser.isSet(outputOption))
            return usage(QStringLiteral("--user and -o name two databases; give one"));
        // vorpella looks there when its working folder has no database.
        const QString folder = pool::userDataFolder();
        if (!QDir().mkpath(folder)) {
            printError(folder + QStringLiteral(": cannot make the folder"));
            return kFailed;
        }
        options.output = QDir(folder).filePath(pool::kDatabaseFileName);
    }
    options.force = parser.isSet(forceOption);
    options.skipBad = parser.isSet(skipOption);
    options.sources = *positional;
    options.explanationFiles = parser.values(explanationsOption);
    for (const QString& folder : parser.values(figuresOption)) {
        if (!addFigureFolder(folder, options.images, options.notes))
            return usage(QStringLiteral("--figures %1: no such folder").arg(folder));
    }
    for (const QString& value : parser.values(figureOption)) {
        const auto figure = parseFigureOption(value);
        if (!figure)
            return usage(QStringLiteral("--figure %1: expected NAME=FILE or NAME=FILE@X,Y,W,H, "
                                        "NAME such as T-1 or E7-1")
                             .arg(value));
        options.images.insert(figure->name, describedImage(figure->image, options.notes));
    }
    return import(options);
}

} // namespace poolcommand
