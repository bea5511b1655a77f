// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace sqlite {

// A failed SQLite call. The text is taken from the connection at the call itself: a later
// call (the rollback that follows a failure) replaces SQLite's message with its own.
struct Error {
    // The kinds of failure callers tell apart, after SQLite's primary result codes.
    enum class Kind {
        Other,
        Busy,         // another connection holds the lock
        Interrupted,  // stopped by the connection's deadline
        Constraint,   // a NOT NULL, UNIQUE, CHECK or foreign key constraint
        Corrupt,      // the file is damaged
        NotADatabase, // the file is no SQLite database
        IoError,      // reading or writing the file failed, also a truncated file
        Format,
        Range,    // a parameter or column index out of range
        TooBig,   // a value or statement beyond the connection's limits
        NoMemory, // out of memory
        CantOpen, // the file cannot be opened (or made)
        ReadOnly, // the database or its folder is read-only
        Permission,
        Full, // the disk is full
    };

    Kind kind = Kind::Other;
    int code = 0;    // SQLite's extended result code
    QString message; // SQLite's words for it
    // The connection's deadline had passed when the call failed.
    bool timedOut = false;
    // The operating system's errno behind an I/O failure (ENOSPC for a full disk), or 0.
    int systemErrno = 0;
};

// The kind of SQLite's (extended or primary) result code.
Error::Kind kindOf(int code);

} // namespace sqlite
