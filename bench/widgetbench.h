// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/dialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

// What the benchmarks of windows share: dialogs that answer at once, a click sent straight
// to a control, and a main function that runs them headless unless a display is asked for.
namespace widgetbench {

class SilentDialogs final : public window::Dialogs {
public:
    explicit SilentDialogs(bool answer = true)
        : m_answer(answer)
    {
    }
    void message(QWidget*, const QString&) override {}
    QString input(QWidget*, const QString&) override { return {}; }
    bool ask(QWidget*, const QString&) override { return m_answer; }
    int choose(QWidget*, const QString&, const QStringList&) override { return m_answer ? 0 : -1; }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString folderName(QWidget*, const QString&, const QString&) override { return {}; }

private:
    bool m_answer;
};

inline void click(QWidget* widget)
{
    const QPointF pos = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

inline int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace widgetbench
