// SPDX-License-Identifier: GPL-3.0-or-later
#include "figures/figurecontroller.h"
#include "figures/windowgeometry.h"
#include "pool/database.h"
#include "support/fixtures.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace figures;
using namespace Qt::StringLiterals;

// Checks the figure table without any windows: the built-in table's shape, lookup by number, which
// table a pool database yields, and the two geometry rules fitSize and cornerPlace.
// QTEST_GUILESS_MAIN is enough here because no widget is made.
class TestFigureTable : public QObject {
    Q_OBJECT
private slots:
    void builtinTableShape();
    void lookup_data();
    void lookup();
    void noDatabaseMeansBuiltinTable();
    void databaseWithoutFiguresKeepsBuiltinTable();
    void figuresTableReplacesBuiltinTable();
    void emptyFiguresTableHasNoFigures();
    void fitSizeAddsMargin();
    void cornerPlace_data();
    void cornerPlace();
    void figureNameProblem_data();
    void figureNameProblem();
};

// Each row gives a file name as a figures table would, and whether figureNameProblem must return a
// reason. Only has_value() is compared, so the wording of the reason is not pinned.
void TestFigureTable::figureNameProblem_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("refused");
    QTest::addRow("plain name") << u"T6-1.bmp"_s << false;
    QTest::addRow("in a subfolder") << u"figures/T-1.png"_s << false;
    // Two dots inside a name are not a parent-folder step, so this name is accepted. Only a whole
    // ".." part is refused, as the rows below show.
    QTest::addRow("dots inside a name") << u"a..b.png"_s << false;
    QTest::addRow("empty") << QString() << true;
    QTest::addRow("absolute") << u"/etc/passwd"_s << true;
    QTest::addRow("parent folder") << u"../T-1.png"_s << true;
    // A ".." after a harmless part still climbs out of the folder once the second one is reached,
    // so this name is refused too.
    QTest::addRow("parent further in") << u"figures/../../T-1.png"_s << true;
    // A backslash is taken as a separator as well, so a parent step written with one is refused
    // like "../".
    QTest::addRow("backslashes") << u"..\\T-1.png"_s << true;
}

void TestFigureTable::figureNameProblem()
{
    QFETCH(QString, file);
    QFETCH(bool, refused);
    QCOMPARE(figures::figureNameProblem(file).has_value(), refused);
}

// The counts pin the table's content: 60 distinct numbers share only 24 bitmaps, so many questions
// reuse one figure, and 12 entries are fitted. The front and back numbers fix the order in which
// the rows are kept.
void TestFigureTable::builtinTableShape()
{
    const FigureTable& table = builtinFigureTable();
    QCOMPARE(table.size(), std::size_t(60));
    QSet<QString> numbers, files;
    int fits = 0;
    for (const FigureEntry& entry : table) {
        numbers.insert(entry.number);
        files.insert(entry.file);
        fits += entry.handling == Handling::Fit;
    }
    QCOMPARE(numbers.size(), 60);
    QCOMPARE(files.size(), 24);
    QCOMPARE(fits, 12);
    QCOMPARE(table.front().number, u"E5H01"_s);
    QCOMPARE(table.back().number, u"T7B06"_s);
}

void TestFigureTable::lookup_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("file"); // empty: a miss
    QTest::addColumn<bool>("fit");

    QTest::addRow("plain hit") << u"T6A02"_s << u"T6-1.bmp"_s << false;
    // Spaces around the number are trimmed. A tab is not trimmed (next row but one), and letter
    // case must match exactly.
    QTest::addRow("spaces around") << u"  T6A02   "_s << u"T6-1.bmp"_s << false;
    QTest::addRow("lower case") << u"t6a02"_s << QString() << false;
    QTest::addRow("tab is no space") << u"\tT6A02"_s << QString() << false;
    QTest::addRow("spaces only") << u"     "_s << QString() << false;
    QTest::addRow("empty") << QString() << QString() << false;
    // Lookup is exact after trimming: a longer text that starts with a valid number is a miss.
    QTest::addRow("longer text") << u"T6A021"_s << QString() << false;
    QTest::addRow("group 1 first") << u"E5H01"_s << u"A5-1.bmp"_s << true;
    QTest::addRow("group 1 last") << u"E5H10"_s << u"A5-1.bmp"_s << true;
    QTest::addRow("group 2") << u"E6B06"_s << u"A6-1.bmp"_s << true;
    QTest::addRow("group 3 serial 07") << u"E6A07"_s << u"A6-2.bmp"_s << false;
    // Serials within a group need not be contiguous: serial 08 is absent between two hits.
    QTest::addRow("group 3 gap at serial 08") << u"E6A08"_s << QString() << false;
    QTest::addRow("group 3 serial 09") << u"E6A09"_s << u"A6-2.bmp"_s << false;
    QTest::addRow("group 4 E7B11") << u"E7B11"_s << u"A7-1.bmp"_s << false;
    // A bitmap's name need not share the number's prefix; this row and the next check entries that
    // point across.
    QTest::addRow("E6 number with an E7 bitmap") << u"E6B12"_s << u"E7-1.bmp"_s << false;
    QTest::addRow("T number with an N bitmap") << u"T7A08"_s << u"N7-3.bmp"_s << false;
    QTest::addRow("not in the table") << u"G9D11"_s << QString() << false;
}

void TestFigureTable::lookup()
{
    QFETCH(QString, number);
    QFETCH(QString, file);
    QFETCH(bool, fit);
    // An empty expected file means a miss, for which findFigure must return null. A hit is then
    // checked for both its file and its handling.
    const FigureEntry* entry = findFigure(builtinFigureTable(), number);
    if (file.isEmpty()) {
        QVERIFY(!entry);
        return;
    }
    QVERIFY(entry);
    QCOMPARE(entry->file, file);
    QCOMPARE(entry->handling == Handling::Fit, fit);
}

void TestFigureTable::noDatabaseMeansBuiltinTable()
{
    // A null database gives a table of the built-in size.
    QCOMPARE(figureTableFor(nullptr).size(), builtinFigureTable().size());
}

void TestFigureTable::databaseWithoutFiguresKeepsBuiltinTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pool.db"_s);
    // The pool has a question row but no Figures table, so figures() is empty and the built-in 60
    // rows stay in use.
    fixtures::writeSqlitePool(path, {fixtures::poolRow(u"T6A02"_s, 1)});
    const auto opened = pool::Database::open(path);
    QVERIFY(std::holds_alternative<std::shared_ptr<const pool::Database>>(opened));
    const auto& database = std::get<std::shared_ptr<const pool::Database>>(opened);
    QVERIFY(!database->figures());
    const FigureTable table = figureTableFor(database.get());
    QCOMPARE(table.size(), std::size_t(60));
    QVERIFY(findFigure(table, u"T6A02"_s));
}

void TestFigureTable::figuresTableReplacesBuiltinTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pool.db"_s);
    // Six raw rows test the normalising. Padding around the number and the file is trimmed, and
    // handling is read without regard to case or padding. An unknown handling word is read as
    // corner, and a blank number drops its row. A repeated number is kept as a second row.
    fixtures::writeSqlitePool(path, {fixtures::poolRow(u"T1A01"_s, 1)}, {},
                              {{u"T1A01"_s, u"T1-1.png"_s, u"fit"_s},
                               {u" T5C02 "_s, u" T5-1.bmp "_s, u"corner"_s},
                               {u"   "_s, u"blank.png"_s, u"corner"_s},
                               {u"T9A03"_s, u"T9-1.png"_s, u" FIT"_s},
                               {u"T9A04"_s, u"T9-2.png"_s, u"sideways"_s},
                               {u"T1A01"_s, u"second.png"_s, u"corner"_s}});
    const auto opened = pool::Database::open(path);
    QVERIFY(std::holds_alternative<std::shared_ptr<const pool::Database>>(opened));
    const FigureTable table =
        figureTableFor(std::get<std::shared_ptr<const pool::Database>>(opened).get());

    // In record order; the row without a number is left out.
    QCOMPARE(table.size(), std::size_t(5));
    QCOMPARE(table[0].number, u"T1A01"_s);
    QCOMPARE(table[0].file, u"T1-1.png"_s);
    QCOMPARE(table[0].handling, Handling::Fit);
    QCOMPARE(table[1].number, u"T5C02"_s);
    QCOMPARE(table[1].file, u"T5-1.bmp"_s);
    QCOMPARE(table[1].handling, Handling::Corner);
    // Row 2 is T9A03 with " FIT", read as fit. Row 3 is T9A04 with "sideways", read as corner.
    QCOMPARE(table[2].handling, Handling::Fit);
    QCOMPARE(table[3].handling, Handling::Corner);

    // The built-in numbers are gone; the first of two equal numbers wins.
    QVERIFY(!findFigure(table, u"T6A02"_s));
    // findFigure returns the first match in record order, so the later T1A01 row with second.png
    // is never reached.
    QCOMPARE(findFigure(table, u"T1A01"_s)->file, u"T1-1.png"_s);
    QVERIFY(!findFigure(table, u"  "_s));
}

void TestFigureTable::emptyFiguresTableHasNoFigures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pool.db"_s);
    fixtures::writeSqlitePool(path, {fixtures::poolRow(u"T6A02"_s, 1)});
    // A Figures table that exists but has no rows counts as a table of its own. It replaces the
    // built-in table instead of falling back to it, so every number misses.
    fixtures::execSql(path, u"CREATE TABLE Figures (GNumber TEXT, file TEXT, handling TEXT);"_s);
    const auto opened = pool::Database::open(path);
    QVERIFY(std::holds_alternative<std::shared_ptr<const pool::Database>>(opened));
    const FigureTable table =
        figureTableFor(std::get<std::shared_ptr<const pool::Database>>(opened).get());
    QVERIFY(table.empty());
    QVERIFY(!findFigure(table, u"T6A02"_s));
}

void TestFigureTable::fitSizeAddsMargin()
{
    // Each side grows by 200 twips: 8822 by 5400 becomes 9022 by 5600.
    QCOMPARE(fitSize(QSize(8822, 5400)), QSize(9022, 5600));
    QCOMPARE(fitSize(QSize(4500, 3000)), QSize(4700, 3200));
}

void TestFigureTable::cornerPlace_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("place");

    // The place is the screen's far corner less the window size and a 250-twip margin: 9500 - 9000
    // - 250 = 250 across and 6500 - 6000 - 250 = 250 down.
    QTest::addRow("screen 500 larger")
        << QSize(9000, 6000) << QRect(0, 0, 9500, 6500) << QPoint(250, 250);
    QTest::addRow("common screen") << QSize(9180, 6570) << QRect(0, 0, 15360, 11520)
                                   << QPoint(15360 - 9180 - 250, 11520 - 6570 - 250);
    // Nothing is clamped: 6000 - 9180 - 250 = -3430 across and 4500 - 6570 - 250 = -2320 down, so
    // the window starts off the screen.
    QTest::addRow("window larger than the screen")
        << QSize(9180, 6570) << QRect(0, 0, 6000, 4500) << QPoint(-3430, -2320);
    // With exactly 250 twips to spare on each side, the window lands on the screen's origin.
    QTest::addRow("exactly the margin")
        << QSize(9000, 6000) << QRect(0, 0, 9250, 6250) << QPoint(0, 0);
    // The screen's origin is added to the result: 15360 + 9500 - 9000 - 250 = 15610 across, and
    // 250 down as before.
    QTest::addRow("second screen to the right")
        << QSize(9000, 6000) << QRect(15360, 0, 9500, 6500) << QPoint(15610, 250);
}

void TestFigureTable::cornerPlace()
{
    QFETCH(QSize, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, place);
    QCOMPARE(figures::cornerPlace(window, screen), place);
}

QTEST_GUILESS_MAIN(TestFigureTable)
#include "tst_figuretable.moc"
