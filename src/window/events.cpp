// SPDX-License-Identifier: GPL-3.0-or-later
#include "events.h"

#include <QApplication>
#include <QWidget>

namespace window {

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

} // namespace window
