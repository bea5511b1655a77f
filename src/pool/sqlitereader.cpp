// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqlitereader.h"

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

QString failure(sqlite3* db, int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_FORMAT:
        return QStringLiteral("the database is damaged or truncated (%1)")
            .arg(QString::fromUtf8(sqlite3_errmsg(db)));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program holds it locked");
    default:
        return QStringLiteral("it cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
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

// The name of the table as the database spells it, matched without regard to case;
// empty when there is none. `code` receives the outcome of reading the catalogue.
QString storedTableName(sqlite3* db, const QString& wanted, int* code)
{
    StmtHandle stmt =
        prepare(db,
                "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                "COLLATE NOCASE",
                code);
    if (*code != SQLITE_OK)
        return {};
    const QByteArray name = wanted.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    *code = sqlite3_step(stmt.get());
    if (*code == SQLITE_ROW) {
        *code = SQLITE_OK;
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    }
    if (*code == SQLITE_DONE)
        *code = SQLITE_OK;
    return {};
}

// Appends the table to `out`; gives the reason when it cannot be read.
std::optional<QString> readTable(sqlite3* db, const QString& storedName,
                                 const TableRequest& request, std::vector<Table>& out)
{
    int code = SQLITE_OK;
    // rowid order is the order the records were stored in; a table without rowid is read
    // in the order SQLite gives.
    StmtHandle stmt = prepare(db, "SELECT * FROM " + quoted(storedName) + " ORDER BY rowid", &code);
    if (code != SQLITE_OK)
        stmt = prepare(db, "SELECT * FROM " + quoted(storedName), &code);
    if (code != SQLITE_OK)
        return failure(db, code);

    const int sourceCount = sqlite3_column_count(stmt.get());
    QStringList present;
    std::vector<int> sourceColumn;
    for (const QString& wanted : request.columns) {
        for (int i = 0; i < sourceCount; ++i) {
            if (QString::fromUtf8(sqlite3_column_name(stmt.get(), i))
                    .compare(wanted, Qt::CaseInsensitive) == 0) {
                present.append(wanted);
                sourceColumn.push_back(i);
                break;
            }
        }
    }

    Table table(request.name, present);
    std::vector<QByteArrayView> values(sourceColumn.size());
    while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        for (std::size_t i = 0; i < sourceColumn.size(); ++i) {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), sourceColumn[i]));
            const int length = sqlite3_column_bytes(stmt.get(), sourceColumn[i]);
            values[i] = text ? QByteArrayView(text, length) : QByteArrayView();
        }
        if (!table.appendRow(values))
            return QStringLiteral("table \"%1\" is too large").arg(request.name);
    }
    if (code != SQLITE_DONE)
        return failure(db, code);
    out.push_back(std::move(table));
    return std::nullopt;
}
} // namespace

ReadResult readSQLiteTables(const QString& path, const std::vector<TableRequest>& requests)
{
    sqlite3* raw = nullptr;
    const int openCode = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    DbHandle db(raw);
    if (openCode != SQLITE_OK)
        return failure(db.get(), openCode);

    std::vector<Table> tables;
    for (const TableRequest& request : requests) {
        int code = SQLITE_OK;
        const QString storedName = storedTableName(db.get(), request.name, &code);
        if (code != SQLITE_OK)
            return failure(db.get(), code);
        if (storedName.isEmpty())
            continue;
        if (auto reason = readTable(db.get(), storedName, request, tables))
            return *reason;
    }
    return tables;
}

} // namespace pool
