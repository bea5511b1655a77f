// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <QTest>
#include <sqlite3.h>

namespace fixtures {

PoolRow poolRow(const QString& number, int answer)
{
    auto answerText = [&](int k) { return QStringLiteral("%1 answer %2").arg(number).arg(k); };
    return {number,        QStringLiteral("Question of %1").arg(number),
            answerText(1), answerText(2),
            answerText(3), answerText(4),
            answer};
}

namespace {
void check(sqlite3* db, int code, const char* what)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(what, sqlite3_errmsg(db))));
}

void bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(stmt, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(stmt, index, value.toDouble());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

void insertRows(sqlite3* db, const char* sql, const std::vector<QVariantList>& rows)
{
    sqlite3_stmt* stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), sql);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            bind(stmt, i + 1, row.at(i));
        check(db, sqlite3_step(stmt), sql);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}
} // namespace

void execSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK)
        QFAIL(qPrintable(QStringLiteral("SQL failed: %1").arg(message)));
}

void writeSqlitePool(const QString& path, const std::vector<PoolRow>& pool,
                     const std::vector<HintRow>& hints, const std::vector<FigureRow>& figures)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    check(db,
          sqlite3_exec(db,
                       "BEGIN;"
                       "CREATE TABLE pool (GNumber TEXT, Question TEXT, A TEXT, B TEXT, "
                       "C TEXT, D TEXT, answer);"
                       "CREATE TABLE Hints (GN TEXT, hints TEXT);",
                       nullptr, nullptr, nullptr),
          "create tables");
    std::vector<QVariantList> rows;
    for (const PoolRow& r : pool)
        rows.push_back({r.number, r.question, r.a, r.b, r.c, r.d, r.answer});
    insertRows(db, "INSERT INTO pool VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", rows);
    rows.clear();
    for (const HintRow& h : hints)
        rows.push_back({h.number, h.hint});
    insertRows(db, "INSERT INTO Hints VALUES (?1, ?2)", rows);
    if (!figures.empty()) {
        check(db,
              sqlite3_exec(db, "CREATE TABLE Figures (GNumber TEXT, file TEXT, handling TEXT);",
                           nullptr, nullptr, nullptr),
              "create Figures");
        rows.clear();
        for (const FigureRow& f : figures)
            rows.push_back({f.number, f.file, f.handling});
        insertRows(db, "INSERT INTO Figures VALUES (?1, ?2, ?3)", rows);
    }
    check(db, sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), "commit");
    sqlite3_close(db);
}

namespace {
pool::Database::OpenResult open(const QString& path)
{
    pool::OpenOptions options;
    options.jetReaderPath = jetReaderPath();
    return pool::Database::open(path, options);
}
} // namespace

std::shared_ptr<const pool::Database> openDatabase(const QString& path)
{
    pool::Database::OpenResult result = open(path);
    if (auto* error = std::get_if<pool::StoreError>(&result)) {
        qWarning() << error->message();
        return nullptr;
    }
    return std::get<std::shared_ptr<const pool::Database>>(result);
}

pool::StoreError openError(const QString& path)
{
    pool::Database::OpenResult result = open(path);
    if (auto* error = std::get_if<pool::StoreError>(&result))
        return *error;
    return {};
}

QString jetReaderPath()
{
    return QStringLiteral(VORPELLA_BINARY_DIR "/vorpella-jet-dump");
}

} // namespace fixtures
