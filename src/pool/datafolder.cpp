// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pool {

namespace {
const QString kFolderName = QStringLiteral("vorpella");
}

QString userDataFolder()
{
    // The generic location follows $XDG_DATA_HOME whatever the application's name is.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(kFolderName);
}

QStringList databaseSearchFolders(const QString& programFolder)
{
    QStringList folders;
    // The user's data folder first, then those of $XDG_DATA_DIRS in their order.
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir::cleanPath(QDir(data).filePath(kFolderName));
    // bin/../share/vorpella: an installation moved to another prefix finds its own data.
    folders << QDir::cleanPath(
        QDir(programFolder).absoluteFilePath(QStringLiteral("../share/") + kFolderName));
    folders.removeDuplicates();
    return folders;
}

std::variant<QString, StoreError> findDatabaseFolder(const QString& workingFolder,
                                                     const QStringList& searchFolders)
{
    const QStringList folders = QStringList{workingFolder} + searchFolders;
    for (const QString& folder : folders) {
        // Any file of that name counts, so that a damaged one is reported, not passed over.
        if (QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName)))
            return folder;
    }
    return StoreError{kDatabaseFileName,
                      QStringLiteral("no folder where Vorpella looks for it holds it: %1 (the "
                                     "working folder), then %2")
                          .arg(QDir::toNativeSeparators(workingFolder),
                               searchFolders.join(QStringLiteral(", ")))};
}

} // namespace pool
