// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool import: builds a question database from pool text, folders or databases.
#include "commandline.h"
#include "pool/datafolder.h"
#include "poolimporter.h"
#include "pooltext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

using namespace poolimport;

namespace poolcommand {

namespace {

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

int import(const ImportRequest& request)
{
    const ImportOutcome outcome = importPool(request);
    for (const ImportLine& line : outcome.lines) {
        if (line.error)
            printError(line.onCommandLine());
        else
            printLine(line.text);
    }
    return outcome.written ? kOk : kFailed;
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

    ImportRequest options;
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
        // Only the classes imported are replaced; the others stay as the program has them.
        options.inUse = databaseInUse(
            options.output, pool::databaseSearchFolders(QCoreApplication::applicationDirPath()));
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
