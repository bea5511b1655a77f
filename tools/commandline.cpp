// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "pool/database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace poolcommand {

QTextStream& out()
{
    // Never destroyed: standard output is closed by finishOutput() before the program ends.
    static auto* stream = new QTextStream(stdout);
    return *stream;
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
    "  vorpella-pool check [--date YYYY-MM-DD] [Vask2.mdb]\n"
    "  vorpella-pool export [-o FILE] [Vask2.mdb]\n"
    "\n"
    "SOURCE is official pool text (UTF-8 or Windows-1252), a folder with one file per\n"
    "question (as Debian's hamexam installs them), or a question database (SQLite or Access).\n"
    "check lists the pools with their periods and judges them on today's date, or --date.\n"
    "\n"
    "Exit status:\n"
    "  0  done; check found nothing wrong\n"
    "  1  failed; check found a damaged pool\n"
    "  2  the command line is wrong; check found a pool whose period has ended or not yet\n"
    "     begun (and nothing damaged)\n";

int finishOutput(int status)
{
    errno = 0;
    out().flush();
    bool failed = out().status() != QTextStream::Ok;
    int error = failed ? errno : 0;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        failed = true;
        error = error ? error : errno;
    }
    // Some file systems report a failed write only when the file is closed.
    errno = 0;
    if (std::fclose(stdout) != 0) {
        failed = true;
        error = error ? error : errno;
    }
    if (!failed)
        return status;
    err() << "vorpella-pool: cannot write to standard output ("
          << (error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("write error"))
          << ")\n";
    err().flush();
    return status == kOk ? kFailed : status;
}

int usage(const QString& problem)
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

std::optional<QString> databaseArgument(const QStringList& positional)
{
    if (positional.size() > 1)
        return std::nullopt;
    return positional.isEmpty() ? pool::kDatabaseFileName : positional.front();
}

} // namespace poolcommand
