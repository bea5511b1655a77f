// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace pool {

QString userDataFolder()
{
    // The generic location follows $XDG_DATA_HOME whatever the application's name is.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("vorpella"));
}

} // namespace pool
