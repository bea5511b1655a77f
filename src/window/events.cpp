// SPDX-License-Identifier: GPL-3.0-or-later
#include "events.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

void afterFirstPicture(QWidget* window, QObject* context, std::function<void()> then)
{
    QWindow* screenWindow = window ? window->window()->windowHandle() : nullptr;
    if (!screenWindow || screenWindow->isExposed())
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    else
        new FirstPictureWatch(screenWindow, context, std::move(then));
}

} // namespace window
