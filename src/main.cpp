// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/database.h"
#include "pool/datafolder.h"
#include "progress/recorder.h"
#include "quiz/quizwindow.h"
#include "window/dialogs.h"
#include "window/programicon.h"
#include "window/random.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Every window of the program carries this icon.
    app.setWindowIcon(window::programIcon());
    window::QtDialogs dialogs;
    window::SeededRandom random = window::SeededRandom::fromClock();
    // Made before the window, so that it outlives it and writes the last answers.
    progress::Recorder recorder(pool::userDataFolder());
    frmQuiz quiz(dialogs, random, QDir::current().absoluteFilePath(pool::kDatabaseFileName));
    quiz.setProgressRecorder(&recorder);
    quiz.show();
    return app.exec();
}
