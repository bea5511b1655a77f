// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace about {

// Help, About: shows the About window, creating it on first use.
void showAboutWindow();

// The About window as it is now; null before the first About and after its close box.
QWidget* aboutWindow();

} // namespace about
