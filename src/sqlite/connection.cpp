// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection.h"

#include "connectionhandle.h"

#include <QFile>
#include <ctime>

namespace sqlite {

namespace {
qint64 processorTimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int stopAtDeadline(void* handle)
{
    auto* connection = static_cast<ConnectionHandle*>(handle);
    connection->expired = connection->expired || connection->deadline->passed();
    return connection->expired ? 1 : 0;
}

// SQLite's advice for databases from outside: defensive mode, an untrusted schema (no
// functions with side effects in it), no views or triggers (the program reads real tables
// only), no extensions, no memory mapping, checked cells, temporary data in memory, tight
// limits, and a deadline.
void harden(ConnectionHandle& connection)
{
    sqlite3* db = connection.db;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, Connection::kUntrustedMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, Connection::kUntrustedMaxColumns);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 3);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_progress_handler(db, 1000, &stopAtDeadline, &connection);
}

// The settings of an untrusted database that take effect once it is attached. It is read
// through once and then a record at a time: a small page cache serves both.
std::optional<Error> hardenDatabase(ConnectionHandle& connection)
{
    const int code = sqlite3_exec(connection.db,
                                  "PRAGMA mmap_size = 0; PRAGMA temp_store = MEMORY; "
                                  "PRAGMA cell_size_check = ON; PRAGMA cache_size = -256;",
                                  nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return connection.errorOf(code);
    return std::nullopt;
}

// The write-ahead log is a file of its own beside the database, which SQLite in memory
// cannot use; bytes 18 and 19 of the header say whether it is expected.
void withoutWriteAheadLog(QByteArray& database)
{
    if (database.size() >= 20 && database[18] == 2 && database[19] == 2) {
        database[18] = 1;
        database[19] = 1;
    }
}
} // namespace

CpuDeadline::CpuDeadline(int timeoutMs)
    : m_timeoutMs(timeoutMs)
    , m_startNs(processorTimeNs())
{
}

bool CpuDeadline::passed() const
{
    return processorTimeNs() - m_startNs > qint64(m_timeoutMs) * 1000000;
}

Connection::Connection(std::unique_ptr<ConnectionHandle> handle)
    : m_handle(std::move(handle))
{
}

Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;
Connection::~Connection() = default;

Connection::OpenResult Connection::openFile(const QString& path, int flags,
                                            std::optional<CpuDeadline> deadline)
{
    auto handle = std::make_unique<ConnectionHandle>();
    handle->deadline = deadline;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle->db,
                                     flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK)
        return handle->errorOf(code);
    sqlite3_extended_result_codes(handle->db, 1);
    return Connection(std::move(handle));
}

Connection::OpenResult Connection::open(const QString& path)
{
    return openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, std::nullopt);
}

Connection::OpenResult Connection::openWithoutLinks(const QString& path)
{
    return openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                    std::nullopt);
}

Connection::OpenResult Connection::openReadOnly(const QString& path)
{
    return openFile(path, SQLITE_OPEN_READONLY, std::nullopt);
}

Connection::OpenResult Connection::openUntrusted(QByteArray bytes, CpuDeadline deadline)
{
    OpenResult opened = openFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE, deadline);
    auto* connection = std::get_if<Connection>(&opened);
    if (!connection)
        return opened;
    ConnectionHandle& handle = *connection->m_handle;
    harden(handle);
    handle.bytes = std::move(bytes);
    withoutWriteAheadLog(handle.bytes);
    // SQLite reads the bytes in place and never writes them or frees them; the handle keeps
    // them until the connection is closed.
    const int code = sqlite3_deserialize(
        handle.db, "main", reinterpret_cast<unsigned char*>(handle.bytes.data()),
        handle.bytes.size(), handle.bytes.size(), SQLITE_DESERIALIZE_READONLY);
    if (code != SQLITE_OK)
        return handle.errorOf(code);
    if (auto error = hardenDatabase(handle))
        return *error;
    return opened;
}

Connection::OpenResult Connection::openUntrustedFile(const QString& path, int flags,
                                                     CpuDeadline deadline)
{
    OpenResult opened = openFile(path, flags, deadline);
    auto* connection = std::get_if<Connection>(&opened);
    if (!connection)
        return opened;
    harden(*connection->m_handle);
    if (auto error = hardenDatabase(*connection->m_handle))
        return *error;
    return opened;
}

Connection::OpenResult Connection::openUntrustedCopy(const QString& path, CpuDeadline deadline)
{
    return openUntrustedFile(path, SQLITE_OPEN_READWRITE, deadline);
}

Connection::OpenResult Connection::openUntrustedInPlace(const QString& path, CpuDeadline deadline)
{
    // A URI, so that the file can be opened immutable; the path is percent-encoded whole, as
    // its characters must not be read as parts of the URI.
    const QByteArray uri =
        "file:" + QFile::encodeName(path).toPercentEncoding(QByteArrayLiteral("/")) +
        "?mode=ro&immutable=1";
    return openUntrustedFile(QString::fromUtf8(uri), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             deadline);
}

void Connection::setDeadline(CpuDeadline deadline)
{
    m_handle->deadline = deadline;
    m_handle->expired = false;
}

Statement Connection::prepare(QByteArrayView sql)
{
    sqlite3_stmt* stmt = nullptr;
    const int code = sqlite3_prepare_v2(m_handle->db, sql.data(), int(sql.size()), &stmt, nullptr);
    std::optional<Error> error;
    if (code != SQLITE_OK)
        error = m_handle->errorOf(code);
    return Statement(m_handle.get(), stmt, std::move(error));
}

std::optional<Error> Connection::exec(const QByteArray& sql)
{
    const int code = sqlite3_exec(m_handle->db, sql.constData(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return m_handle->errorOf(code);
    return std::nullopt;
}

void Connection::setBusyTimeout(int ms)
{
    sqlite3_busy_timeout(m_handle->db, ms);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_handle->db);
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(m_handle->db) == 0;
}

std::variant<QByteArray, Error> Connection::serialize()
{
    sqlite3_int64 size = 0;
    unsigned char* serialized = sqlite3_serialize(m_handle->db, "main", &size, 0);
    if (!serialized)
        return m_handle->errorOf(sqlite3_errcode(m_handle->db));
    QByteArray result(reinterpret_cast<const char*>(serialized), qsizetype(size));
    sqlite3_free(serialized);
    return result;
}

} // namespace sqlite
