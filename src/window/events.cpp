// SPDX-License-Identifier: GPL-3.0-or-later
#include "events.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace window {

namespace {

// How long a window that is never shown delays the work.
constexpr int kLatestMs = 500;

// Watches a window for its first exposure and then hands the work to the event loop.
class FirstPictureWatch : public QObject {
public:
    FirstPictureWatch(QWindow* screenWindow, QObject* context, std::function<void()> then)
        : QObject(context)
        , m_screenWindow(screenWindow)
        , m_then(std::move(then))
    {
        screenWindow->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Seen before the window handles it: the work posted now runs after the painting
        // and its flush to the screen.
        if (watched == m_screenWindow && event->type() == QEvent::Expose &&
            m_screenWindow->isExposed())
            finish();
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        if (!m_then)
            return;
        QMetaObject::invokeMethod(parent(), std::exchange(m_then, nullptr), Qt::QueuedConnection);
        deleteLater();
    }

    QWindow* m_screenWindow;
    std::function<void()> m_then;
};

} // namespace

void yieldToEvents()
{
    QCoreApplication::processEvents();
}

void endProgram()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->hide();
    QCoreApplication::quit();
}

namespace {
// Written by the signal handler, read by the event loop: a handler may do little more.
int terminationPipe[2] = {-1, -1};

extern "C" void noteTermination(int)
{
    const char byte = 1;
    // Nothing is to be done when the pipe is full: an end is on its way already.
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}
} // namespace

void endOnTerminationSignals()
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
        }
        endProgram();
    });
    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void afterFirstPicture(QWidget* window, QObject* context, std::function<void()> then)
{
    QWindow* screenWindow = window ? window->window()->windowHandle() : nullptr;
    if (!screenWindow || screenWindow->isExposed())
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    else
        new FirstPictureWatch(screenWindow, context, std::move(then));
}

} // namespace window
