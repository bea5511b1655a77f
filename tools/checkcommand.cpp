// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool check: what is wrong in a question database.
#include "commandline.h"
#include "poolcheck.h"

using namespace poolimport;

namespace poolcommand {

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

} // namespace poolcommand
