// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "error.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

struct sqlite3_stmt;

namespace sqlite {

struct ConnectionHandle;

// A prepared statement, made by Connection::prepare and finalized when the object goes.
// The first failure (of preparing, binding or stepping) is kept: later binds and steps do
// nothing, and error() tells it, with SQLite's text as it was at the failing call.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    const std::optional<Error>& error() const { return m_error; }

    // Parameters count from 1, as ?1 in the SQL.
    void bindText(int index, const QString& value);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindNull(int index);
    // The bytes as a BLOB, copied.
    void bindBlob(int index, QByteArrayView value);

    // Runs the statement to its next row: true when one is ready, false when the statement
    // is done or failed (then error() is set).
    bool step();
    // Runs the statement to its end, passing over any rows, and makes it ready to run again
    // with new bindings; the failure, if any.
    std::optional<Error> run();
    // Makes the statement ready to run again from the start, forgetting a failure of its
    // last run; the bindings stay.
    void reset();

    // The values of the current row; columns count from 0. NULL reads as a null text, 0,
    // or a null view.
    QString columnText(int column) const;
    qint64 columnInt(int column) const;
    bool columnIsNull(int column) const;
    // The text's UTF-8 bytes, valid until the next step or reset.
    QByteArrayView columnUtf8(int column) const;
    // A BLOB's bytes, valid until the next step or reset.
    QByteArrayView columnBlob(int column) const;

private:
    friend class Connection;
    Statement(const ConnectionHandle* connection, sqlite3_stmt* stmt, std::optional<Error> error);
    // Keeps the failure of the call that has just returned `code`, unless one is kept.
    void keep(int code);

    const ConnectionHandle* m_connection; // for SQLite's error text and the deadline
    sqlite3_stmt* m_stmt;
    std::optional<Error> m_error;
};

} // namespace sqlite
