// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "pool/database.h"
#include "text/text.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace poolcommand {

namespace {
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
} // namespace

void printLine(const QString& line)
{
    out() << text::escapeControlCharacters(line) << '\n';
}

void printError(const QString& line)
{
    err() << text::escapeControlCharacters(line) << '\n';
    err().flush();
}

bool flushOutput()
{
    out().flush();
    return out().status() == QTextStream::Ok && std::fflush(stdout) == 0;
}

namespace {
const char* const kCommands =
    "Makes, checks and exports the question database of Vorpella, and exports and\n"
    "imports the learner's progress.\n"
    "\n"
    "Commands:\n"
    "  vorpella-pool import [-o Vask2.mdb | --user] [--force] [--skip-bad]\n"
    "                       [--figure NAME=FILE[@X,Y,W,H]]... [--figures DIR]\n"
    "                       [--explanations FILE]... SOURCE...\n"
    "  vorpella-pool check [--date YYYY-MM-DD] [Vask2.mdb]\n"
    "  vorpella-pool export [-o FILE] [Vask2.mdb]\n"
    "  vorpella-pool progress export FILE\n"
    "  vorpella-pool progress import FILE\n"
    "\n"
    "SOURCE is official pool text (UTF-8 or Windows-1252), the committee's PDF file (read\n"
    "with pdftotext and pdfimages of poppler-utils, figures included), a folder with one file\n"
    "per question (as Debian's hamexam installs them), or a question database (SQLite or\n"
    "Access). import --user writes into the user's data folder, where vorpella finds it from\n"
    "any folder; only the classes of the SOURCE are replaced there, the others are kept from\n"
    "the database in use, and what was learned on an earlier pool of a class counts for its\n"
    "questions that are the same in the new one. A pool in use of a later period is only\n"
    "replaced with --force. --explanations adds a file of explanations (one block per question: "
    "its\n"
    "number and fingerprint, then the text; see data/explanations/README.md). check lists\n"
    "the pools with their periods and judges them on today's date, or --date, and counts\n"
    "the questions with a current explanation.\n"
    "progress export writes every answer and finished exam recorded in the user's data\n"
    "folder (progress.sqlite) to a progress file; progress import adds those of a\n"
    "progress file that are not recorded yet, and says how many it read and added.\n"
    "\n"
    "Exit status:\n"
    "  0  done; check found nothing wrong\n"
    "  1  failed; check found a damaged pool\n"
    "  2  the command line is wrong; check found a pool whose period has ended or not yet\n"
    "     begun (and nothing damaged)";

// The parser of the program's own options; the command and everything after it are left
// to the command.
struct ProgramParser {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    ProgramParser()
        : help(parser.addHelpOption())
        , version(parser.addVersionOption())
    {
        parser.setApplicationDescription(QString::fromUtf8(kCommands));
        parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        parser.addPositionalArgument(QStringLiteral("command"),
                                     QStringLiteral("import, check, export or progress"),
                                     QStringLiteral("COMMAND [ARGUMENTS...]"));
    }
};
} // namespace

QString usageText()
{
    return ProgramParser().parser.helpText();
}

void printHelp()
{
    out() << usageText();
}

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
    printError(QStringLiteral("vorpella-pool: cannot write to standard output (%1)")
                   .arg(error ? QString::fromLocal8Bit(std::strerror(error))
                              : QStringLiteral("write error")));
    return status == kOk ? kFailed : status;
}

int usage(const QString& problem)
{
    if (!problem.isEmpty())
        printError(QStringLiteral("vorpella-pool: ") + problem);
    err() << usageText();
    err().flush();
    return kUsage;
}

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

int programOptions(const QStringList& arguments)
{
    // The command comes first; "--" may end the options of a command, not stand before it.
    if (arguments.value(1) == u"--")
        return usage(QStringLiteral("unexpected argument \"--\": the command comes first"));
    ProgramParser program;
    if (!program.parser.parse(arguments))
        return usage(program.parser.errorText());
    const QStringList positional = program.parser.positionalArguments();
    const bool help = program.parser.isSet(program.help);
    if (help || program.parser.isSet(program.version)) {
        if (!positional.isEmpty())
            return usage(QStringLiteral("unexpected argument \"%1\": %2 takes none")
                             .arg(positional.front(),
                                  help ? QStringLiteral("--help") : QStringLiteral("--version")));
        if (help)
            printHelp();
        else
            printLine(QStringLiteral("vorpella-pool ") + QCoreApplication::applicationVersion());
        return kOk;
    }
    return usage(positional.isEmpty()
                     ? QString()
                     : QStringLiteral("unknown command \"%1\"").arg(positional.front()));
}

std::optional<QString> databaseArgument(const QStringList& positional)
{
    if (positional.size() > 1)
        return std::nullopt;
    return positional.isEmpty() ? pool::kDatabaseFileName : positional.front();
}

} // namespace poolcommand
