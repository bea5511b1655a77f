// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "pool/explanation.h"
#include "sqlite/connection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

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
void check(const std::optional<sqlite::Error>& error, const char* what)
{
    if (error)
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), error->message)));
}

void bind(sqlite::Statement& stmt, int index, const QVariant& value)
{
    if (value.isNull()) {
        stmt.bindNull(index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        stmt.bindInt(index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        stmt.bindDouble(index, value.toDouble());
    } else {
        stmt.bindText(index, value.toString());
    }
}

void insertRows(sqlite::Connection& db, const char* sql, const std::vector<QVariantList>& rows)
{
    sqlite::Statement stmt = db.prepare(sql);
    check(stmt.error(), sql);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            bind(stmt, i + 1, row.at(i));
        check(stmt.run(), sql);
    }
}

// The file for writing, made when missing; fails the running test when it cannot be opened.
std::optional<sqlite::Connection> openForWriting(const QString& path)
{
    sqlite::Connection::OpenResult opened = sqlite::Connection::open(path);
    if (const auto* error = std::get_if<sqlite::Error>(&opened)) {
        check(*error, qPrintable(path));
        return std::nullopt;
    }
    return std::get<sqlite::Connection>(std::move(opened));
}
} // namespace

void execSql(const QString& path, const QString& sql)
{
    std::optional<sqlite::Connection> db = openForWriting(path);
    if (!db)
        return;
    if (const std::optional<sqlite::Error> error = db->exec(sql.toUtf8()))
        QFAIL(qPrintable(QStringLiteral("SQL failed: %1").arg(error->message)));
}

void writeSqlitePool(const QString& path, const std::vector<PoolRow>& pool,
                     const std::vector<HintRow>& hints, const std::vector<FigureRow>& figures)
{
    QFile::remove(path);
    std::optional<sqlite::Connection> db = openForWriting(path);
    if (!db)
        return;
    check(db->exec("BEGIN;"
                   "CREATE TABLE pool (GNumber TEXT, Question TEXT, A TEXT, B TEXT, "
                   "C TEXT, D TEXT, answer);"
                   "CREATE TABLE Hints (GN TEXT, hints TEXT);"),
          "create tables");
    std::vector<QVariantList> rows;
    for (const PoolRow& r : pool)
        rows.push_back({r.number, r.question, r.a, r.b, r.c, r.d, r.answer});
    insertRows(*db, "INSERT INTO pool VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", rows);
    rows.clear();
    for (const HintRow& h : hints)
        rows.push_back({h.number, h.hint});
    insertRows(*db, "INSERT INTO Hints VALUES (?1, ?2)", rows);
    if (!figures.empty()) {
        check(db->exec("CREATE TABLE Figures (GNumber TEXT, file TEXT, handling TEXT);"),
              "create Figures");
        rows.clear();
        for (const FigureRow& f : figures)
            rows.push_back({f.number, f.file, f.handling});
        insertRows(*db, "INSERT INTO Figures VALUES (?1, ?2, ?3)", rows);
    }
    check(db->exec("COMMIT;"), "commit");
}

void addExplanations(const QString& path, const std::vector<ExplanationRow>& rows)
{
    std::optional<sqlite::Connection> db = openForWriting(path);
    if (!db)
        return;
    check(db->exec("CREATE TABLE Explanations (GNumber TEXT, explanation TEXT, fingerprint TEXT)"),
          "create Explanations");
    std::vector<QVariantList> values;
    for (const ExplanationRow& row : rows) {
        QString fingerprint = row.fingerprint;
        if (fingerprint.isEmpty()) {
            sqlite::Statement question =
                db->prepare("SELECT Question, CASE answer WHEN 1 THEN A WHEN 2 THEN B WHEN 3 "
                            "THEN C ELSE D END FROM pool WHERE GNumber = ?1");
            question.bindText(1, row.number);
            if (question.step())
                fingerprint =
                    pool::explanationFingerprint(question.columnText(0), question.columnText(1));
        }
        values.push_back({row.number, row.text, fingerprint});
    }
    insertRows(*db, "INSERT INTO Explanations VALUES (?1, ?2, ?3)", values);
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

bool inContinuousIntegration()
{
    return qgetenv("CI") == "true";
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList tableRows(const pool::Table* table)
{
    QStringList rows;
    if (!table)
        return rows;
    for (qsizetype row = 0; row < table->rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < table->columns().size(); ++column)
            values << table->value(row, column);
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace fixtures
