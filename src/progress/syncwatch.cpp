// SPDX-License-Identifier: GPL-3.0-or-later
#include "syncwatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace progress {

SyncWatch::SyncWatch(int settleMs, QObject* parent)
    : QObject(parent)
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        watchFiles();
        emit settled();
    });
}

void SyncWatch::watch(const QString& folder, const QString& ownFile)
{
    delete m_watcher;
    m_watcher = nullptr;
    m_files.clear();
    m_folder = folder;
    m_ownFile = ownFile;
    if (folder.isEmpty())
        return;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle,
            qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A file that is gone or was replaced is watched again when the folder settles.
        if (!QFileInfo::exists(path))
            m_files.remove(path);
        if (QFileInfo(path).fileName() != m_ownFile)
            m_settle->start();
    });
    watchFiles();
}

void SyncWatch::watchFiles()
{
    if (!m_watcher || m_folder.isEmpty())
        return;
    // A folder that came back after it was gone is watched again.
    if (!m_watcher->directories().contains(m_folder))
        m_watcher->addPath(m_folder);
    const QDir dir(m_folder);
    QStringList added;
    for (const QString& name :
         dir.entryList({QStringLiteral("vorpella-progress-*.jsonl")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (!m_files.contains(path))
            added.append(path);
    }
    if (added.isEmpty())
        return;
    const QStringList refused = m_watcher->addPaths(added);
    for (const QString& path : added) {
        if (!refused.contains(path))
            m_files.insert(path);
    }
}

} // namespace progress
