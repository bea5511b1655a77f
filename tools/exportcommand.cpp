// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool export: a question database as official pool text.
#include "commandline.h"
#include "poolfile.h"
#include "poolsource.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace poolimport;

namespace poolcommand {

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
    const ExportResult exported = exportText(contents.questions, contents.pools);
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

} // namespace poolcommand
