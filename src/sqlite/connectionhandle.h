// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Inside the SQLite module only: what a connection and its statements share.

#include "connection.h"

#include <sqlite3.h>

namespace sqlite {

struct ConnectionHandle {
    ConnectionHandle() = default;
    ConnectionHandle(const ConnectionHandle&) = delete;
    ConnectionHandle& operator=(const ConnectionHandle&) = delete;
    // Closes before the bytes that SQLite may read in place go.
    ~ConnectionHandle() { sqlite3_close_v2(db); }

    // The error of a call on this connection that has just failed with `code`, with the
    // text SQLite gives for it now.
    Error errorOf(int code) const
    {
        return {kindOf(code), code,
                db ? QString::fromUtf8(sqlite3_errmsg(db))
                   : QString::fromUtf8(sqlite3_errstr(code)),
                expired, db ? sqlite3_system_errno(db) : 0};
    }

    sqlite3* db = nullptr;
    std::optional<CpuDeadline> deadline;
    // Set once the deadline has stopped a call; from then on every call fails.
    bool expired = false;
    // The database that SQLite reads in place, for a connection opened on bytes.
    QByteArray bytes;
};

} // namespace sqlite
