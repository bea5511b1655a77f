// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database.h"
#include "sqlitereader.h"

namespace pool {

// Reads tables from an Access (Jet 3 / Jet 4) file. The file is parsed by a separate
// process (vorpella-jet-dump, built on mdbtools' libmdb) under limits on time, memory
// and output, because libmdb can crash or loop on damaged files.
ReadResult readJetTables(const QString& path, const std::vector<TableRequest>& requests,
                         const OpenOptions& options);

} // namespace pool
