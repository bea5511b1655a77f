// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "error.h"
#include "statement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace sqlite {

struct ConnectionHandle;

// Processor time that the work on an untrusted database may take, counted from the moment
// this object is made. Processor time rather than the clock, so that a busy machine does not
// make a large file fail.
class CpuDeadline {
public:
    explicit CpuDeadline(int timeoutMs);
    int timeoutMs() const { return m_timeoutMs; }
    bool passed() const;

private:
    int m_timeoutMs;
    qint64 m_startNs;
};

// One connection to an SQLite database, closed when the object goes. Used from one thread at
// a time; its statements must not outlive it.
class Connection {
public:
    using OpenResult = std::variant<Connection, Error>;

    // The file, made when missing, for reading and writing.
    static OpenResult open(const QString& path);
    // The file, made when missing, for reading and writing, refused (Kind::CantOpen) when a
    // part of its path is a symbolic link: give it a path whose folders are resolved.
    static OpenResult openWithoutLinks(const QString& path);
    // The file for reading only.
    static OpenResult openReadOnly(const QString& path);

    // A database from outside, opened with SQLite's advice for such files: defensive mode, an
    // untrusted schema, no views, triggers or extensions, no memory mapping, checked cells,
    // temporary data in memory, tight limits on lengths and statements, and the deadline,
    // after which every call fails.
    //
    // `bytes` are read in place in memory and never written. A database that expects a
    // write-ahead log is read without it (settle the log first, see openUntrustedCopy).
    static OpenResult openUntrusted(QByteArray bytes, CpuDeadline deadline);
    // The same for a file, opened for reading and writing so that SQLite can take in its
    // write-ahead log or roll back its journal: give it a private copy, never the user's file.
    static OpenResult openUntrustedCopy(const QString& path, CpuDeadline deadline);
    // The same for a file read in place: read-only and immutable, so that SQLite takes no
    // lock, makes no file beside it and writes nothing, and reads pages as they are needed
    // instead of the whole file. Only for a database without a log beside it (which SQLite
    // would then not see). SQLite opens it by its name: check afterwards that the name still
    // leads to the file meant.
    static OpenResult openUntrustedInPlace(const QString& path, CpuDeadline deadline);

    // What the untrusted opens allow: far beyond any question pool (a question is a few
    // hundred bytes, a table a few columns), yet they keep a crafted database from making
    // SQLite build huge values or statements.
    static constexpr int kUntrustedMaxValueBytes = 1 << 20;
    static constexpr int kUntrustedMaxColumns = 200;

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // The statement, or one that holds why it could not be prepared (Statement::error).
    Statement prepare(QByteArrayView sql);
    // Runs one or more statements, passing over any rows they give; the failure, if any.
    std::optional<Error> exec(const QByteArray& sql);

    // A new deadline for the calls from now on, for a connection kept open to read more later.
    void setDeadline(CpuDeadline deadline);

    // How long a call waits for another connection's lock before it fails as busy.
    void setBusyTimeout(int ms);
    qint64 lastInsertRowId() const;
    // Whether a transaction is open; SQLite ends one itself after some failures.
    bool inTransaction() const;

    // The bytes of the main database as they stand, the changes of its logs included.
    std::variant<QByteArray, Error> serialize();

private:
    explicit Connection(std::unique_ptr<ConnectionHandle> handle);
    static OpenResult openFile(const QString& path, int flags, std::optional<CpuDeadline> deadline);

    std::unique_ptr<ConnectionHandle> m_handle;
};

} // namespace sqlite
