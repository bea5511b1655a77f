// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

// What the commands of vorpella-pool share: exit statuses, the output streams, the usage
// text and option parsing.
namespace poolcommand {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;
// check: the database is sound, but a pool's period has ended or not yet begun.
inline constexpr int kOutOfPeriod = 2;

// Output goes out line by line. Lines carry text from files (titles, question numbers,
// hints, file names), whose control characters would clear the terminal, retitle its window
// or forge a line of their own; every line is shown with them escaped.
void printLine(const QString& line);  // to standard output
void printError(const QString& line); // to standard error

// The help text: the program's usage, its commands and options and its exit statuses.
QString usageText();
// Prints it to standard output.
void printHelp();

// Flushes standard output before a command writes to its descriptor itself; false when that
// failed.
bool flushOutput();

// Flushes and closes standard output after a command; a write that failed (a full disk, a
// closed pipe) turns a success into kFailed, with a message.
int finishOutput(int status);

// Prints the problem, if any, and the usage text to standard error; returns kUsage.
int usage(const QString& problem = {});

// Reads the options of one command; the first argument is the program, the second the
// command. Returns the positional arguments, or nothing after a usage error.
std::optional<QStringList> parse(QCommandLineParser& parser, const QStringList& arguments);

// The program's own options, when no command is given: --help and --version, which take no
// argument.
int programOptions(const QStringList& arguments);

// The one database argument of check and export, by default the one in the working folder;
// nothing when there are more.
std::optional<QString> databaseArgument(const QStringList& positional);

int importCommand(const QStringList& arguments);
int checkCommand(const QStringList& arguments);
int exportCommand(const QStringList& arguments);
int progressCommand(const QStringList& arguments);

} // namespace poolcommand
