// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool check: what is wrong in a question database.
#include "commandline.h"
#include "poolcheck.h"

using namespace poolimport;

namespace poolcommand {

int checkCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption dateOption(QStringLiteral("date"),
                                        QStringLiteral("judge the pools' periods on this day"),
                                        QStringLiteral("YYYY-MM-DD"));
    parser.addOption(dateOption);
    const auto positional = parse(parser, arguments);
    if (!positional)
        return kUsage;
    const auto path = databaseArgument(*positional);
    if (!path)
        return usage(QStringLiteral("check takes one database"));
    QDate today = QDate::currentDate();
    if (parser.isSet(dateOption)) {
        today = QDate::fromString(parser.value(dateOption), Qt::ISODate);
        if (!today.isValid())
            return usage(QStringLiteral("--date %1: expected a date such as 2026-07-01")
                             .arg(parser.value(dateOption)));
    }
    auto opened = pool::Database::open(*path);
    if (auto* error = std::get_if<pool::StoreError>(&opened)) {
        printError(error->message());
        return kFailed;
    }
    const auto& database = *std::get<std::shared_ptr<const pool::Database>>(opened);
    const auto say = [&path](const QString& line) {
        printLine(*path + QStringLiteral(": ") + line);
    };
    const QStringList findings = checkDatabase(database);
    for (const QString& finding : findings)
        say(finding);
    const qsizetype figures = database.figures() ? database.figures()->rowCount() : 0;
    for (const QString& line : describePools(database))
        say(line);
    say(QStringLiteral("%1 questions, %2 hints, %3 figure rows; %4")
            .arg(database.pool().rowCount())
            .arg(database.hints().rowCount())
            .arg(figures)
            .arg(findings.isEmpty() ? QStringLiteral("no problems found")
                                    : QStringLiteral("%1 problem(s) found").arg(findings.size())));
    for (const QString& line : explanationCoverage(database))
        say(line);
    for (const QString& line : undescribedFigures(database))
        say(line);
    const QStringList warnings = periodWarnings(database.pools(), today);
    for (const QString& warning : warnings)
        say(warning);
    if (!findings.isEmpty())
        return kFailed;
    return warnings.isEmpty() ? kOk : kOutOfPeriod;
}

} // namespace poolcommand
