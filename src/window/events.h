// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace window {

// Lets every pending window event (repaints, queued input) run once, then returns.
void yieldToEvents();

// Ends the program at once: every window of the program disappears and the event loop is
// left, whatever other windows are still open.
void endProgram();

// Ends the program as endProgram() does, without a question, when the system asks it to end
// (SIGTERM at logout, SIGINT from a terminal): what is queued for the progress file is then
// written as at every end. Installed once, from the main thread.
void endOnTerminationSignals();

// Runs `then` in `context` once `window` has first been painted on the screen (at once, by
// the event loop, when it already has been or when there is no window), so that what can
// wait does not delay the first picture. A window that never reaches the screen runs it
// after a short while all the same.
void afterFirstPicture(QWidget* window, QObject* context, std::function<void()> then);

} // namespace window
