// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqlitereader.h"

#include "sqlite/connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <mutex>
#include <optional>

namespace pool {

namespace {
using sqlite::Connection;
using sqlite::Error;
using sqlite::Statement;

QString damaged(const QString& detail)
{
    return QStringLiteral("the question database is damaged or not supported (%1)").arg(detail);
}

QString failure(const Error& error, int timeoutMs)
{
    if (error.timedOut)
        return damaged(QStringLiteral("reading it took longer than %1 s").arg(timeoutMs / 1000.0));
    switch (error.kind) {
    case Error::Kind::Corrupt:
    case Error::Kind::NotADatabase:
    case Error::Kind::IoError:
    case Error::Kind::Format:
    case Error::Kind::Range:
        return QStringLiteral("the database is damaged or truncated (%1)").arg(error.message);
    case Error::Kind::TooBig:
        return damaged(QStringLiteral("it holds a value longer than %1 bytes")
                           .arg(Connection::kUntrustedMaxValueBytes));
    case Error::Kind::NoMemory:
        return damaged(QStringLiteral("reading it needs more memory than there is"));
    default:
        return damaged(error.message);
    }
}

QByteArray quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return '"' + escaped.toUtf8() + '"';
}

// A table of the database: its name as the database spells it and its kind ("table",
// "view", "virtual", "shadow").
struct StoredTable {
    QString name;
    QString type;
};

// The table of that name, matched without regard to case; nothing when there is none.
std::variant<std::optional<StoredTable>, Error> storedTable(Connection& db, const QString& wanted)
{
    Statement stmt = db.prepare("SELECT name, type FROM pragma_table_list WHERE schema = 'main' "
                                "AND name = ?1 COLLATE NOCASE");
    stmt.bindText(1, wanted);
    if (stmt.step())
        return StoredTable{stmt.columnText(0), stmt.columnText(1)};
    if (stmt.error())
        return *stmt.error();
    return std::nullopt;
}

// The names of the table's columns as the database spells them, generated ones included.
std::variant<QStringList, Error> storedColumns(Connection& db, const QString& table)
{
    Statement stmt = db.prepare("SELECT name FROM pragma_table_xinfo(?1)");
    stmt.bindText(1, table);
    QStringList columns;
    while (stmt.step())
        columns << stmt.columnText(0);
    if (stmt.error())
        return *stmt.error();
    return columns;
}

// The connection that the deferred columns of a database's tables are read through, kept
// open as long as one of its tables is there.
struct SharedConnection {
    SharedConnection(Connection connection, int timeout)
        : db(std::move(connection))
        , timeoutMs(timeout)
    {
    }
    std::mutex mutex;
    Connection db;
    int timeoutMs;
};

// One record's deferred columns by its rowid, with a statement prepared once.
class DeferredSQLiteColumns : public DeferredColumns {
public:
    DeferredSQLiteColumns(std::shared_ptr<SharedConnection> shared, QByteArray select,
                          int columnCount)
        : m_shared(std::move(shared))
        , m_select(std::move(select))
        , m_columnCount(columnCount)
    {
    }
    ~DeferredSQLiteColumns() override
    {
        const std::lock_guard lock(m_shared->mutex);
        m_statement.reset();
    }

    // The rowid of each row in turn, as the table is read.
    void appendRowid(qint64 rowid) { m_rowids.push_back(rowid); }

    std::optional<std::vector<QByteArray>> read(qsizetype row) override
    {
        if (row < 0 || row >= qsizetype(m_rowids.size()))
            return std::nullopt;
        const std::lock_guard lock(m_shared->mutex);
        // Each read may take the time that opening took; a file that broke since fails.
        m_shared->db.setDeadline(sqlite::CpuDeadline(m_shared->timeoutMs));
        if (!m_statement)
            m_statement = m_shared->db.prepare(m_select);
        Statement& stmt = *m_statement;
        stmt.reset();
        stmt.bindInt(1, m_rowids[std::size_t(row)]);
        if (!stmt.step())
            return std::nullopt;
        std::vector<QByteArray> values;
        values.reserve(std::size_t(m_columnCount));
        for (int i = 0; i < m_columnCount; ++i)
            values.push_back(stmt.columnUtf8(i).toByteArray());
        stmt.reset();
        return values;
    }

private:
    std::shared_ptr<SharedConnection> m_shared;
    QByteArray m_select;
    int m_columnCount;
    std::vector<qint64> m_rowids;
    std::optional<Statement> m_statement;
};

// Appends the table to `out`; gives the reason when it cannot be read.
std::optional<QString> readTable(const std::shared_ptr<SharedConnection>& shared,
                                 const QString& storedName, const TableRequest& request,
                                 std::vector<Table>& out)
{
    Connection& db = shared->db;
    const int timeoutMs = shared->timeoutMs;
    const std::variant<QStringList, Error> stored = storedColumns(db, storedName);
    if (const auto* error = std::get_if<Error>(&stored))
        return failure(*error, timeoutMs);
    QStringList present;
    QByteArray kept;
    QByteArray deferred;
    QList<int> deferredColumns;
    for (const QString& wanted : request.columns) {
        for (const QString& column : std::get<QStringList>(stored)) {
            if (column.compare(wanted, Qt::CaseInsensitive) == 0) {
                const bool keep = request.keptColumns.isEmpty() ||
                                  request.keptColumns.contains(wanted, Qt::CaseInsensitive);
                QByteArray& list = keep ? kept : deferred;
                list += (list.isEmpty() ? "" : ", ") + quoted(column);
                if (!keep)
                    deferredColumns.append(int(present.size()));
                present.append(wanted);
                break;
            }
        }
    }
    if (present.isEmpty()) {
        // The schema check names the missing field.
        out.emplace_back(request.name, present);
        return std::nullopt;
    }

    // rowid order is the order the records were stored in. A table without rowid is read
    // whole, in the order SQLite gives. The lengths of the deferred values are asked for
    // so that SQLite checks them against its limits now, as a whole read would: a file
    // with a value too long is refused when it is opened, not when the value is shown.
    const QByteArray from = " FROM " + quoted(storedName);
    QByteArray lengths;
    for (const QByteArray& column : deferred.split(','))
        lengths += ", length(CAST(" + column.trimmed() + " AS BLOB))";
    Statement stmt =
        db.prepare("SELECT rowid" + (kept.isEmpty() ? "" : ", " + kept) +
                   (deferred.isEmpty() ? QByteArray() : lengths) + from + " ORDER BY rowid");
    const bool withRowids = !stmt.error();
    if (!withRowids) {
        // Read whole: the columns in the table's order.
        deferredColumns.clear();
        QByteArray all;
        for (const QString& column : present)
            all += (all.isEmpty() ? "" : ", ") + quoted(column);
        stmt = db.prepare("SELECT " + all + from);
    }
    if (stmt.error())
        return failure(*stmt.error(), timeoutMs);

    std::unique_ptr<DeferredSQLiteColumns> reader;
    DeferredSQLiteColumns* rowids = nullptr;
    if (!deferredColumns.isEmpty()) {
        reader = std::make_unique<DeferredSQLiteColumns>(
            shared, "SELECT " + deferred + from + " WHERE rowid = ?1", int(deferredColumns.size()));
        rowids = reader.get();
    }
    Table table(request.name, present, deferredColumns, std::move(reader));
    const int first = withRowids ? 1 : 0;
    std::vector<QByteArrayView> values(std::size_t(present.size() - deferredColumns.size()));
    while (stmt.step()) {
        if (rowids)
            rowids->appendRowid(stmt.columnInt(0));
        for (int i = 0; i < int(values.size()); ++i)
            values[std::size_t(i)] = stmt.columnUtf8(first + i);
        if (!table.appendRow(values))
            return QStringLiteral("table \"%1\" is too large").arg(request.name);
    }
    if (stmt.error())
        return failure(*stmt.error(), timeoutMs);
    out.push_back(std::move(table));
    return std::nullopt;
}

QString kindInWords(const QString& type)
{
    if (type == u"view")
        return QStringLiteral("a view");
    if (type == u"virtual")
        return QStringLiteral("a virtual table");
    return QStringLiteral("an internal table");
}
} // namespace

namespace {
ReadResult readOpenedTables(Connection::OpenResult opened,
                            const std::vector<TableRequest>& requests, int timeoutMs)
{
    if (const auto* error = std::get_if<Error>(&opened))
        return failure(*error, timeoutMs);
    auto shared =
        std::make_shared<SharedConnection>(std::get<Connection>(std::move(opened)), timeoutMs);
    Connection& db = shared->db;

    std::vector<Table> tables;
    for (const TableRequest& request : requests) {
        const auto found = storedTable(db, request.name);
        if (const auto* error = std::get_if<Error>(&found))
            return failure(*error, timeoutMs);
        const std::optional<StoredTable>& stored = std::get<std::optional<StoredTable>>(found);
        if (!stored)
            continue;
        if (stored->type != u"table")
            return damaged(QStringLiteral("\"%1\" is %2, not a table")
                               .arg(stored->name, kindInWords(stored->type)));
        if (auto reason = readTable(shared, stored->name, request, tables))
            return *reason;
    }
    return tables;
}
} // namespace

ReadResult readSQLiteTables(QByteArray database, const std::vector<TableRequest>& requests,
                            int timeoutMs)
{
    return readOpenedTables(
        Connection::openUntrusted(std::move(database), sqlite::CpuDeadline(timeoutMs)), requests,
        timeoutMs);
}

ReadResult readSQLiteFile(const QString& path, const std::vector<TableRequest>& requests,
                          int timeoutMs)
{
    return readOpenedTables(Connection::openUntrustedInPlace(path, sqlite::CpuDeadline(timeoutMs)),
                            requests, timeoutMs);
}

std::variant<QByteArray, QString> applySQLiteLogs(const QByteArray& database, const QByteArray& wal,
                                                  const QByteArray& journal, int timeoutMs,
                                                  qint64 maxBytes)
{
    const sqlite::CpuDeadline deadline(timeoutMs);
    const QTemporaryDir work;
    if (!work.isValid())
        return QStringLiteral("no private copy can be made to read its log (%1)")
            .arg(work.errorString());
    const QString path = work.filePath(QStringLiteral("copy.db"));
    for (const auto& [suffix, bytes] :
         {std::pair{QString(), &database}, std::pair{QStringLiteral("-wal"), &wal},
          std::pair{QStringLiteral("-journal"), &journal}}) {
        if (bytes->isEmpty())
            continue;
        QFile copy(path + suffix);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(*bytes) != bytes->size() ||
            !copy.flush())
            return QStringLiteral("no private copy can be made to read its log (%1)")
                .arg(copy.errorString());
    }

    Connection::OpenResult opened = Connection::openUntrustedCopy(path, deadline);
    if (const auto* error = std::get_if<Error>(&opened))
        return failure(*error, timeoutMs);
    Connection& db = std::get<Connection>(opened);
    // Reading the size makes SQLite take in the log or roll the journal back.
    qint64 size = 0;
    {
        Statement stmt =
            db.prepare("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
        if (stmt.step())
            size = stmt.columnInt(0);
        if (stmt.error())
            return failure(*stmt.error(), timeoutMs);
    }
    // A log may claim a database far larger than itself.
    if (size > maxBytes)
        return damaged(QStringLiteral("its log makes it larger than %1 MiB").arg(maxBytes >> 20));
    std::variant<QByteArray, Error> serialized = db.serialize();
    if (const auto* error = std::get_if<Error>(&serialized))
        return failure(*error, timeoutMs);
    return std::get<QByteArray>(std::move(serialized));
}

} // namespace pool
