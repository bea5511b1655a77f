// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/database.h"
#include "pool/datafolder.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using pool::Database;
using pool::StoreError;

namespace {
QString openError(const QString& path)
{
    return fixtures::openError(path).message();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void readsValuesThroughTheirText()
    {
        const QString path = m_dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path,
                                  {{"T1A01", "Q one", "a", "b", "c", "d", 3},
                                   {"T1A02", QVariant(), "§97.1 Ω", "", "c", "d", 2.5},
                                   {"T1A03", "Q three", "a", "b", "c", "d", "04"}},
                                  {{"T1A01", "See FCC rule §97.1."}});
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        const pool::Table& table = db->pool();
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.columns(), pool::schema::poolFields);
        const int answer = table.columnIndex(u"answer");
        QCOMPARE(table.value(0, answer), QStringLiteral("3"));
        QCOMPARE(table.value(1, answer), QStringLiteral("2.5"));
        QCOMPARE(table.value(2, answer), QStringLiteral("04"));
        QCOMPARE(table.value(1, table.columnIndex(u"Question")), QString()); // NULL
        QCOMPARE(table.value(1, table.columnIndex(u"A")), QStringLiteral("§97.1 Ω"));
        QCOMPARE(db->hints().value(0, 1), QStringLiteral("See FCC rule §97.1."));
        QVERIFY(!db->figures());
    }

    void keepsRowidOrderAndCaseOfNames()
    {
        // Names differ in case from the schema, extra columns are ignored, and an index on
        // the number must not change the record order.
        const QString path = m_dir.filePath("Vask2.mdb");
        QFile::remove(path);
        fixtures::execSql(path,
                          "CREATE TABLE POOL (id INTEGER PRIMARY KEY, gnumber, QUESTION, "
                          "a, b, c, d, ANSWER, extra);"
                          "CREATE INDEX byNumber ON POOL (gnumber);"
                          "CREATE TABLE hints (gn, HINTS);"
                          "INSERT INTO POOL VALUES (5, 'Z9A01', 'q', 'a', 'b', 'c', 'd', 1, 'x');"
                          "INSERT INTO POOL VALUES (9, 'A1A01', 'q', 'a', 'b', 'c', 'd', 2, 'y');"
                          "INSERT INTO POOL VALUES (7, 'M5A01', 'q', 'a', 'b', 'c', 'd', 3, 'z');");
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        QStringList order;
        for (qsizetype row = 0; row < db->pool().rowCount(); ++row)
            order << db->pool().value(row, 0);
        QCOMPARE(order, QStringList({"Z9A01", "M5A01", "A1A01"}));
        QCOMPARE(db->hints().rowCount(), 0);
    }

    void figuresTableIsOptional()
    {
        const QString path = m_dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path, {fixtures::poolRow("T6A02", 1)}, {},
                                  {{"T6A02", "T6-1.png", "corner"}});
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        QVERIFY(db->figures());
        QCOMPARE(db->figures()->value(0, 1), QStringLiteral("T6-1.png"));
    }

    void readsPoolPeriods_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addRow("whole") << "'T', '2026-2030 Technician Class Question Pool', "
                                  "'2026-07-01', '2030-06-30'"
                               << "T"
                               << "2026-2030 Technician Class Question Pool" << QDate(2026, 7, 1)
                               << QDate(2030, 6, 30);
        QTest::addRow("unknown period") << "'e', ' Extra ', '', NULL"
                                        << "E"
                                        << "Extra" << QDate() << QDate();
        QTest::addRow("garbled date") << "'G', 'General', '2023-13-01', 'soon'"
                                      << "G"
                                      << "General" << QDate() << QDate();
        QTest::addRow("no element") << "'', 'Nothing', '2023-07-01', '2027-06-30'"
                                    << ""
                                    << "" << QDate() << QDate();
    }
    void readsPoolPeriods()
    {
        QFETCH(QString, row);
        QFETCH(QString, element);
        QFETCH(QString, title);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QString path = m_dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path, {fixtures::poolRow("T1A01", 1)});
        fixtures::execSql(path, "CREATE TABLE Pools (element, title, validFrom, validTo);"
                                "INSERT INTO Pools VALUES (" +
                                    row + ");");
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        if (element.isEmpty()) {
            QVERIFY(db->pools().empty());
            return;
        }
        QCOMPARE(db->pools().size(), std::size_t(1));
        const pool::PoolPeriod* period = db->poolOf(element.at(0));
        QVERIFY(period);
        QCOMPARE(period->title, title);
        QCOMPARE(period->validFrom, from);
        QCOMPARE(period->validTo, to);
        QVERIFY(!db->poolOf(u'N'));
    }

    void poolPeriodTellsEndAndBeginning_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("notBegun");
        QTest::addRow("before") << QDate(2026, 6, 30) << false << true;
        QTest::addRow("first day") << QDate(2026, 7, 1) << false << false;
        QTest::addRow("last day") << QDate(2030, 6, 30) << false << false;
        QTest::addRow("after") << QDate(2030, 7, 1) << true << false;
    }
    void poolPeriodTellsEndAndBeginning()
    {
        QFETCH(QDate, today);
        QFETCH(bool, ended);
        QFETCH(bool, notBegun);
        const pool::PoolPeriod period{u'T', "Technician", QDate(2026, 7, 1), QDate(2030, 6, 30)};
        QCOMPARE(period.hasEnded(today), ended);
        QCOMPARE(period.hasNotBegun(today), notBegun);
        QCOMPARE(period.years(), QStringLiteral("2026-2030"));
        const pool::PoolPeriod unknown{u'T', "Technician", {}, {}};
        QVERIFY(!unknown.hasEnded(today) && !unknown.hasNotBegun(today));
        QVERIFY(unknown.years().isEmpty());
    }

    void userDataFolderFollowsXdgDataHome()
    {
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        const QString folder = pool::userDataFolder();
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
        QCOMPARE(folder, m_dir.filePath("vorpella"));
    }

    void findsFirstMatchIgnoringCase()
    {
        const QString path = m_dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path,
                                  {fixtures::poolRow("T1A01", 1), fixtures::poolRow("T1A02", 2),
                                   fixtures::poolRow("t1a01", 3), fixtures::poolRow("O'Brien", 4),
                                   fixtures::poolRow("ÄB", 1)});
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        const pool::Table& table = db->pool();
        QCOMPARE(table.findFirst(0, "T1A01"), 0);
        QCOMPARE(table.findFirst(0, "t1a01"), 0);
        QCOMPARE(table.findFirst(0, "T1A02"), 1);
        QCOMPARE(table.findFirst(0, "O'Brien"), 3);
        QCOMPARE(table.findFirst(0, "o'brien"), 3);
        QCOMPARE(table.findFirst(0, "äb"), 4);
        QCOMPARE(table.findFirst(0, ""), -1);
        QCOMPARE(table.findFirst(0, "T1A0"), -1);
        QCOMPARE(table.findFirst(0, " T1A01"), -1);
        // The same answers without the index.
        QCOMPARE(table.findFirst(table.columnIndex(u"Question"), "question of t1a02"), 1);
    }

    void reportsBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::addRow("missing") << QByteArray() << "does not exist";
        QTest::addRow("text file") << QByteArray("GNumber,Question\n") << "neither an SQLite";
        QTest::addRow("empty file") << QByteArray("\0", 0) << "neither an SQLite";
        QTest::addRow("accdb") << QByteArray("\x00\x01\x00\x00"
                                             "Standard ACE DB"
                                             "\x00 padding",
                                             28)
                               << "Access 2007";
        QTest::addRow("sqlite header only")
            << QByteArray("SQLite format 3\x00", 16) + QByteArray(84, '\x7f') << "damaged";
    }
    void reportsBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath("Vask2.mdb");
        QFile::remove(path);
        if (!content.isNull() || QTest::currentDataTag() == QStringLiteral("empty file"))
            writeFile(path, content);
        const QString message = openError(path);
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void reportsTruncatedAndCorruptDatabases()
    {
        const QString good = m_dir.filePath("good.mdb");
        std::vector<fixtures::PoolRow> rows;
        for (int i = 0; i < 400; ++i)
            rows.push_back(fixtures::poolRow(QStringLiteral("T%1").arg(i, 4, 10, QChar('0')), 1));
        fixtures::writeSqlitePool(good, rows);
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 8192);

        const QString truncated = m_dir.filePath("truncated.mdb");
        writeFile(truncated, bytes.left(bytes.size() / 2));
        QVERIFY2(openError(truncated).contains("damaged"), qPrintable(openError(truncated)));

        // Overwrite every page after the catalogue with noise.
        QByteArray corrupt = bytes;
        for (qsizetype i = 4096; i < corrupt.size(); ++i)
            corrupt[i] = char((i * 7919) & 0xff);
        const QString corruptPath = m_dir.filePath("corrupt.mdb");
        writeFile(corruptPath, corrupt);
        QVERIFY2(openError(corruptPath).contains("damaged"), qPrintable(openError(corruptPath)));
    }

    void reportsMissingTablesAndFields_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        QTest::addRow("no pool") << "CREATE TABLE Hints (GN, hints);"
                                 << "no table \"pool\"";
        QTest::addRow("no Hints") << "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);"
                                  << "no table \"Hints\"";
        QTest::addRow("no answer")
            << "CREATE TABLE pool (GNumber, Question, A, B, C, D); CREATE TABLE Hints (GN, hints);"
            << "table \"pool\" has no field \"answer\"";
        QTest::addRow("no hints field")
            << "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);"
               "CREATE TABLE Hints (GN, text);"
            << "table \"Hints\" has no field \"hints\"";
        QTest::addRow("bad Figures")
            << "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);"
               "CREATE TABLE Hints (GN, hints); CREATE TABLE Figures (GNumber, file);"
            << "table \"Figures\" has no field \"handling\"";
        QTest::addRow("empty database") << ""
                                        << "no table \"pool\"";
    }
    void reportsMissingTablesAndFields()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath("Vask2.mdb");
        QFile::remove(path);
        fixtures::execSql(path, sql.isEmpty() ? "PRAGMA user_version = 1;" : sql);
        const QString message = openError(path);
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.contains(path), qPrintable(message));
    }

    void opensReadOnlyAndShared()
    {
        const QString path = m_dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path, {fixtures::poolRow("T1A01", 1)});
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        QCOMPARE(db->pool().rowCount(), 1);
        // Another program writing meanwhile does not disturb what was read.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        fixtures::execSql(path, "DELETE FROM pool;");
        QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
