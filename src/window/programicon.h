// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace window {

// The program's icon, shared by all its windows: a lattice mast sending out waves.
QIcon programIcon();

// The icon is drawn on a square of this many units a side.
inline constexpr int kProgramIconUnits = 32;
// Draws the icon on a square of `size` units a side at the painter's origin, on any paint
// device (the icon theme's files are made with it).
void paintProgramIcon(QPainter& painter, qreal size);
// The icon as a square image of `size` pixels, transparent around the drawing.
QImage programIconImage(int size);

} // namespace window
