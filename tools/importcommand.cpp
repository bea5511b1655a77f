// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool import: builds a question database from pool text, folders or databases.
#include "commandline.h"
#include "figureimages.h"
#include "poolcheck.h"
#include "poolfile.h"
#include "poolsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <memory>

using namespace poolimport;

namespace poolcommand {

namespace {

struct ImportOptions {
    QString output;
    bool force = false;
    bool skipBad = false;
    QMap<QString, FigureImage> images; // by figure name
    QStringList sources;
};

bool addFigureFolder(const QString& folder, QMap<QString, FigureImage>& images)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList filters = {QStringLiteral("*.png"), QStringLiteral("*.bmp"),
                                 QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                 QStringLiteral("*.gif")};
    for (const QFileInfo& file : dir.entryInfoList(filters, QDir::Files)) {
        if (auto name = normalizeFigureName(file.completeBaseName()))
            images.insert(*name, {file.absoluteFilePath(), std::nullopt});
    }
    return true;
}

// Figure rows for the questions, and the images to put beside the database.
struct FigurePlan {
    std::vector<FigureRow> rows;
    QMap<QString, FigureImage> prepared; // output file name -> image to prepare
    QMap<QString, QString> copied;       // output file name -> file to copy unchanged
    QMap<QString, QStringList> missing;  // figure name -> questions that refer to it
};

FigurePlan planFigures(const std::vector<Question>& questions,
                       const std::vector<FigureRow>& sourceRows,
                       const QMap<QString, FigureImage>& images)
{
    FigurePlan plan;
    QSet<QString> numbers;
    for (const Question& q : questions)
        numbers.insert(q.number);
    QSet<QString> fromSource;
    for (const FigureRow& row : sourceRows) {
        if (!numbers.contains(row.number))
            continue;
        const QString name = QFileInfo(row.file).fileName();
        plan.rows.push_back({row.number, name, row.handling});
        if (QFileInfo(row.file).isFile())
            plan.copied.insert(name, row.file);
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
            break;
        }
        if (!names.isEmpty() && (plan.rows.empty() || plan.rows.back().number != q.number))
            plan.missing[names.front()] << q.number;
    }
    return plan;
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
    const QFileInfo output(options.output);
    if (output.isDir()) {
        err() << options.output << ": is a folder\n";
        return kFailed;
    }
    if (output.exists() && !options.force) {
        err() << options.output << ": the file exists; nothing written (--force replaces it)\n";
        return kFailed;
    }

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

    for (const Problem& problem : problems)
        err() << problem.message() << "\n";
    if (!problems.empty() && !options.skipBad) {
        err() << "vorpella-pool: " << problems.size()
              << " problem(s) found; nothing written (--skip-bad writes the questions that "
                 "could be read)\n";
        return kFailed;
    }
    if (questions.empty()) {
        err() << "vorpella-pool: no questions to write; nothing written\n";
        return kFailed;
    }

    const FigurePlan plan = planFigures(questions, sourceFigures, options.images);
    const size_t questionCount = questions.size();
    const auto hintCount = std::count_if(questions.begin(), questions.end(),
                                         [](const Question& q) { return !q.hint.isEmpty(); });
    StagedFile database(output.absoluteFilePath());
    if (database.tempPath().isEmpty()) {
        err() << options.output << ": " << database.error() << "\n";
        return kFailed;
    }
    if (auto error =
            writePoolDatabase(database.tempPath(), {std::move(questions), plan.rows, pools})) {
        err() << options.output << ": " << *error << "; nothing written\n";
        return kFailed;
    }

    // Every image is ready before any of them, or the database, takes its name.
    const QDir folder = output.absoluteDir();
    std::vector<std::unique_ptr<StagedFile>> images;
    auto stage = [&](const QString& name) -> StagedFile* {
        images.push_back(std::make_unique<StagedFile>(folder.filePath(name)));
        return images.back()->tempPath().isEmpty() ? nullptr : images.back().get();
    };
    for (auto it = plan.prepared.cbegin(); it != plan.prepared.cend(); ++it) {
        StagedFile* staged = stage(it.key());
        const auto error = staged ? writeFigureImage(it.value(), staged->tempPath())
                                  : std::optional<QString>(images.back()->error());
        if (error) {
            err() << "figure " << it.key() << ": " << *error << "; nothing written\n";
            return kFailed;
        }
    }
    for (auto it = plan.copied.cbegin(); it != plan.copied.cend(); ++it) {
        const QString target = folder.filePath(it.key());
        if (QFileInfo(it.value()).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
            continue; // already beside the database
        StagedFile* staged = stage(it.key());
        // QFile::copy does not overwrite, and the staged name exists already.
        if (!staged || !QFile::remove(staged->tempPath()) ||
            !QFile::copy(it.value(), staged->tempPath())) {
            err() << "figure " << it.key() << ": cannot copy " << it.value()
                  << "; nothing written\n";
            return kFailed;
        }
    }
    for (auto& image : images) {
        if (!image->commit(true)) {
            err() << image->target() << ": " << image->error() << "; the database is not written\n";
            return kFailed;
        }
    }
    if (!database.commit(options.force)) {
        err() << options.output << ": " << database.error() << "; nothing written\n";
        return kFailed;
    }

    out() << options.output << ": " << questionCount << " questions, " << hintCount << " hints, "
          << plan.rows.size() << " figure rows\n";
    for (const pool::PoolPeriod& period : pools)
        out() << options.output << ": " << describePool(period) << "\n";
    for (const QString& note : notes)
        err() << "note: " << note << "\n";
    for (auto it = plan.missing.cbegin(); it != plan.missing.cend(); ++it)
        err() << "note: no image for figure " << it.key() << " (" << it.value().join(u' ')
              << "); give it with --figure " << it.key() << "=FILE\n";
    return kOk;
}

} // namespace

int importCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption outputOption(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("database to write"), QStringLiteral("FILE"), pool::kDatabaseFileName);
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("replace an existing database"));
    const QCommandLineOption skipOption(QStringLiteral("skip-bad"),
                                        QStringLiteral("write the questions that could be read"));
    const QCommandLineOption figureOption(
        QStringLiteral("figure"), QStringLiteral("image of a figure"), QStringLiteral("NAME=FILE"));
    const QCommandLineOption figuresOption(QStringLiteral("figures"),
                                           QStringLiteral("folder of images named after figures"),
                                           QStringLiteral("DIR"));
    parser.addOptions({outputOption, forceOption, skipOption, figureOption, figuresOption});
    const auto positional = parse(parser, arguments);
    if (!positional)
        return kUsage;
    if (positional->isEmpty())
        return usage(QStringLiteral("import needs at least one SOURCE"));

    ImportOptions options;
    options.output = parser.value(outputOption);
    options.force = parser.isSet(forceOption);
    options.skipBad = parser.isSet(skipOption);
    options.sources = *positional;
    for (const QString& folder : parser.values(figuresOption)) {
        if (!addFigureFolder(folder, options.images))
            return usage(QStringLiteral("--figures %1: no such folder").arg(folder));
    }
    for (const QString& value : parser.values(figureOption)) {
        const auto figure = parseFigureOption(value);
        if (!figure)
            return usage(QStringLiteral("--figure %1: expected NAME=FILE or NAME=FILE@X,Y,W,H, "
                                        "NAME such as T-1 or E7-1")
                             .arg(value));
        options.images.insert(figure->name, figure->image);
    }
    return import(options);
}

} // namespace poolcommand
