// SPDX-License-Identifier: GPL-3.0-or-later
// The routes through which a question learns from the answers of another: one per question and
// source, so that no answer counts twice.
#include "pool/lineage.h"
#include "pool/poolwriter.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using pool::LineageRecord;

Q_DECLARE_METATYPE(std::vector<LineageRecord>)

namespace {

const pool::PoolPeriod kOld{u'G', QStringLiteral("2023-2027 General Class Question Pool"),
                            QDate(2023, 7, 1), QDate(2027, 6, 30)};
const pool::PoolPeriod kUnknown{u'G', {}, {}, {}};
constexpr qint64 kThen = 1'800'000'000'000;
constexpr qint64 kLater = 1'900'000'000'000;

LineageRecord route(const pool::PoolPeriod& from, const char* fromNumber, qint64 since = 0,
                    qint64 until = 0)
{
    return {QStringLiteral("G1A02"), from, QString::fromLatin1(fromNumber), since, until};
}

// "G1A02 <- G1A02 of 2023-2027 [since, until)", for comparing.
QStringList described(const std::vector<LineageRecord>& records)
{
    QStringList lines;
    for (const LineageRecord& record : records)
        lines << QStringLiteral("%1 <- %2 of %3 [%4, %5)")
                     .arg(record.number, record.fromNumber,
                          record.from.years().isEmpty() ? QStringLiteral("?") : record.from.years())
                     .arg(record.sinceMs)
                     .arg(record.untilMs);
    return lines;
}

} // namespace

class TestLineage : public QObject {
    Q_OBJECT
private slots:
    void oneRoutePerQuestionAndSource_data();
    void oneRoutePerQuestionAndSource();
    void overlappingRoutesAreNamedByRow();
};

void TestLineage::oneRoutePerQuestionAndSource_data()
{
    QTest::addColumn<std::vector<LineageRecord>>("records");
    QTest::addColumn<QStringList>("merged");
    // What an import of an older edition and of the current one again left behind.
    QTest::addRow("the same route twice, unbounded")
        << std::vector{route(kOld, "G1A02"), route(kUnknown, "G1A02"), route(kOld, "G1A02")}
        << QStringList{"G1A02 <- G1A02 of 2023-2027 [0, 0)", "G1A02 <- G1A02 of ? [0, 0)"};
    QTest::addRow("spans that overlap")
        << std::vector{route(kOld, "G1A02", kThen, 0), route(kOld, "G1A02", 0, kLater)}
        << QStringList{"G1A02 <- G1A02 of 2023-2027 [0, 0)"};
    QTest::addRow("spans that meet")
        << std::vector{route(kOld, "G1A02", kThen, kLater), route(kOld, "G1A02", 0, kThen)}
        << QStringList{"G1A02 <- G1A02 of 2023-2027 [0, 1900000000000)"};
    QTest::addRow("one span inside another")
        << std::vector{route(kOld, "G1A02", 0, kLater), route(kOld, "G1A02", kThen, kThen + 5)}
        << QStringList{"G1A02 <- G1A02 of 2023-2027 [0, 1900000000000)"};
    QTest::addRow("spans apart stay apart")
        << std::vector{route(kOld, "G1A02", kLater, 0), route(kOld, "G1A02", 0, kThen)}
        << QStringList{"G1A02 <- G1A02 of 2023-2027 [0, 1800000000000)",
                       "G1A02 <- G1A02 of 2023-2027 [1900000000000, 0)"};
    QTest::addRow("other numbers of one pool")
        << std::vector{route(kOld, "G1A02"), route(kOld, "G1A05")}
        << QStringList{"G1A02 <- G1A02 of 2023-2027 [0, 0)", "G1A02 <- G1A05 of 2023-2027 [0, 0)"};
    QTest::addRow("a withdrawn question once") << std::vector{route(kOld, ""), route(kOld, "")}
                                               << QStringList{"G1A02 <-  of 2023-2027 [0, 0)"};
}

void TestLineage::oneRoutePerQuestionAndSource()
{
    QFETCH(std::vector<LineageRecord>, records);
    QFETCH(QStringList, merged);
    QCOMPARE(described(pool::mergedRoutes(records)), merged);
}

// The records of a database through which one answer would count twice are named by their
// rows, each with the row it overlaps; records apart, and the routes of other numbers, are not.
void TestLineage::overlappingRoutesAreNamedByRow()
{
    QTemporaryDir dir;
    pool::PoolContents contents;
    contents.questions.push_back(
        {QStringLiteral("G1A02"), QStringLiteral("Q"), {"a", "b", "c", "d"}, 1, {}, {}, {}});
    contents.lineage = {route(kOld, "G1A02"),
                        route(kUnknown, "G1A02"),
                        route(kOld, "G1A05", 0, kThen),
                        route(kOld, "G1A05", kThen, 0),
                        route(kOld, "G1A02", kThen, kLater),
                        route(kOld, ""),
                        route(kOld, "")};
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    QCOMPARE(pool::writePoolDatabase(path, contents), std::nullopt);
    const auto database = fixtures::openDatabase(path);
    QVERIFY(database);
    QStringList found;
    for (const pool::OverlappingRoutes& overlap : pool::overlappingRoutes(*database))
        found << QStringLiteral("%1 overlaps %2: %3")
                     .arg(overlap.row)
                     .arg(overlap.earlier)
                     .arg(described({overlap.record}).join(QString()));
    QCOMPARE(found, QStringList{"4 overlaps 0: G1A02 <- G1A02 of 2023-2027 [1800000000000, "
                                "1900000000000)"});
}

QTEST_GUILESS_MAIN(TestLineage)
#include "tst_lineage.moc"
