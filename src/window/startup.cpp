// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "deferredicon.h"

#include <QImageReader>
#include <QThreadPool>

namespace window {

void prepareStartup()
{
    deferStandardIcons();
    // Qt's plugin loader is thread-safe; the application waits for its pool when it ends.
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
}

} // namespace window
