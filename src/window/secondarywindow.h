// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace window {

// Settings every window besides the quiz window shares: named and captioned, discarded by
// its close box (its owner makes a new one in its designed state when needed), and never
// what keeps the program running.
void prepareSecondaryWindow(QWidget* window, const QString& objectName, const QString& caption);

// Fills the widget's background with one colour.
void setBackground(QWidget* widget, const QColor& colour);

} // namespace window
