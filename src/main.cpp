// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/database.h"
#include "pool/datafolder.h"
#include "progress/recorder.h"
#include "quiz/hiddenbox.h"
#include "quiz/quizwindow.h"
#include "session/session.h"
#include "text/text.h"
#include "window/dialogs.h"
#include "window/events.h"
#include "window/programicon.h"
#include "window/random.h"
#include "window/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <cstdio>

namespace {

// Which question database the program took, and its first question; off unless asked for
// (QT_LOGGING_RULES="vorpella.startup.info=true").
Q_LOGGING_CATEGORY(lcStartup, "vorpella.startup", QtWarningMsg)

constexpr int kUsageStatus = 2;

// The program takes no argument; the command line only asks for help or the version, which
// need no window system. Returns the exit status.
int answerCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VORPELLA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Practise the written examinations of the US amateur radio licence.\n\n"
        "The question database Vask2.mdb is read from the working folder, else from the\n"
        "first of these that holds one: $XDG_DATA_HOME/vorpella (~/.local/share/vorpella),\n"
        "the vorpella folder of each $XDG_DATA_DIRS entry, and the installation's\n"
        "share/vorpella. \"vorpella-pool import --user POOL.txt\" puts a pool in the first."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    auto usageError = [&parser](const QString& problem) {
        std::fprintf(stderr, "vorpella: %s\n\n%s",
                     qPrintable(text::escapeControlCharacters(problem)),
                     qPrintable(parser.helpText()));
        return kUsageStatus;
    };
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    // No argument, not even after "--" or beside --help or --version.
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        return usageError(QStringLiteral("unexpected argument \"%1\": vorpella takes no arguments")
                              .arg(positional.front()));
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("vorpella %s\n", VORPELLA_VERSION);
        return 0;
    }
    // Only "--" is left, which ends options that are not there.
    return usageError(QStringLiteral("unexpected argument \"--\": vorpella takes no arguments"));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1)
        return answerCommandLine(argc, argv);

    QApplication app(argc, argv);
    window::prepareStartup();
    // Every window of the program carries this icon.
    app.setWindowIcon(window::programIcon());
    window::QtDialogs dialogs;
    window::SeededRandom random = window::SeededRandom::fromClock();

    // The folder that holds the database becomes the working folder: figures are read
    // beside it.
    auto found = pool::findDatabaseFolder(
        QDir::currentPath(), pool::databaseSearchFolders(QCoreApplication::applicationDirPath()));
    frmQuiz::DatabaseOpener open;
    if (const QString* folder = std::get_if<QString>(&found)) {
        if (!QDir::setCurrent(*folder))
            qCWarning(lcStartup) << "cannot make" << *folder << "the working folder";
        const QString path = QDir(*folder).absoluteFilePath(pool::kDatabaseFileName);
        qCInfo(lcStartup).noquote() << "question database:" << text::escapeControlCharacters(path);
        open = [path] { return pool::Database::open(path); };
    } else {
        const pool::StoreError error = std::get<pool::StoreError>(found);
        qCInfo(lcStartup).noquote()
            << "no question database:" << text::escapeControlCharacters(error.reason);
        open = [error] { return pool::Database::OpenResult(error); };
    }
    // Made before the window, so that they outlive it and the last answers are written.
    progress::Recorder recorder(pool::userDataFolder());
    session::Session session(dialogs, random);
    session.setTodayAtStart(true);
    frmQuiz quiz(dialogs, random, std::move(open));
    quiz.setSession(&session);
    session.setRecorder(&recorder);
    QObject::connect(&quiz, &frmQuiz::startupFinished, &quiz, [&quiz] {
        const auto* number = quiz.findChild<quiz::HiddenBox*>(QStringLiteral("Text1"));
        const auto* question = quiz.findChild<QLabel*>(QStringLiteral("Label13"));
        if (number && question)
            qCInfo(lcStartup).noquote()
                << "first question:" << text::escapeControlCharacters(number->text())
                << text::escapeControlCharacters(question->text());
    });
    // A logout's SIGTERM ends the program as File, Exit does, keeping what is under way.
    window::endOnTerminationSignals();
    quiz.show();
    return app.exec();
}
