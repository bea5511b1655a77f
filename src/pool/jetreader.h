// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database.h"
#include "sqlitereader.h"

namespace pool {

// Reads tables from an Access (Jet 3 / Jet 4) file. The file is parsed by a separate
// process (vorpella-jet-dump, built on mdbtools' libmdb) under limits on time, memory
// and output, because libmdb can crash or loop on damaged files.
// What the reader may write is capped in proportion to `fileSize`, up to the options'
// ceiling.
ReadResult readJetTables(const QString& path, qint64 fileSize,
                         const std::vector<TableRequest>& requests, const OpenOptions& options);

// The reader's output stream (its format is described in jetdump/main.c): the tables, or
// why the stream is malformed.
ReadResult parseJetOutput(QByteArrayView output, const std::vector<TableRequest>& requests);

// How many bytes of output the reader may give for a file of `fileSize` bytes.
qint64 jetOutputLimit(qint64 fileSize, qint64 ceiling);

} // namespace pool
