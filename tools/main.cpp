// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool: builds, checks and exports the question database.
#include "figureimages.h"
#include "poolcheck.h"
#include "poolfile.h"
#include "poolsource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace poolimport;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

const char* const kUsageText =
    "Usage:\n"
    "  vorpella-pool import [-o Vask2.mdb] [--force] [--skip-bad]\n"
    "                       [--figure NAME=FILE[@X,Y,W,H]]... [--figures DIR] SOURCE...\n"
    "  vorpella-pool check [Vask2.mdb]\n"
    "  vorpella-pool export [-o FILE] [Vask2.mdb]\n"
    "\n"
    "SOURCE is official pool text (UTF-8 or Windows-1252), a folder with one file per\n"
    "question (as Debian's hamexam installs them), or a question database (SQLite or Access).\n";

int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        err() << "vorpella-pool: " << problem << "\n";
    err() << kUsageText;
    err().flush();
    return kUsage;
}

// Reads the options of one command; the first argument is the program, the second the
// command. Returns the positional arguments, or nothing after a usage error.
std::optional<QStringList> parse(QCommandLineParser& parser, const QStringList& arguments)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList rest = arguments;
    rest.removeAt(1);
    if (!parser.parse(rest)) {
        usage(parser.errorText());
        return std::nullopt;
    }
    return parser.positionalArguments();
}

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
    for (const QString& source : options.sources) {
        SourceContents contents = readSource(source);
        std::move(contents.questions.begin(), contents.questions.end(),
                  std::back_inserter(questions));
        std::move(contents.problems.begin(), contents.problems.end(), std::back_inserter(problems));
        std::move(contents.figures.begin(), contents.figures.end(),
                  std::back_inserter(sourceFigures));
    }
    for (Problem& problem : removeDuplicates(questions))
        problems.push_back(std::move(problem));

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
    if (auto error = writePoolDatabase(database.tempPath(), {std::move(questions), plan.rows})) {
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
    for (auto it = plan.missing.cbegin(); it != plan.missing.cend(); ++it)
        err() << "note: no image for figure " << it.key() << " (" << it.value().join(u' ')
              << "); give it with --figure " << it.key() << "=FILE\n";
    return kOk;
}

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

std::optional<QString> databaseArgument(const QStringList& positional)
{
    if (positional.size() > 1)
        return std::nullopt;
    return positional.isEmpty() ? pool::kDatabaseFileName : positional.front();
}

int checkCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const auto positional = parse(parser, arguments);
    if (!positional)
        return kUsage;
    const auto path = databaseArgument(*positional);
    if (!path)
        return usage(QStringLiteral("check takes one database"));
    auto opened = pool::Database::open(*path);
    if (auto* error = std::get_if<pool::StoreError>(&opened)) {
        err() << error->message() << "\n";
        return kFailed;
    }
    const auto& database = *std::get<std::shared_ptr<const pool::Database>>(opened);
    const QStringList findings = checkDatabase(database);
    for (const QString& finding : findings)
        out() << *path << ": " << finding << "\n";
    const qsizetype figures = database.figures() ? database.figures()->rowCount() : 0;
    out() << *path << ": " << database.pool().rowCount() << " questions, "
          << database.hints().rowCount() << " hints, " << figures << " figure rows; "
          << (findings.isEmpty() ? QStringLiteral("no problems found")
                                 : QStringLiteral("%1 problem(s) found").arg(findings.size()))
          << "\n";
    return findings.isEmpty() ? kOk : kFailed;
}

int exportCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption outputOption(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("text file to write"), QStringLiteral("FILE"));
    parser.addOption(outputOption);
    const auto positional = parse(parser, arguments);
    if (!positional)
        return kUsage;
    const auto path = databaseArgument(*positional);
    if (!path)
        return usage(QStringLiteral("export takes one database"));
    if (sourceKind(*path) != SourceKind::Database && QFileInfo::exists(*path)) {
        err() << *path << ": not a question database\n";
        return kFailed;
    }

    const SourceContents contents = readDatabase(*path);
    for (const Problem& problem : contents.problems)
        err() << problem.message() << "\n";
    const ExportResult exported = exportText(contents.questions);
    for (const QString& warning : exported.warnings)
        err() << *path << ": " << warning << "\n";
    const QByteArray text = exported.text.toUtf8();

    if (!parser.isSet(outputOption)) {
        out().flush();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
    } else {
        StagedFile file(QFileInfo(parser.value(outputOption)).absoluteFilePath());
        QFile temp(file.tempPath());
        if (file.tempPath().isEmpty() || !temp.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            temp.write(text) != text.size() || !temp.flush() || !file.commit(true)) {
            err() << parser.value(outputOption) << ": cannot write ("
                  << (file.error().isEmpty() ? temp.errorString() : file.error()) << ")\n";
            return kFailed;
        }
    }
    return contents.problems.empty() ? kOk : kFailed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    if (command == u"import")
        return importCommand(arguments);
    if (command == u"check")
        return checkCommand(arguments);
    if (command == u"export")
        return exportCommand(arguments);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        out() << kUsageText;
        return kOk;
    }
    return usage(command.isEmpty() ? QString()
                                   : QStringLiteral("unknown command \"%1\"").arg(command));
}
