// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace window {

// Lets every pending window event (repaints, queued input) run once, then returns.
void yieldToEvents();

// Ends the program at once: every window of the program disappears and the event loop is
// left, whatever other windows are still open.
void endProgram();

} // namespace window
