// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqlitereader.h"

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace pool {

namespace {
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Far beyond any question pool (a question is a few hundred bytes, a table a few columns),
// yet they keep a crafted database from making SQLite build huge values or statements.
constexpr int kMaxValueBytes = 1 << 20;
constexpr int kMaxColumns = 200;

QString damaged(const QString& detail)
{
    return QStringLiteral("the question database is damaged or not supported (%1)").arg(detail);
}

// Stops SQLite's work once it has taken its share of processor time. Processor time rather
// than the clock, so that a busy machine does not make a large pool fail.
struct Deadline {
    explicit Deadline(int timeoutMs_)
        : timeoutMs(timeoutMs_)
        , start(processorTime())
    {
    }

    static qint64 processorTime()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    static int check(void* self)
    {
        auto* deadline = static_cast<Deadline*>(self);
        deadline->expired = deadline->expired || processorTime() - deadline->start >
                                                     qint64(deadline->timeoutMs) * 1000000;
        return deadline->expired ? 1 : 0;
    }

    int timeoutMs;
    qint64 start;
    bool expired = false;
};

QString failure(sqlite3* db, int code, const Deadline& deadline)
{
    if (deadline.expired)
        return damaged(
            QStringLiteral("reading it took longer than %1 s").arg(deadline.timeoutMs / 1000.0));
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no memory");
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
        return QStringLiteral("the database is damaged or truncated (%1)").arg(detail);
    case SQLITE_TOOBIG:
        return damaged(QStringLiteral("it holds a value longer than %1 bytes").arg(kMaxValueBytes));
    case SQLITE_NOMEM:
        return damaged(QStringLiteral("reading it needs more memory than there is"));
    default:
        return damaged(detail);
    }
}

// SQLite's advice for databases from outside: defensive mode, an untrusted schema (no
// functions with side effects in it), no views or triggers (the program reads real tables
// only), no extensions, no memory mapping, checked cells, temporary data in memory, tight
// limits, and a deadline.
void harden(sqlite3* db, Deadline& deadline)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, kMaxColumns);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 3);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_progress_handler(db, 1000, &Deadline::check, &deadline);
}

int runPragmas(sqlite3* db)
{
    return sqlite3_exec(db,
                        "PRAGMA mmap_size = 0; PRAGMA temp_store = MEMORY; "
                        "PRAGMA cell_size_check = ON;",
                        nullptr, nullptr, nullptr);
}

StmtHandle prepare(sqlite3* db, const QByteArray& sql, int* code)
{
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    return StmtHandle(stmt);
}

QByteArray quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return '"' + escaped.toUtf8() + '"';
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
}

// A table of the database: its name as the database spells it and its kind ("table",
// "view", "virtual", "shadow").
struct StoredTable {
    QString name;
    QString type;
};

// The table of that name, matched without regard to case; nothing when there is none.
// `code` receives the outcome of reading the catalogue.
std::optional<StoredTable> storedTable(sqlite3* db, const QString& wanted, int* code)
{
    StmtHandle stmt = prepare(db,
                              "SELECT name, type FROM pragma_table_list WHERE schema = 'main' "
                              "AND name = ?1 COLLATE NOCASE",
                              code);
    if (*code != SQLITE_OK)
        return std::nullopt;
    const QByteArray name = wanted.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    *code = sqlite3_step(stmt.get());
    if (*code == SQLITE_ROW) {
        *code = SQLITE_OK;
        return StoredTable{columnText(stmt.get(), 0), columnText(stmt.get(), 1)};
    }
    if (*code == SQLITE_DONE)
        *code = SQLITE_OK;
    return std::nullopt;
}

// The names of the table's columns as the database spells them, generated ones included.
std::optional<QStringList> storedColumns(sqlite3* db, const QString& table, int* code)
{
    StmtHandle stmt = prepare(db, "SELECT name FROM pragma_table_xinfo(?1)", code);
    if (*code != SQLITE_OK)
        return std::nullopt;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QStringList columns;
    while ((*code = sqlite3_step(stmt.get())) == SQLITE_ROW)
        columns << columnText(stmt.get(), 0);
    if (*code != SQLITE_DONE)
        return std::nullopt;
    *code = SQLITE_OK;
    return columns;
}

// Appends the table to `out`; gives the reason when it cannot be read.
std::optional<QString> readTable(sqlite3* db, const QString& storedName,
                                 const TableRequest& request, const Deadline& deadline,
                                 std::vector<Table>& out)
{
    int code = SQLITE_OK;
    const std::optional<QStringList> stored = storedColumns(db, storedName, &code);
    if (!stored)
        return failure(db, code, deadline);
    QStringList present;
    QByteArray selected;
    for (const QString& wanted : request.columns) {
        for (const QString& column : *stored) {
            if (column.compare(wanted, Qt::CaseInsensitive) == 0) {
                present.append(wanted);
                selected += (selected.isEmpty() ? "" : ", ") + quoted(column);
                break;
            }
        }
    }
    Table table(request.name, present);
    if (present.isEmpty()) {
        // The schema check names the missing field.
        out.push_back(std::move(table));
        return std::nullopt;
    }

    // rowid order is the order the records were stored in; a table without rowid is read
    // in the order SQLite gives.
    const QByteArray from = " FROM " + quoted(storedName);
    StmtHandle stmt = prepare(db, "SELECT " + selected + from + " ORDER BY rowid", &code);
    if (code != SQLITE_OK)
        stmt = prepare(db, "SELECT " + selected + from, &code);
    if (code != SQLITE_OK)
        return failure(db, code, deadline);

    std::vector<QByteArrayView> values(std::size_t(present.size()));
    while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        for (int i = 0; i < int(values.size()); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
            const int length = sqlite3_column_bytes(stmt.get(), i);
            values[std::size_t(i)] = text ? QByteArrayView(text, length) : QByteArrayView();
        }
        if (!table.appendRow(values))
            return QStringLiteral("table \"%1\" is too large").arg(request.name);
    }
    if (code != SQLITE_DONE)
        return failure(db, code, deadline);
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

ReadResult readSQLiteTables(QByteArray database, const std::vector<TableRequest>& requests,
                            int timeoutMs)
{
    Deadline deadline(timeoutMs);
    withoutWriteAheadLog(database);
    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbHandle db(raw);
    if (code != SQLITE_OK)
        return failure(db.get(), code, deadline);
    harden(db.get(), deadline);
    // SQLite reads the bytes in place and never writes them or frees them.
    code = sqlite3_deserialize(db.get(), "main", reinterpret_cast<unsigned char*>(database.data()),
                               database.size(), database.size(), SQLITE_DESERIALIZE_READONLY);
    if (code == SQLITE_OK)
        code = runPragmas(db.get());
    if (code != SQLITE_OK)
        return failure(db.get(), code, deadline);

    std::vector<Table> tables;
    for (const TableRequest& request : requests) {
        const std::optional<StoredTable> stored = storedTable(db.get(), request.name, &code);
        if (code != SQLITE_OK)
            return failure(db.get(), code, deadline);
        if (!stored)
            continue;
        if (stored->type != u"table")
            return damaged(QStringLiteral("\"%1\" is %2, not a table")
                               .arg(stored->name, kindInWords(stored->type)));
        if (auto reason = readTable(db.get(), stored->name, request, deadline, tables))
            return *reason;
    }
    return tables;
}

std::variant<QByteArray, QString> applySQLiteLogs(const QByteArray& database, const QByteArray& wal,
                                                  const QByteArray& journal, int timeoutMs,
                                                  qint64 maxBytes)
{
    Deadline deadline(timeoutMs);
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

    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbHandle db(raw);
    if (code == SQLITE_OK) {
        harden(db.get(), deadline);
        code = runPragmas(db.get());
    }
    // Reading the size makes SQLite take in the log or roll the journal back.
    sqlite3_int64 size = 0;
    if (code == SQLITE_OK) {
        StmtHandle stmt = prepare(
            db.get(), "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
            &code);
        if (code == SQLITE_OK && (code = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            size = sqlite3_column_int64(stmt.get(), 0);
            code = SQLITE_OK;
        }
    }
    if (code != SQLITE_OK)
        return failure(db.get(), code, deadline);
    // A log may claim a database far larger than itself.
    if (size > maxBytes)
        return damaged(QStringLiteral("its log makes it larger than %1 MiB").arg(maxBytes >> 20));
    sqlite3_int64 serializedSize = 0;
    unsigned char* serialized = sqlite3_serialize(db.get(), "main", &serializedSize, 0);
    if (!serialized)
        return failure(db.get(), sqlite3_errcode(db.get()), deadline);
    QByteArray result(reinterpret_cast<const char*>(serialized), qsizetype(serializedSize));
    sqlite3_free(serialized);
    return result;
}

} // namespace pool
