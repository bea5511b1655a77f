// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/database.h"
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
    frmQuiz quiz(dialogs, random, QDir::current().absoluteFilePath(pool::kDatabaseFileName));
    quiz.show();
    return app.exec();
}
