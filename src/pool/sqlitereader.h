// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table.h"

#include <QString>
#include <variant>
#include <vector>

namespace pool {

// What a reader gives back: the requested tables that exist, each with the requested
// columns in the requested order, or the reason the file could not be read.
struct TableRequest {
    QString name;
    QStringList columns;
};
using ReadResult = std::variant<std::vector<Table>, QString>;

// Reads tables from an SQLite 3 file, opened read-only. Records come in rowid order.
ReadResult readSQLiteTables(const QString& path, const std::vector<TableRequest>& requests);

} // namespace pool
