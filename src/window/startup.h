// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace window {

// Readies the application for a quick first window. Called once the QApplication exists,
// before the first window is built: standard icons are made when first drawn, and the image
// format plugins (which Qt loads, every one, at the first image read from a file) load on a
// worker thread while the window is built.
void prepareStartup();

} // namespace window
