// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first question on screen, for timing from outside (for example with
// /usr/bin/time -v). Started in a folder with Vask2.mdb, it starts the program as usual and
// ends as soon as the first question has been painted. With --baseline it shows a plain
// window with one label instead and ends once that label has been painted: the yardstick.
#include "pool/database.h"
#include "pool/datafolder.h"
#include "progress/recorder.h"
#include "quiz/quizwindow.h"
#include "session/session.h"
#include "window/dialogs.h"
#include "window/random.h"
#include "window/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Ends the process right after the first paint of a widget, once `ready` says the content is
// there. It ends without tearing the windows down: what is timed is the start-up alone.
class EndAtPaint : public QObject {
public:
    explicit EndAtPaint(std::function<bool()> ready)
        : m_ready(std::move(ready))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_ready() && !m_ending) {
            m_ending = true;
            // Queued: the paint itself and its flush to the screen come first.
            QMetaObject::invokeMethod(
                qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_ready;
    bool m_ending = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool baseline = app.arguments().contains(QStringLiteral("--baseline"));

    if (baseline) {
        QLabel label(QStringLiteral("T1A01"));
        EndAtPaint end([] { return true; });
        label.installEventFilter(&end);
        label.show();
        return app.exec();
    }

    const QString path = QDir::current().absoluteFilePath(pool::kDatabaseFileName);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no %s in this folder\n", qPrintable(pool::kDatabaseFileName));
        return 2;
    }
    window::prepareStartup();
    window::QtDialogs dialogs;
    window::SeededRandom random = window::SeededRandom::fromClock();
    // As the program starts: the session and its recorder come with the window.
    progress::Recorder recorder(pool::userDataFolder());
    session::Session session(dialogs, random);
    frmQuiz quiz(dialogs, random, path);
    quiz.setSession(&session);
    session.setRecorder(&recorder);
    // The question label shows its design caption until the first question is bound; that
    // question may already be painted in the yield of the first record change.
    auto* question = quiz.findChild<QLabel*>(QStringLiteral("Label13"));
    const QString designCaption = question->text();
    EndAtPaint end([&] { return question->text() != designCaption; });
    question->installEventFilter(&end);
    quiz.show();
    return app.exec();
}
