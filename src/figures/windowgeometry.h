// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The picture window is placed by its outer rectangle (frame and caption included), in
// twips.
namespace figures {

inline constexpr int kFitMargin = 200;
inline constexpr int kCornerMargin = 250;

// Outer size for a window that is to hold an image of `imageExtent`.
QSize fitSize(QSize imageExtent);
// Outer top-left that puts the window's lower right corner 250 twips inside the lower
// right corner of the screen. Not clamped: a window larger than the screen gets a
// negative place.
QPoint cornerPlace(QSize outerSize, QRect screen);

QRect pixelsToTwips(QRect pixels);

} // namespace figures
