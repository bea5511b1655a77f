// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace about {

inline constexpr int kSceneWidth = 537;
inline constexpr int kSceneHeight = 306;
// The horizon line of the scene; the window's texts and button stand above it.
inline constexpr int kHorizonY = 218;

// The About window's artwork, 537 x 306 in 256 colours: a starry night sky over a black
// horizon, a lattice mast at the left, a lit shack and a car in silhouette.
QImage drawNightScene();

} // namespace about
