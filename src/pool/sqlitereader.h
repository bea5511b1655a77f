// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

namespace pool {

// What a reader gives back: the requested tables that exist, each with the requested
// columns in the requested order, or the reason the file could not be read.
struct TableRequest {
    QString name;
    QStringList columns;
    // The columns kept in memory; the others are read when a record needs them (see
    // Table). Empty: all of them. A table without rowids keeps all of them.
    QStringList keptColumns = {};
};
using ReadResult = std::variant<std::vector<Table>, QString>;

// Reads tables from the bytes of an SQLite 3 database, in memory: nothing is written
// anywhere. The database is untrusted, so it is read with SQLite's defensive settings,
// without views or triggers, with limits on lengths, and stopped after `timeoutMs` of
// processor time (each later read of deferred columns gets that time anew). Only real
// tables are read; a view or virtual table of a requested name is refused. Records come in
// rowid order.
ReadResult readSQLiteTables(QByteArray database, const std::vector<TableRequest>& requests,
                            int timeoutMs);
// The same for a database file without logs beside it, read in place: read-only and
// immutable, page by page as needed, never copied whole.
ReadResult readSQLiteFile(const QString& path, const std::vector<TableRequest>& requests,
                          int timeoutMs);

// The database with what its write-ahead log (`wal`) holds and what its rollback journal
// (`journal`) takes back, both given as bytes; either may be empty. The work happens on
// private copies in a temporary folder, never beside the user's file. A result larger than
// `maxBytes` is refused.
std::variant<QByteArray, QString> applySQLiteLogs(const QByteArray& database, const QByteArray& wal,
                                                  const QByteArray& journal, int timeoutMs,
                                                  qint64 maxBytes);

} // namespace pool
