// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool export: a question database as official pool text.
#include "commandline.h"
#include "files/regularfile.h"
#include "files/stagedfile.h"
#include "poolsource.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace poolimport;

namespace poolcommand {

namespace {
int outputFailed(const QString& output, const QString& reason)
{
    printError(QStringLiteral("%1: cannot write (%2)").arg(output, reason));
    return kFailed;
}

// Why the text may not go where it is asked to, if it may not: into the database being
// read, which it would replace (the database to read is ./Vask2.mdb unless another is named).
std::optional<QString> outputIsTheDatabase(const QString& database, const QString* output)
{
    struct stat read {};
    // Anything but a regular file is refused when it is opened, with its reason.
    if (::stat(QFile::encodeName(database).constData(), &read) != 0 || !S_ISREG(read.st_mode))
        return std::nullopt;
    struct stat written {};
    const bool exists = output ? ::stat(QFile::encodeName(*output).constData(), &written) == 0
                               : ::fstat(STDOUT_FILENO, &written) == 0;
    if (!exists || !files::sameFile(read, written))
        return std::nullopt;
    const QString name = output ? *output : QStringLiteral("standard output");
    return QStringLiteral("%1: it is the database being exported%2, which the text would "
                          "replace; nothing written")
        .arg(name, name == database ? QString() : QStringLiteral(" (%1)").arg(database));
}
} // namespace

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
    const std::optional<QString> output =
        parser.isSet(outputOption) ? std::optional(parser.value(outputOption)) : std::nullopt;
    if (const auto refused = outputIsTheDatabase(*path, output ? &*output : nullptr)) {
        printError(*refused);
        return kFailed;
    }
    const auto opened = pool::Database::open(*path);
    if (const auto* error = std::get_if<pool::StoreError>(&opened)) {
        printError(error->message());
        return kFailed;
    }
    const SourceContents contents =
        readDatabase(*std::get<std::shared_ptr<const pool::Database>>(opened));
    for (const Problem& problem : contents.problems)
        printError(problem.message());
    const ExportResult exported =
        exportText(contents.questions, contents.pools, contents.groupTitles);
    for (const QString& warning : exported.warnings)
        printError(*path + QStringLiteral(": ") + warning);
    for (const Problem& problem : exported.skipped)
        printError(problem.message());
    const QByteArray text = exported.text.toUtf8();

    if (!output) {
        if (!flushOutput())
            return outputFailed(QStringLiteral("standard output"), std::strerror(errno));
        if (auto failure = files::writeAll(STDOUT_FILENO, text))
            return outputFailed(QStringLiteral("standard output"), *failure);
    } else if (auto failure = files::writeOutputFile(*output, text)) {
        return outputFailed(*output, *failure);
    }
    return contents.problems.empty() && exported.skipped.empty() ? kOk : kFailed;
}

} // namespace poolcommand
