// SPDX-License-Identifier: GPL-3.0-or-later
#include "statement.h"

#include "connectionhandle.h"

#include <utility>

namespace sqlite {

Statement::Statement(const ConnectionHandle* connection, sqlite3_stmt* stmt,
                     std::optional<Error> error)
    : m_connection(connection)
    , m_stmt(stmt)
    , m_error(std::move(error))
{
}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection)
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_error(std::move(other.m_error))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_connection = other.m_connection;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::keep(int code)
{
    if (code != SQLITE_OK && !m_error)
        m_error = m_connection->errorOf(code);
}

void Statement::bindText(int index, const QString& value)
{
    if (m_error)
        return;
    const QByteArray utf8 = value.toUtf8();
    keep(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bindInt(int index, qint64 value)
{
    if (!m_error)
        keep(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bindDouble(int index, double value)
{
    if (!m_error)
        keep(sqlite3_bind_double(m_stmt, index, value));
}

void Statement::bindNull(int index)
{
    if (!m_error)
        keep(sqlite3_bind_null(m_stmt, index));
}

void Statement::bindBlob(int index, QByteArrayView value)
{
    if (!m_error)
        keep(sqlite3_bind_blob64(m_stmt, index, value.data(), sqlite3_uint64(value.size()),
                                 SQLITE_TRANSIENT));
}

bool Statement::step()
{
    if (m_error)
        return false;
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        keep(code);
    return false;
}

std::optional<Error> Statement::run()
{
    while (step()) {
    }
    std::optional<Error> error = m_error;
    reset();
    return error;
}

void Statement::reset()
{
    // A statement that could not be prepared keeps its failure.
    if (!m_stmt)
        return;
    // After a failed step, reset gives the failure's code again; it was kept already.
    sqlite3_reset(m_stmt);
    m_error.reset();
}

QString Statement::columnText(int column) const
{
    const QByteArrayView utf8 = columnUtf8(column);
    return QString::fromUtf8(utf8.data(), utf8.size());
}

qint64 Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QByteArrayView Statement::columnUtf8(int column) const
{
    // The text first, then its length, as SQLite asks.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView Statement::columnBlob(int column) const
{
    // The bytes first, then their length, as SQLite asks.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    if (!bytes)
        return {};
    return QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column));
}

} // namespace sqlite
