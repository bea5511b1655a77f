// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/dialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// What the window benchmarks share: dialogs that return at once, and a click sent straight
// to a control.
namespace windowbench {

class SilentDialogs final : public window::Dialogs {
public:
    void message(QWidget*, const QString&) override {}
    QString input(QWidget*, const QString&) override { return {}; }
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

} // namespace windowbench
