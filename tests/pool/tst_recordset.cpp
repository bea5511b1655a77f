// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/criteria.h"
#include "pool/recordset.h"
#include "support/fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using pool::Recordset;

// Opens a pool of the given numbers and records the notices the cursor gives.
class TestRecordset : public QObject {
    Q_OBJECT

    std::shared_ptr<const pool::Database> makePool(const QStringList& numbers)
    {
        std::vector<fixtures::PoolRow> rows;
        for (const QString& n : numbers)
            rows.push_back(fixtures::poolRow(n, 1));
        const QString path = m_dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path, rows, {{"T1A02", "hint two"}, {"T1A02", "second"}});
        auto result = pool::Database::open(path);
        if (!std::holds_alternative<std::shared_ptr<const pool::Database>>(result))
            return nullptr;
        return std::get<std::shared_ptr<const pool::Database>>(result);
    }

    QString number(const Recordset& rs) { return rs.field(u"GNumber"); }

private slots:
    void opensOnFirstRecord()
    {
        auto db = makePool({"T1A01", "T1A02", "T1A03"});
        QVERIFY(db);
        Recordset rs;
        QSignalSpy moving(&rs, &Recordset::aboutToMove);
        QSignalSpy changed(&rs, &Recordset::currentRecordChanged);
        rs.open(db, &db->pool());
        QCOMPARE(number(rs), QStringLiteral("T1A01"));
        QCOMPARE(moving.count(), 0); // opening is no move
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rs.field(u"question"), QStringLiteral("Question of T1A01"));
        QCOMPARE(rs.field(u"nosuchfield"), QString());
    }

    void movesInRecordOrderAndStopsAtTheEnds()
    {
        auto db = makePool({"T1A01", "T1A02", "T1A03"});
        Recordset rs;
        rs.open(db, &db->pool());
        QSignalSpy moving(&rs, &Recordset::aboutToMove);
        QSignalSpy changed(&rs, &Recordset::currentRecordChanged);

        QVERIFY(!rs.MovePrevious());
        QCOMPARE(number(rs), QStringLiteral("T1A01"));
        QVERIFY(rs.MoveNext());
        QVERIFY(rs.MoveNext());
        QCOMPARE(number(rs), QStringLiteral("T1A03"));
        QVERIFY(!rs.MoveNext());
        QCOMPARE(number(rs), QStringLiteral("T1A03"));
        // Each of the four announced itself; only two landed.
        QCOMPARE(moving.count(), 4);
        QCOMPARE(changed.count(), 2);

        QVERIFY(rs.MoveFirst());
        QCOMPARE(number(rs), QStringLiteral("T1A01"));
        QVERIFY(rs.MoveLast());
        QCOMPARE(number(rs), QStringLiteral("T1A03"));
        QVERIFY(rs.MovePrevious());
        QCOMPARE(number(rs), QStringLiteral("T1A02"));
    }

    // The notice before a move comes while the old record is still current.
    void moveNoticeSeesOldRecord()
    {
        auto db = makePool({"T1A01", "T1A02"});
        Recordset rs;
        rs.open(db, &db->pool());
        QStringList seen;
        connect(&rs, &Recordset::aboutToMove, this, [&] { seen << "leave " + number(rs); });
        connect(&rs, &Recordset::currentRecordChanged, this, [&] { seen << "now " + number(rs); });
        rs.MoveNext();
        QCOMPARE(seen, QStringList({"leave T1A01", "now T1A02"}));
    }

    void findFirst_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("row");
        QTest::addRow("exact") << "GNumber = 'T1A03'" << true << 2;
        QTest::addRow("duplicate lands on first") << "GNumber = 'T1A02'" << true << 1;
        QTest::addRow("lower case") << "GNumber = 't1a03'" << true << 2;
        QTest::addRow("field name case") << "gnumber = 'T1A03'" << true << 2;
        QTest::addRow("quote in value") << "GNumber = 'O'Brien'" << true << 4;
        QTest::addRow("quote not found") << "GNumber = 'T1A0'1'" << false << 3;
        QTest::addRow("empty number") << "GNumber = ''" << false << 3;
        QTest::addRow("spaces count") << "GNumber = ' T1A03'" << false << 3;
        QTest::addRow("injection attempt") << "GNumber = 'x' OR '1'='1'" << false << 3;
        QTest::addRow("malformed") << "GNumber = 'T1A03" << false << 3;
        QTest::addRow("unknown field") << "Nothing = 'T1A03'" << false << 3;
    }
    void findFirst()
    {
        QFETCH(QString, criteria);
        QFETCH(bool, found);
        QFETCH(int, row);
        auto db = makePool({"T1A01", "T1A02", "T1A03", "T1A02", "O'Brien"});
        Recordset rs;
        rs.open(db, &db->pool());
        rs.MoveLast();
        rs.MovePrevious(); // the second T1A02, row 3
        QSignalSpy moving(&rs, &Recordset::aboutToMove);
        QSignalSpy changed(&rs, &Recordset::currentRecordChanged);
        QCOMPARE(rs.FindFirst(criteria), found);
        QCOMPARE(rs.NoMatch(), !found);
        QCOMPARE(rs.currentRow(), row);
        QCOMPARE(moving.count(), 1); // found or not
        QCOMPARE(changed.count(), found ? 1 : 0);
    }

    void hintCursorFindsByGN()
    {
        auto db = makePool({"T1A01"});
        Recordset hints;
        hints.open(db, &db->hints());
        QVERIFY(hints.FindFirst(pool::makeCriteria("GN", "T1A02")));
        QCOMPARE(hints.field(u"hints"), QStringLiteral("hint two"));
        QVERIFY(!hints.FindFirst(pool::makeCriteria("GN", "T9Z99")));
        QCOMPARE(hints.field(u"hints"), QStringLiteral("hint two")); // stays on its record
    }

    void emptyTableHasNoCurrentRecord()
    {
        auto db = makePool({});
        Recordset rs;
        QSignalSpy changed(&rs, &Recordset::currentRecordChanged);
        rs.open(db, &db->pool());
        QVERIFY(!rs.hasCurrent());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rs.field(u"GNumber"), QString());
        QVERIFY(!rs.MoveNext());
        QVERIFY(!rs.MovePrevious());
        QVERIFY(!rs.MoveFirst());
        QVERIFY(!rs.MoveLast());
        QVERIFY(!rs.FindFirst("GNumber = ''"));
        QVERIFY(rs.NoMatch());
    }

    void closedCursorIsInert()
    {
        Recordset rs;
        QVERIFY(!rs.isOpen());
        QVERIFY(!rs.FindFirst("GNumber = 'T1A01'"));
        QVERIFY(rs.NoMatch());
        QVERIFY(!rs.MoveNext());
        QVERIFY(!rs.MoveLast());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
