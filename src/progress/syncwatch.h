// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace progress {

// Watches a sync folder and its progress files, on a thread of its own: a folder of thousands
// of files costs the windows nothing. Says `settled` a moment after the last change, once the
// files that came meanwhile are watched too. Changes of this computer's own file, which every
// share makes, are passed over.
class SyncWatch : public QObject {
    Q_OBJECT
public:
    explicit SyncWatch(int settleMs, QObject* parent = nullptr);

    // Watches `folder` from now on (none for the empty text); `ownFile` is the name of this
    // computer's file in it.
    void watch(const QString& folder, const QString& ownFile);
    // Watches the folder again if it came back, and the files that came since.
    void watchFiles();

signals:
    void settled();

private:
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_settle = nullptr;
    QString m_folder;
    QString m_ownFile;
    QSet<QString> m_files;
};

} // namespace progress
