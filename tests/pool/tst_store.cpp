// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/database.h"
#include "pool/datafolder.h"
#include "support/fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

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

// Every file of a folder with a hash of its content, to show that reading changed nothing.
QStringList folderState(const QString& folder)
{
    QStringList state;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        QByteArray hash = "unreadable";
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        state << name + u' ' + QString::fromLatin1(hash);
    }
    return state;
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        QFAIL(qPrintable(message));
    }
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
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

    // Reading must return at once, with the reason, whatever stands at the database's name.
    void refusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addRow("named pipe") << "pipe"
                                    << "it is not a regular file but a named pipe";
        QTest::addRow("folder") << "folder"
                                << "it is not a regular file but a folder";
        QTest::addRow("device") << "device"
                                << "it is not a regular file but a device";
        QTest::addRow("link loop") << "loop"
                                   << "its symbolic links lead round in a circle";
    }
    void refusesWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("Vask2.mdb");
        const QByteArray name = QFile::encodeName(path);
        if (kind == u"pipe")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == u"device")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            QVERIFY(QFile::link("Vask2.mdb", path));
        const StoreError error = fixtures::openError(path);
        QCOMPARE(error.path, path);
        QCOMPARE(error.reason, reason);
    }

    // The database comes from outside: its schema must not make reading it work without end.
    void readsOnlyRealTables_data()
    {
        const QString pool = "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);";
        const QString hints = "CREATE TABLE Hints (GN, hints);";
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        QTest::addRow("pool a recursive view without end")
            << "CREATE VIEW pool (GNumber, Question, A, B, C, D, answer) AS WITH RECURSIVE "
               "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, i, i, i, i, i, i "
               "FROM n;" +
                   hints
            << "the question database is damaged or not supported (\"pool\" is a view, not a "
               "table)";
        QTest::addRow("Hints a view") << pool + "CREATE VIEW hints (GN, hints) AS SELECT 1, 2;"
                                      << "(\"hints\" is a view, not a table)";
        QTest::addRow("Figures a view")
            << pool + hints + "CREATE VIEW Figures (GNumber, file, handling) AS SELECT 1, 2, 3;"
            << "(\"Figures\" is a view, not a table)";
        QTest::addRow("pool a virtual table")
            << "CREATE VIRTUAL TABLE pool USING fts5(GNumber, Question, A, B, C, D, answer);" +
                   hints
            << "(\"pool\" is a virtual table, not a table)";
    }
    void readsOnlyRealTables()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath("Vask2.mdb");
        QFile::remove(path);
        fixtures::execSql(path, sql);
        const QString message = openError(path);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void limitsTheWork_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("reason");
        const QString tables = "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);"
                               "CREATE TABLE Hints (GN, hints);";
        QTest::addRow("a value of 2 MB")
            << tables + "INSERT INTO pool VALUES ('T1A01', zeroblob(2000000), 1, 2, 3, 4, 1);"
            << 10000 << "(it holds a value longer than 1048576 bytes)";
        QTest::addRow("past the deadline")
            << tables + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 50000) INSERT INTO pool SELECT i, i, i, i, i, i, 1 FROM n;"
            << 1 << "(reading it took longer than 0.001 s)";
    }
    void limitsTheWork()
    {
        QFETCH(QString, sql);
        QFETCH(int, timeoutMs);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath("Vask2.mdb");
        QFile::remove(path);
        fixtures::execSql(path, sql);
        pool::OpenOptions options;
        options.sqliteTimeoutMs = timeoutMs;
        const auto opened = Database::open(path, options);
        QVERIFY(std::holds_alternative<StoreError>(opened));
        const QString message = std::get<StoreError>(opened).message();
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // A database copied while its writer was still at work: the changes in its write-ahead
    // log count, and a transaction left half done beside its rollback journal does not.
    // Reading writes nothing beside the file.
    void settlesLogsWithoutLeavingTraces_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::addColumn<int>("records"); // all of them with the question "Q"
        QTest::addRow("write-ahead log") << "WAL" << 2;
        QTest::addRow("rollback journal") << "DELETE" << 300;
    }
    void settlesLogsWithoutLeavingTraces()
    {
        QFETCH(QString, journalMode);
        QFETCH(int, records);
        QTemporaryDir writing;
        QTemporaryDir copied;
        const QString source = writing.filePath("Vask2.mdb");
        const QString path = copied.filePath("Vask2.mdb");
        const bool wal = journalMode == u"WAL";
        const QString log = wal ? "-wal" : "-journal";

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
        auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
        exec(db, QStringLiteral("PRAGMA journal_mode = %1; PRAGMA cache_size = 10;"
                                "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);"
                                "CREATE TABLE Hints (GN, hints);")
                     .arg(journalMode)
                     .toUtf8()
                     .constData());
        if (wal) {
            // The first question in the file itself, the second only in the log.
            exec(db, "INSERT INTO pool VALUES ('T1A01', 'Q', 'a', 'b', 'c', 'd', 1);"
                     "PRAGMA wal_checkpoint(TRUNCATE);"
                     "INSERT INTO pool VALUES ('T1A02', 'Q', 'a', 'b', 'c', 'd', 2);");
        } else {
            // The change is too large for the cache, so SQLite writes part of it into the
            // file before the commit that never comes.
            exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 300) INSERT INTO pool SELECT 'T' || i, 'Q', 'a', 'b', 'c', "
                     "'d', 1 FROM n;"
                     "BEGIN; UPDATE pool SET Question = hex(randomblob(100));");
        }
        copyFile(source, path);
        copyFile(source + log, path + log);
        QVERIFY(QFileInfo(path + log).size() > 0);
        const QStringList before = folderState(copied.path());
        // A read-only medium; root may still write, which the state check would show.
        QVERIFY(
            QFile::setPermissions(copied.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        auto writable = qScopeGuard([&copied] {
            QFile::setPermissions(copied.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        });

        auto read = fixtures::openDatabase(path);
        QVERIFY(read);
        QCOMPARE(read->pool().rowCount(), records);
        for (qsizetype row = 0; row < read->pool().rowCount(); ++row)
            QCOMPARE(read->pool().value(row, 1), QStringLiteral("Q"));
        QCOMPARE(folderState(copied.path()), before);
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

    // Texts stay in the file until a record is shown. A file put in place of the one read
    // (as an import does) leaves the open database reading the one it opened; a file cut
    // short under it gives empty texts, not a crash, and the numbers stay.
    void readsTextsWhenShown_data()
    {
        QTest::addColumn<bool>("replaced"); // else cut short
        QTest::addRow("replaced") << true;
        QTest::addRow("cut short") << false;
    }
    void readsTextsWhenShown()
    {
        QFETCH(bool, replaced);
        const QString path = m_dir.filePath("Vask2.mdb");
        QFile::remove(path);
        // More than SQLite keeps in its cache, so that the first records are read anew.
        fixtures::execSql(path, "CREATE TABLE pool (GNumber, Question, A, B, C, D, answer);"
                                "CREATE TABLE Hints (GN, hints);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 6000) INSERT INTO pool SELECT 'T' || i, "
                                "'Question ' || i || printf('%.500c', '.'), 'a', 'b', 'c', 'd', "
                                "1 FROM n;");
        auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        const int question = db->pool().columnIndex(pool::schema::questionField);
        QVERIFY(db->pool().value(0, question).startsWith(u"Question 1."));
        QVERIFY(!db->pool().isKept(question));

        if (replaced) {
            const QString other = m_dir.filePath("other.mdb");
            fixtures::writeSqlitePool(other, {fixtures::poolRow("G1A01", 1)});
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(other, path));
            QVERIFY(db->pool().value(100, question).startsWith(u"Question 101."));
        } else {
            QFile file(path);
            QVERIFY(file.resize(4096));
            QCOMPARE(db->pool().value(100, question), QString());
        }
        QCOMPARE(db->pool().value(5999, 0), QStringLiteral("T6000"));
        QCOMPARE(db->pool().findFirst(0, "t6000"), 5999);
    }

    // Deferred columns are read through their reader once for each record shown, and a
    // find on one of them reads it row by row.
    void readsDeferredColumnsOncePerRecord()
    {
        struct CountingReader : pool::DeferredColumns {
            int* reads;
            explicit CountingReader(int* counter)
                : reads(counter)
            {
            }
            std::optional<std::vector<QByteArray>> read(qsizetype row) override
            {
                ++*reads;
                if (row == 2)
                    return std::nullopt;
                return std::vector<QByteArray>{"text " + QByteArray::number(row),
                                               "note " + QByteArray::number(row)};
            }
        };
        int reads = 0;
        pool::Table table("t", {"key", "text", "note"}, {1, 2},
                          std::make_unique<CountingReader>(&reads));
        for (const QByteArray key : {"k0", "k1", "k2"}) {
            const QByteArrayView values[] = {key};
            QVERIFY(table.appendRow(values));
        }
        QVERIFY(table.isKept(0));
        QVERIFY(!table.isKept(1));
        QCOMPARE(table.value(1, 0), QStringLiteral("k1"));
        QCOMPARE(reads, 0);
        QCOMPARE(table.value(1, 1), QStringLiteral("text 1"));
        QCOMPARE(table.value(1, 2), QStringLiteral("note 1"));
        QCOMPARE(reads, 1);
        QCOMPARE(table.value(2, 1), QString()); // cannot be read
        QCOMPARE(table.findFirst(2, "NOTE 1"), 1);
        QCOMPARE(table.findFirst(1, "text 7"), -1);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
