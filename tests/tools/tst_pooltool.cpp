// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool as users run it: import, check and export, on files the tests make.
#include "pool/database.h"
#include "pool/explanation.h"
#include "pool/questionnumber.h"
#include "support/fixtures.h"
#include "support/jetwriter.h"
#include "support/pooltool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using fixtures::fileHash;
using fixtures::tableRows;
using fixtures::writeFile;

using pooltool::Run;

// Starts the tool in a child process and collects its exit code, standard output and standard
// error in a Run. Tests that change XDG_DATA_HOME, XDG_DATA_DIRS or HOME pass an edited copy of
// the system environment, so the test process's own settings stay as they are. An empty working
// directory is passed through as it is given.
Run runTool(const QStringList& arguments, const QString& workingDirectory = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return pooltool::run(arguments, workingDirectory, 60000, environment);
}

// Opens a database the way the application does and hands back the read-only Database, or nullptr
// if the open fails. On failure the store's message goes to the test log, so the caller's
// QVERIFY(db) shows why the open failed instead of a bare false.
std::shared_ptr<const pool::Database> openPool(const QString& path)
{
    pool::OpenOptions options;
    // The reader path comes from the fixtures, so databases written by jetwriter can be opened as
    // well as SQLite ones.
    options.jetReaderPath = fixtures::jetReaderPath();
    auto opened = pool::Database::open(path, options);
    // Database::open returns a variant that holds either a StoreError or the database. The error
    // case is tested first, so the std::get below only ever sees the database.
    if (auto* error = std::get_if<pool::StoreError>(&opened)) {
        qWarning() << error->message();
        return nullptr;
    }
    return std::get<std::shared_ptr<const pool::Database>>(opened);
}

const QByteArray kPoolText = "T1A01 (C) [97.1]\n"
                             "Which of the following is part of the Basis and Purpose of the\n"
                             "Amateur Radio Service?\n"
                             "A. Providing personal radio communications\n"
                             "B. Providing communications for contesting\n"
                             "C. Advancing skills in the radio art\n"
                             "D. All these choices are correct\n"
                             "~~\n\n"
                             "T6C02 (A)\n"
                             "What is component 1 in figure T-1?\n"
                             "A. Resistor\nB. Transistor\nC. Battery\nD. Connector\n"
                             "~~\n";

// Has no "B." line. The importer therefore reports the first line at which "B." should have been,
// not the header line.
const QByteArray kBadBlock = "T1A03 (B)\nQuestion three?\nA. a\nC. c\nD. d\n~~\n";

} // namespace

// Each private slot is one QTest case. A slot whose name ends in _data fills the table of rows
// that the slot of the same name without the suffix then runs once per row. Almost every case
// makes its inputs in a fresh QTemporaryDir and runs the tool with that directory as its working
// folder, so default output names such as Vask2.mdb land there.
class TestPoolTool : public QObject {
    Q_OBJECT
private slots:
    void importsText();
    void importsFiguresFromAFolder();
    void importsFigureDescriptions();
    void badInput_data();
    void badInput();
    void duplicateAcrossSources();
    void refusesToReplaceWithoutForce();
    void replacesWithForce();
    void failureLeavesExistingFileUntouched_data();
    void failureLeavesExistingFileUntouched();
    void importsIntoTheUsersDataFolder();
    void importsOneClassInPlaceOfTheInstalledOne();
    void importsQuestionFolder();
    void importsInstalledHamexam();
    void importsDatabases_data();
    void importsDatabases();
    void defaultDatabase();
    void check_data();
    void check();
    void checkHintsFiguresAccessAndMissingFile();
    void checkPeriods_data();
    void checkPeriods();
    void checkNamesPoolsRowsTheProgramDoesNotUse_data();
    void checkNamesPoolsRowsTheProgramDoesNotUse();
    void checkNamesOverlappingRoutes();
    void checkNamesGroupsTheProgramDoesNotUse_data();
    void checkNamesGroupsTheProgramDoesNotUse();
    void groupsTableOfAnotherKindIsLeftAlone();
    void relativeDataHomeIsIgnored();
    void exportWritesOfficialText();
    void importExportImportGivesTheSameDatabase();
    void importsAndChecksExplanations();
    void usageErrors_data();
    void usageErrors();
};

// Imports kPoolText with one figure given explicitly on the command line. The test then checks the
// summary line, the pool, hints and figures tables, and the figure file written beside the
// database.
void TestPoolTool::importsText()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("pool.txt"));
    writeFile(source, kPoolText);
    // The image is white except for two black pixels, at (100,100) and (800,650). Cut to its
    // content, it spans 701 by 551 pixels, which is larger than the 588 by 360 bound asserted
    // below, so the import has to scale it down.
    QImage figure(900, 700, QImage::Format_RGB32);
    figure.fill(Qt::white);
    figure.setPixel(100, 100, qRgb(0, 0, 0));
    figure.setPixel(800, 650, qRgb(0, 0, 0));
    QVERIFY(figure.save(dir.filePath(QStringLiteral("page.png"))));
    // The database is written into out/, so the test can show that the figure goes beside the
    // database and not into the working folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));

    // The figure is named T1 here, while the question text and the assertions below use T-1.png.
    const Run run = runTool({QStringLiteral("import"), QStringLiteral("-o"),
                             QStringLiteral("out/Vask2.mdb"), QStringLiteral("--figure"),
                             QStringLiteral("T1=page.png"), QStringLiteral("pool.txt")},
                            dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Only the first block has a rule reference, so 2 questions give 1 hint. Only T6C02 names a
    // figure, which gives 1 figure row.
    QVERIFY(run.out.contains(QStringLiteral("2 questions, 1 hints, 1 figure rows")));

    auto db = openPool(dir.filePath(QStringLiteral("out/Vask2.mdb")));
    QVERIFY(db);
    // The answer column holds the letter as a number from 1 to 4: (C) gives 3 and (A) gives 1. The
    // two lines of the first question are joined by a single space.
    QCOMPARE(tableRows(&db->pool()),
             QStringList({"T1A01|Which of the following is part of the Basis and Purpose of the "
                          "Amateur Radio Service?|Providing personal radio communications|"
                          "Providing communications for contesting|Advancing skills in the "
                          "radio art|All these choices are correct|3",
                          "T6C02|What is component 1 in figure T-1?|Resistor|Transistor|"
                          "Battery|Connector|1"}));
    // The bracketed reference [97.1] from the header has become the full hint sentence.
    QCOMPARE(tableRows(&db->hints()), QStringList({"T1A01|See FCC rule §97.1."}));
    QCOMPARE(tableRows(db->figures()), QStringList({"T6C02|T-1.png|corner"}));

    // The figure lies beside the database, cut to its content and fitted to the picture
    // window.
    const QImage written(dir.filePath(QStringLiteral("out/T-1.png")));
    QVERIFY(!written.isNull());
    // The figure is shrunk with its aspect kept. 701 by 551 fitted within 588 by 360 is limited by
    // the height, which gives a width of about 458. The lower bound of 300 on the width shows that
    // the white border was cut away before fitting. Had the full 900 by 700 page been fitted, the
    // width would have been about 463 too, so it is the size bound that shows the fitting took
    // place.
    QVERIFY(written.width() <= 588 && written.height() <= 360);
    QVERIFY(written.width() > 300);
    // The list includes hidden files, so a temporary file left over from writing would make this
    // comparison fail.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({"T-1.png", "Vask2.mdb"}));
}

// With --figures and a folder, the importer looks in the folder for images named after the figures
// the questions use. Without -o, the database is written as Vask2.mdb in the working folder.
void TestPoolTool::importsFiguresFromAFolder()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("figs")));
    QImage figure(50, 40, QImage::Format_RGB32);
    figure.fill(Qt::black);
    QVERIFY(figure.save(dir.filePath(QStringLiteral("figs/T-1.bmp"))));
    // E9-9 is named by no question. It is there to show that unused images in the folder are not
    // copied.
    QVERIFY(figure.save(dir.filePath(QStringLiteral("figs/E9-9.png"))));

    const Run run = runTool({QStringLiteral("import"), QStringLiteral("--figures"),
                             QStringLiteral("figs"), QStringLiteral("pool.txt")},
                            dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    auto db = openPool(dir.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    QCOMPARE(tableRows(db->figures()), QStringList({"T6C02|T-1.png|corner"}));
    // A solid black image has no white border to cut away. The written copy gains a margin of 16
    // pixels in each dimension: 50 by 40 becomes 66 by 56.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("T-1.png"))).size(), QSize(50 + 16, 40 + 16));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("E9-9.png"))));
    // No description beside the image: none in the database, and check says so.
    QVERIFY(db->figureTexts());
    // The table of figure descriptions exists even when it has no rows. That is why the pointer is
    // checked before rowCount is read.
    QCOMPARE(db->figureTexts()->rowCount(), 0);
    // A missing description is reported by check without making the exit status non-zero.
    const Run check = runTool({QStringLiteral("check")}, dir.path());
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.contains(QStringLiteral("the figure \"T-1.png\" has no description")),
             qPrintable(check.out));
}

// A .txt file with the same base name as the image supplies the figure's description in words.
// Descriptions of figures that no question uses are dropped together with their images.
void TestPoolTool::importsFigureDescriptions()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("figs")));
    QImage figure(50, 40, QImage::Format_RGB32);
    figure.fill(Qt::black);
    QVERIFY(figure.save(dir.filePath(QStringLiteral("figs/T-1.png"))));
    // Lines of a paragraph are joined; a blank line starts the next paragraph.
    writeFile(dir.filePath(QStringLiteral("figs/T-1.txt")),
              "A zigzag line, number 1,\n  between two terminals.\n\n\nNumber 2 is a circle.\n");
    QVERIFY(figure.save(dir.filePath(QStringLiteral("figs/E9-9.png"))));
    writeFile(dir.filePath(QStringLiteral("figs/E9-9.txt")), "Not asked for.");

    const Run run = runTool({QStringLiteral("import"), QStringLiteral("--figures"),
                             QStringLiteral("figs"), QStringLiteral("pool.txt")},
                            dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    auto db = openPool(dir.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    QCOMPARE(tableRows(db->figureTexts()),
             QStringList({"T-1.png|A zigzag line, number 1, between two terminals.\nNumber 2 is a "
                          "circle."}));
    // Here every used figure has a description, so check must not print the line that
    // importsFiguresFromAFolder expected.
    const Run check = runTool({QStringLiteral("check")}, dir.path());
    QVERIFY2(!check.out.contains(QStringLiteral("has no description")), qPrintable(check.out));

    // A database imported from this one keeps the description with the figure.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    // A database can itself be a source for import. The copy goes into its own folder, so the
    // images of the source are not overwritten where they lie.
    const Run copy = runTool({QStringLiteral("import"), QStringLiteral("-o"),
                              QStringLiteral("copy/Vask2.mdb"), QStringLiteral("Vask2.mdb")},
                             dir.path());
    QVERIFY2(copy.exitCode == 0, qPrintable(copy.err));
    auto copied = openPool(dir.filePath(QStringLiteral("copy/Vask2.mdb")));
    QVERIFY(copied);
    QCOMPARE(tableRows(copied->figureTexts()), tableRows(db->figureTexts()));
}

void TestPoolTool::badInput_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("report");
    QTest::addRow("missing answer line")
        << kPoolText + "\n" + kBadBlock << "pool.txt:21: T1A03: answer line \"B.\" is missing";
    QTest::addRow("letter outside A to D")
        << kPoolText + "T1A03 (F)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << "pool.txt:17: T1A03: the answer letter \"F\" is not one of A to D";
    QTest::addRow("no answer letter")
        << kPoolText + "T1A03 [97.1]\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << "pool.txt:17: T1A03: the header has no answer letter";
    // A number that repeats is reported at the second header, together with the place where it
    // first appears.
    QTest::addRow("duplicate number")
        << kPoolText + "T1A01 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << "pool.txt:17: T1A01: the number appears already at pool.txt:1";
}

// Runs each bad input twice: once as a strict import, which must fail and write nothing, and once
// with --skip-bad, which must drop only the bad block.
void TestPoolTool::badInput()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, report);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), text);

    Run run = runTool({QStringLiteral("import"), QStringLiteral("pool.txt")}, dir.path());
    // Exit status 1 means a bad source. usageErrors shows that 2 is kept for mistakes on the
    // command line.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(report), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("nothing written")));
    // Hidden files are listed too, so this also shows that no temporary file is left behind after
    // the refusal.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pool.txt"});

    run = runTool(
        {QStringLiteral("import"), QStringLiteral("--skip-bad"), QStringLiteral("pool.txt")},
        dir.path());
    // With --skip-bad, the same report is still printed on stderr, but the import succeeds with
    // the good blocks that are left.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(report), qPrintable(run.err));
    auto db = openPool(dir.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    // In every row of the table the bad block is the third, so the two blocks of kPoolText remain,
    // with T1A01 first. Its answer, (C), is stored as 3.
    QCOMPARE(db->pool().rowCount(), 2);
    QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
    QCOMPARE(db->pool().value(0, 6), QStringLiteral("3"));
}

void TestPoolTool::duplicateAcrossSources()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), kPoolText);
    writeFile(dir.filePath(QStringLiteral("b.txt")), "\n" + kPoolText);
    const Run run = runTool({QStringLiteral("import"), QStringLiteral("--skip-bad"),
                             QStringLiteral("a.txt"), QStringLiteral("b.txt")},
                            dir.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(
        run.err.contains(QStringLiteral("b.txt:2: T1A01: the number appears already at a.txt:1")));
    QVERIFY(run.err.contains(
        QStringLiteral("b.txt:11: T6C02: the number appears already at a.txt:10")));
    auto db = openPool(dir.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    // Both duplicates are skipped, so the result has the two questions of a.txt.
    QCOMPARE(db->pool().rowCount(), 2);
}

// An existing file at the output path is refused unless --force is given. The test uses a file
// that is not a database at all, and its bytes must stay exactly as they were.
void TestPoolTool::refusesToReplaceWithoutForce()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    const QString output = dir.filePath(QStringLiteral("Vask2.mdb"));
    writeFile(output, "the user's own database");
    const Run run = runTool({QStringLiteral("import"), QStringLiteral("pool.txt")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("--force")));
    // The hash of the file is compared with a SHA-256 of the text written into it, so any rewrite,
    // even of the same content, would show.
    QCOMPARE(fileHash(output),
             QCryptographicHash::hash("the user's own database", QCryptographicHash::Sha256));
    // Two files: pool.txt and the untouched Vask2.mdb. A third would be a leftover temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestPoolTool::replacesWithForce()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    const QString output = dir.filePath(QStringLiteral("Vask2.mdb"));
    // The existing database holds a single G question. After the forced import it has the two T
    // questions and no G row, so the file was replaced and not merged.
    fixtures::writeSqlitePool(output, {fixtures::poolRow(QStringLiteral("G1A01"), 2)});
    const Run run =
        runTool({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("pool.txt")},
                dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    auto db = openPool(output);
    QVERIFY(db);
    QCOMPARE(db->pool().rowCount(), 2);
    QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
}

// Each row makes the import fail at a different stage: the parsing of a block, the reading of a
// figure image, and a source in which no question is found at all. For each, report is a piece of
// text that stderr must contain.
void TestPoolTool::failureLeavesExistingFileUntouched_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("figure"); // the bytes of the figure file, empty for none
    QTest::addColumn<QString>("report");
    QTest::addRow("bad block") << kPoolText + kBadBlock << QByteArray() << "nothing written";
    // The file's bytes are not an image. The expected report starts with the figure's output name,
    // and the test does not fix the decoder's message after it.
    QTest::addRow("unreadable figure image")
        << kPoolText << QByteArray("not an image") << "figure T-1.png: ";
    QTest::addRow("source that is no pool")
        << QByteArray("Just a letter.\nRegards\n") << QByteArray() << "no questions found";
}

// Every failure must leave the existing database byte for byte as it was, whatever stage the
// import failed at, even with --force given.
void TestPoolTool::failureLeavesExistingFileUntouched()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, figure);
    QFETCH(QString, report);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), text);
    const QString output = dir.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(output, {fixtures::poolRow(QStringLiteral("G1A01"), 2)});
    // The hash is taken before the run, so the comparison below catches any write to the file,
    // whether partial or complete.
    const QByteArray before = fileHash(output);
    QStringList arguments{QStringLiteral("import"), QStringLiteral("--force")};
    // The figure option is added only for rows that supply image bytes. The rows with an empty
    // figure run without it.
    if (!figure.isEmpty()) {
        writeFile(dir.filePath(QStringLiteral("fig.png")), figure);
        arguments << QStringLiteral("--figure") << QStringLiteral("T-1=fig.png");
    }
    arguments << QStringLiteral("pool.txt");

    const Run run = runTool(arguments, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(report), qPrintable(run.err));
    QCOMPARE(fileHash(output), before);
    // No temporary file is left behind.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    // No figure file is written beside the database either. In the figure row, that is the image
    // the import could not read.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("T-1.png"))));
}

// --user writes where vorpella looks when its working folder has no database.
void TestPoolTool::importsIntoTheUsersDataFolder()
{
    // XDG_DATA_HOME points into the temporary folder, so --user writes to data/vorpella/Vask2.mdb
    // there and not into the real home.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    const QStringList import = {QStringLiteral("import"), QStringLiteral("--user"),
                                QStringLiteral("pool.txt")};

    Run run = runTool(import, dir.path(), environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString database = dir.filePath(QStringLiteral("data/vorpella/Vask2.mdb"));
    auto db = openPool(database);
    QVERIFY(db);
    QCOMPARE(db->pool().rowCount(), 2);
    // --user writes only to the data folder. Nothing appears in the working folder.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Vask2.mdb"))));

    // The next pool of another class joins it: only its own class is replaced.
    writeFile(dir.filePath(QStringLiteral("pool.txt")),
              "G1A01 (A)\nQuestion?\nA. a\nB. b\nC. c\nD. d\n~~\n");
    run = runTool(import, dir.path(), environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    db = openPool(database);
    QVERIFY(db);
    QCOMPARE(db->pool().rowCount(), 3);
    QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
    QCOMPARE(db->pool().value(2, 0), QStringLiteral("G1A01"));
}

// The first import into the user's data folder takes the other classes from the installed
// database; a pool in use of a later period is replaced only with --force.
void TestPoolTool::importsOneClassInPlaceOfTheInstalledOne()
{
    // XDG_DATA_DIRS is set to installed/, which makes installed/vorpella/Vask2.mdb the installed
    // database that the first --user import starts from.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("installed/vorpella")));
    // Text lines before the first block give the pool's title and its period. In the assertions
    // below, the period's first day becomes PoolPeriod::validFrom.
    const QByteArray general2023 = "2023-2027 General Class\nEffective 7/01/2023 - 6/30/2027\n"
                                   "G1A01 (A)\nWhich band?\nA. 20 m\nB. b\nC. c\nD. d\n~~\n";
    writeFile(dir.filePath(QStringLiteral("t.txt")), kPoolText);
    writeFile(dir.filePath(QStringLiteral("g.txt")), general2023);
    // The installed database is made by this same tool, with one T pool and the older G pool.
    Run run = runTool({QStringLiteral("import"), QStringLiteral("-o"),
                       QStringLiteral("installed/vorpella/Vask2.mdb"), QStringLiteral("t.txt"),
                       QStringLiteral("g.txt")},
                      dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("installed")));

    // The later G pool has one question under the number G1A02 with exactly the wording and
    // answers of G1A01 in the older pool, and the summary reports 1 of its 1 questions as carried
    // over from the older pool.
    writeFile(dir.filePath(QStringLiteral("next.txt")),
              "2027-2031 General Class\nEffective 7/01/2027 - 6/30/2031\n"
              "G1A02 (A)\nWhich band?\nA. 20 m\nB. b\nC. c\nD. d\n~~\n");
    const QStringList importNext = {QStringLiteral("import"), QStringLiteral("--user"),
                                    QStringLiteral("next.txt")};
    run = runTool(importNext, dir.path(), environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("1 of 1 questions carried over from the 2023-2027 "
                                             "pool")),
             qPrintable(run.out));
    const QString database = dir.filePath(QStringLiteral("data/vorpella/Vask2.mdb"));
    auto db = openPool(database);
    QVERIFY(db);
    // The result has 3 rows. The two T rows come from the installed database, and its G1A01 is
    // replaced by G1A02 from the new file.
    QCOMPARE(tableRows(&db->pool()).size(), 3);
    QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
    QCOMPARE(db->pool().value(2, 0), QStringLiteral("G1A02"));
    QCOMPARE(db->poolOf(u'G')->validFrom, QDate(2027, 7, 1));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("data/vorpella/Vask2.mdb"))));

    // Importing the older G pool again, when the user's database already holds a later one, is
    // refused with exit 1 and leaves the file unchanged. With --force it goes through and the
    // older period returns.
    const QStringList importOld = {QStringLiteral("import"), QStringLiteral("--user"),
                                   QStringLiteral("g.txt")};
    const QByteArray before = fileHash(database);
    run = runTool(importOld, dir.path(), environment);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("is later than the imported 2023-2027 one; nothing "
                                             "written (--force replaces it)")),
             qPrintable(run.err));
    QCOMPARE(fileHash(database), before);
    run = runTool(importOld + QStringList{QStringLiteral("--force")}, dir.path(), environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The chain calls poolOf without a null check. A null here would mean the database had no G
    // pool after the forced import.
    QCOMPARE(openPool(database)->poolOf(u'G')->validFrom, QDate(2023, 7, 1));
}

// A folder of files, each holding one question block without "~~", is a source as well. The blocks
// test several things: CRLF line endings, bytes outside UTF-8 in the question text, a file that
// holds no question, and the order in which the questions are stored.
void TestPoolTool::importsQuestionFolder()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    QVERIFY(folder.mkdir(QStringLiteral("T")));
    writeFile(dir.filePath(QStringLiteral("T/T0A01")),
              "T0A01 (A)\nWhich is a safety hazard of a 12-volt storage battery?\nA. Shorting "
              "the terminals\nB. b\nC. c\nD. d\n");
    writeFile(dir.filePath(QStringLiteral("T/T1A02")),
              "T1A02 (C) [97.1]\r\nWhich agency regulates?\r\nA. FEMA\r\nB. Homeland "
              "Security\r\nC. The FCC\r\nD. All of these choices are correct\r\n");
    // The two single bytes around the word must come out as the curly quotes that the comparison
    // below expects.
    writeFile(
        dir.filePath(QStringLiteral("T/T1A01")),
        "T1A01 (C) [97.1]\nWhich is a purpose of the \x93service\x94?\nA. a\nB. b\nC. c\nD. d\n");
    // A file with no question header is passed over without failing the import.
    writeFile(dir.filePath(QStringLiteral("T/README")), "Not a question.\n");

    const Run run = runTool({QStringLiteral("import"), QStringLiteral("T")}, dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    auto db = openPool(dir.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    // README adds no row, so the three question files give three rows.
    QCOMPARE(db->pool().rowCount(), 3);
    // Official order: subelement 0 after the others.
    QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
    QCOMPARE(db->pool().value(0, 1), QStringLiteral("Which is a purpose of the “service”?"));
    QCOMPARE(db->pool().value(1, 0), QStringLiteral("T1A02"));
    // The CRLF ending is stripped, so the last answer has no trailing carriage return, and (C) is
    // stored as 3.
    QCOMPARE(db->pool().value(1, 5), QStringLiteral("All of these choices are correct"));
    QCOMPARE(db->pool().value(1, 6), QStringLiteral("3"));
    QCOMPARE(db->pool().value(2, 0), QStringLiteral("T0A01"));
    // Two of the three question files carry the [97.1] reference, which gives two hints.
    QCOMPARE(db->hints().rowCount(), 2);

    // A file whose content is another question than its name says.
    writeFile(dir.filePath(QStringLiteral("T/T1A03")), "T1A04 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n");
    const Run renamed = runTool({QStringLiteral("import"), QStringLiteral("-o"),
                                 QStringLiteral("x.mdb"), QStringLiteral("T")},
                                dir.path());
    QCOMPARE(renamed.exitCode, 1);
    QVERIFY2(renamed.err.contains(QStringLiteral("T1A03:1: T1A04: the file is named T1A03")),
             qPrintable(renamed.err));
}

// Imports the question files of a separately installed package, if it is present, into one
// database. Each file in its three folders must give exactly one question, and every answer must
// convert to a number from 1 to 4.
void TestPoolTool::importsInstalledHamexam()
{
    const QDir hamexam(QStringLiteral("/usr/share/hamexam"));
    // REQUIRE_INSTALLED comes from the support headers. When the T folder is absent, the test does
    // not go on to the import below.
    REQUIRE_INSTALLED(hamexam.exists(QStringLiteral("T")), "Debian's package hamexam");
    QTemporaryDir dir;
    // No working folder is given, but -o names a path inside the temporary folder, so nothing is
    // written elsewhere.
    const Run run =
        runTool({QStringLiteral("import"), QStringLiteral("-o"),
                 dir.filePath(QStringLiteral("h.mdb")), hamexam.filePath(QStringLiteral("T")),
                 hamexam.filePath(QStringLiteral("G")), hamexam.filePath(QStringLiteral("E"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    auto db = openPool(dir.filePath(QStringLiteral("h.mdb")));
    QVERIFY(db);
    qsizetype files = 0;
    // The expected count is the number of plain files in the T, G and E folders together.
    for (const QString& element : {QStringLiteral("T"), QStringLiteral("G"), QStringLiteral("E")})
        files += QDir(hamexam.filePath(element)).entryList(QDir::Files).size();
    QCOMPARE(db->pool().rowCount(), files);
    QCOMPARE(db->pool().value(0, 0), QStringLiteral("T1A01"));
    for (qsizetype row = 0; row < db->pool().rowCount(); ++row) {
        const int answer = db->pool().value(row, 6).toInt();
        QVERIFY(answer >= 1 && answer <= 4);
    }
}

// The same database import runs once from a SQLite file and once from a file written by jetwriter.
void TestPoolTool::importsDatabases_data()
{
    QTest::addColumn<bool>("jet");
    QTest::addRow("SQLite") << false;
    QTest::addRow("Access") << true;
}

void TestPoolTool::importsDatabases()
{
    QFETCH(bool, jet);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("old")));
    const QString source = dir.filePath(QStringLiteral("old/Vask2.mdb"));
    // The third row's answer, 7, is out of range. --skip-bad below turns it into a report instead
    // of a failure. Its place is given as record 3, the 1-based position of the row in the source
    // table.
    const std::vector<fixtures::PoolRow> rows = {
        fixtures::poolRow(QStringLiteral("T1A01"), 3),
        fixtures::poolRow(QStringLiteral("T6A02"), 1),
        {QStringLiteral("T6A03"), QStringLiteral("Q"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("7")}};
    const std::vector<fixtures::HintRow> hints = {
        {QStringLiteral("T1A01"), QStringLiteral("See FCC rule §97.1.")},
        {QStringLiteral("T6A02"), QStringLiteral("A potentiometer is a variable resistor.")}};
    // jetwriter::poolTables is given rows and hints only. That is why the figures table and the
    // copied image are checked for the SQLite source alone below.
    if (jet)
        jetwriter::write(source, jetwriter::poolTables(rows, hints));
    else
        fixtures::writeSqlitePool(
            source, rows, hints,
            {{QStringLiteral("T6A02"), QStringLiteral("T6-1.bmp"), QStringLiteral("corner")}});
    // The image lies beside the old database, where the figure row refers to it by its bare file
    // name.
    QImage bitmap(20, 10, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    QVERIFY(bitmap.save(dir.filePath(QStringLiteral("old/T6-1.bmp"))));

    const Run run = runTool(
        {QStringLiteral("import"), QStringLiteral("--skip-bad"), QStringLiteral("old/Vask2.mdb")},
        dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(
        run.err.contains(QStringLiteral("old/Vask2.mdb:3: T6A03: the answer \"7\" is not 1 to 4")),
        qPrintable(run.err));
    auto db = openPool(dir.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    // The fixture's poolRow fills in the question and answer texts from the number, as the
    // expected rows show.
    QCOMPARE(tableRows(&db->pool()),
             QStringList({"T1A01|Question of T1A01|T1A01 answer 1|T1A01 answer 2|T1A01 answer "
                          "3|T1A01 answer 4|3",
                          "T6A02|Question of T6A02|T6A02 answer 1|T6A02 answer 2|T6A02 answer "
                          "3|T6A02 answer 4|1"}));
    QCOMPARE(tableRows(&db->hints()),
             QStringList(
                 {"T1A01|See FCC rule §97.1.", "T6A02|A potentiometer is a variable resistor."}));
    if (!jet) {
        QCOMPARE(tableRows(db->figures()), QStringList({"T6A02|T6-1.bmp|corner"}));
        // The bitmap is copied byte for byte beside the new database. It is not converted to PNG,
        // matching the figure row that keeps the name T6-1.bmp.
        QCOMPARE(fileHash(dir.filePath(QStringLiteral("T6-1.bmp"))),
                 fileHash(dir.filePath(QStringLiteral("old/T6-1.bmp"))));
    }
}

// The database the build makes from the project's copy of the official pools.
void TestPoolTool::defaultDatabase()
{
    // VORPELLA_DEFAULT_POOL_DIR is defined by the build and points to where the built database
    // lies.
    const QDir folder(QStringLiteral(VORPELLA_DEFAULT_POOL_DIR));
    auto db = openPool(folder.filePath(QStringLiteral("Vask2.mdb")));
    QVERIFY(db);
    const pool::Table& questions = db->pool();
    QHash<QChar, int> perElement;
    // Counts the questions per class by the first character of each number. perElement.size()
    // below shows that no fourth class appears.
    for (qsizetype row = 0; row < questions.rowCount(); ++row)
        ++perElement[questions.value(row, 0).front()];
    QCOMPARE(perElement.value(u'T'), 409);
    QCOMPARE(perElement.value(u'G'), 423);
    QCOMPARE(perElement.value(u'E'), 599);
    QCOMPARE(perElement.size(), 3);
    QCOMPARE(questions.value(0, 0), QStringLiteral("T1A01"));
    // Rule references became hints.
    QCOMPARE(db->hints().value(db->hints().findFirst(0, QStringLiteral("T1A01")), 1),
             QStringLiteral("See FCC rule §97.1."));

    // The expected title and period for each class. In the loop below each class is looked up with
    // poolOf, so the order of db->pools() does not matter.
    struct Period {
        QChar element;
        QString title;
        QDate from, to;
    };
    const Period periods[] = {
        {u'T', "2026-2030 Technician Class Question Pool", {2026, 7, 1}, {2030, 6, 30}},
        {u'G', "2023-2027 General Class Question Pool", {2023, 7, 1}, {2027, 6, 30}},
        {u'E', "2024-2028 Extra Class Question Pool", {2024, 7, 1}, {2028, 6, 30}}};
    // std::size(periods) is 3, so the database must hold exactly the three classes listed.
    QCOMPARE(db->pools().size(), std::size(periods));
    for (const Period& expected : periods) {
        const pool::PoolPeriod* period = db->poolOf(expected.element);
        QVERIFY(period);
        QCOMPARE(period->title, expected.title);
        QCOMPARE(period->validFrom, expected.from);
        QCOMPARE(period->validTo, expected.to);
    }

    // Every group has its title, as the pool prints it before the group's questions, the
    // lines it wraps onto joined.
    for (qsizetype row = 0; row < questions.rowCount(); ++row) {
        // pool::groupOf maps a question number to its group code. The groups titled below, T5D,
        // G1A and E3A, are such codes.
        const QString group = pool::groupOf(questions.value(row, 0));
        QVERIFY2(!db->groupTitle(group).isEmpty(), qPrintable(group));
    }
    QCOMPARE(db->groupTitle(u"T5D"),
             QStringLiteral("Ohm\u2019s Law; Series and parallel circuits"));
    QCOMPARE(db->groupTitle(u"G1A"),
             QStringLiteral("General class control operator frequency privileges; primary and "
                            "secondary allocations"));
    QCOMPARE(db->groupTitle(u"E3A"),
             QStringLiteral("Electromagnetic Waves and Specialized Propagation: Earth-Moon-Earth "
                            "(EME) communications; meteor scatter; microwave tropospheric and "
                            "scatter propagation; auroral propagation; daily variation of "
                            "ionospheric propagation; circular polarization"));
    // T9Z is a group that no question uses, and for it groupTitle returns a null string.
    QCOMPARE(db->groupTitle(u"T9Z"), QString());

    // Every question that names a figure has a row whose image is readable and fits the
    // picture window's image area.
    const QRegularExpression names(QStringLiteral(R"([Ff]igure ([TGE]\d?-\d+))"));
    QSet<QString> named;
    for (qsizetype row = 0; row < questions.rowCount(); ++row) {
        QString text;
        // Columns 1 to 5 are the question and answers A to D, joined with spaces so that text at
        // the end of one field does not run into the next.
        for (int column = 1; column <= 5; ++column)
            text += questions.value(row, column) + u' ';
        const QRegularExpressionMatch match = names.match(text);
        if (!match.hasMatch())
            continue;
        named.insert(match.captured(1));
        const QString number = questions.value(row, 0);
        const qsizetype figure = db->figures()->findFirst(0, number);
        QVERIFY2(figure >= 0, qPrintable(number));
        const QString file = db->figures()->value(figure, 1);
        // The figure file is the captured name plus ".png", so every figure in this database is a
        // PNG.
        QCOMPARE(file, match.captured(1) + QStringLiteral(".png"));
        QImageReader reader(folder.filePath(file));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(file + QStringLiteral(": ") + reader.errorString()));
        QVERIFY2(image.width() <= 588 && image.height() <= 360, qPrintable(file));
        // Each image fits the 588 by 360 bound, and at least one of its sides is 300 pixels or
        // more, so no figure has been shrunk to a thumbnail.
        QVERIFY2(image.width() >= 300 || image.height() >= 300, qPrintable(file));
    }
    // The set shows that the questions name these 14 figures and no others. The description check
    // below uses the same set.
    QCOMPARE(named, QSet<QString>({"T-1", "T-2", "T-3", "G7-1", "E5-1", "E6-1", "E6-2", "E6-3",
                                   "E7-1", "E7-2", "E7-3", "E9-1", "E9-2", "E9-3"}));

    // Every Technician question is explained for its present wording; no other question has
    // an explanation of an older one.
    for (qsizetype row = 0; row < questions.rowCount(); ++row) {
        const QString number = questions.value(row, 0);
        // explanationOf compares the stored explanation with the question as it now stands. For T
        // every question must be Current. For G and E an explanation may be missing, but it may
        // not be stale.
        const pool::ExplanationState state = pool::explanationOf(*db, number).state;
        if (number.startsWith(u'T'))
            QVERIFY2(state == pool::ExplanationState::Current, qPrintable(number));
        else
            QVERIFY2(state != pool::ExplanationState::Stale, qPrintable(number));
    }

    // The --date is the first day of the Technician period and lies within the other two periods
    // as well. No period warning is printed, and checkPeriods shows that such a warning alone
    // would give exit status 2.
    const Run check =
        runTool({QStringLiteral("check"), QStringLiteral("--date"), QStringLiteral("2026-07-01"),
                 folder.filePath(QStringLiteral("Vask2.mdb"))});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    QVERIFY2(check.out.contains(
                 QStringLiteral("Technician: 409 of 409 questions have a current explanation")),
             qPrintable(check.out));

    // Every figure is told in words, for a learner who cannot see it.
    QVERIFY2(!check.out.contains(QStringLiteral("has no description")), qPrintable(check.out));
    const pool::Table* texts = db->figureTexts();
    QVERIFY(texts);
    // One description for each of the 14 named figures and no extra rows, because each row is
    // keyed by the figure's file name.
    QCOMPARE(texts->rowCount(), qsizetype(named.size()));
    for (const QString& figure : named) {
        const qsizetype row = texts->findFirst(0, figure + QStringLiteral(".png"));
        QVERIFY2(row >= 0, qPrintable(figure));
        const QString description = texts->value(row, 1);
        // More than 200 characters rules out placeholder text, and no double spaces shows that the
        // joined lines were trimmed.
        QVERIFY2(description.size() > 200 && !description.contains(QStringLiteral("  ")),
                 qPrintable(figure + QStringLiteral(": ") + description));
    }
}

// Each row gives a third pool record that follows two good ones, T1A01 and T1A02, so each finding
// names record 3. Values are QVariants so that a number, a text, a fraction or a null can be
// stored in the answer field.
void TestPoolTool::check_data()
{
    QTest::addColumn<QVariantList>("row"); // number, question, A to D, answer
    QTest::addColumn<QString>("finding");
    auto row = [](const QVariant& number, const QVariant& question, const QVariant& answer) {
        return QVariantList{number, question, "a", "b", "c", "d", answer};
    };
    QTest::addRow("duplicate number")
        << row("T1A01", "Q", 2) << "pool record 3 (T1A01): the number is also that of record 1";
    // Numbers are compared without regard to case, so "t1a01" clashes with record 1.
    QTest::addRow("duplicate in other case")
        << row("t1a01", "Q", 2) << "pool record 3 (t1a01): the number is also that of record 1";
    QTest::addRow("answer 5") << row("T1A03", "Q", 5)
                              << "pool record 3 (T1A03): the answer \"5\" is not 1 to 4";
    QTest::addRow("answer 0") << row("T1A03", "Q", 0)
                              << "pool record 3 (T1A03): the answer \"0\" is not 1 to 4";
    // Answers 0, 5, 2.5 and the letter "B" are all rejected. The stored value must be a whole
    // number from 1 to 4, and the report shows the value as it was stored.
    QTest::addRow("answer 2.5") << row("T1A03", "Q", 2.5)
                                << "pool record 3 (T1A03): the answer \"2.5\" is not 1 to 4";
    QTest::addRow("answer text") << row("T1A03", "Q", "B")
                                 << "pool record 3 (T1A03): the answer \"B\" is not 1 to 4";
    // A question of only spaces counts as empty. The field name in the report is the column's name
    // in the table.
    QTest::addRow("empty question")
        << row("T1A03", "  ", 1) << "pool record 3 (T1A03): field Question is empty";
    QTest::addRow("null answer") << row("T1A03", "Q", QVariant())
                                 << "pool record 3 (T1A03): field answer is empty";
    // With no number there is nothing to show in parentheses, so the report names only the record.
    QTest::addRow("empty number") << row("", "Q", 1) << "pool record 3: field GNumber is empty";
}

// The database is named Vask2.mdb in the working folder, and check with no argument finds it
// there. Each finding is prefixed with the file name.
void TestPoolTool::check()
{
    QFETCH(QVariantList, row);
    QFETCH(QString, finding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                     fixtures::poolRow(QStringLiteral("T1A02"), 4),
                                     {row[0], row[1], row[2], row[3], row[4], row[5], row[6]}});
    const Run run = runTool({QStringLiteral("check")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("Vask2.mdb: ") + finding), qPrintable(run.out));
    // The two good records add no findings, so the row's finding is the only problem.
    QVERIFY(run.out.contains(QStringLiteral("1 problem(s) found")));
}

void TestPoolTool::checkHintsFiguresAccessAndMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pool.db"));
    // The orphan hint and the figure whose file is absent make two problems. The second hint row,
    // T9Z99, has no question, and T6A03's answer 4 is valid.
    fixtures::writeSqlitePool(
        path,
        {fixtures::poolRow(QStringLiteral("T6A02"), 1),
         fixtures::poolRow(QStringLiteral("T6A03"), 4)},
        {{QStringLiteral("T6A02"), QStringLiteral("h")},
         {QStringLiteral("T9Z99"), QStringLiteral("orphan")}},
        {{QStringLiteral("T6A02"), QStringLiteral("T6-1.bmp"), QStringLiteral("corner")}});
    Run run = runTool({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.out.contains(QStringLiteral("Hints record 2 (T9Z99): no question has this number")),
        qPrintable(run.out));
    QVERIFY(run.out.contains(
        QStringLiteral("Figures record 1 (T6A02): the figure file \"T6-1.bmp\" is missing")));
    QVERIFY(run.out.contains(QStringLiteral("2 problem(s) found")));

    fixtures::writeSqlitePool(
        path, {fixtures::poolRow(QStringLiteral("T6A02"), 1)},
        {{QStringLiteral("T6A02"), QStringLiteral("h")}},
        {{QStringLiteral("T6A02"), QStringLiteral("T6-1.bmp"), QStringLiteral("corner")}});
    // A two-byte file starting with "BM" is enough for the figure check to pass, so check asks
    // that the file exist and does not decode it.
    writeFile(dir.filePath(QStringLiteral("T6-1.bmp")), "BM");
    run = runTool({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 0);
    // The summary counts each table's rows and ends with "no problems found" when there are none,
    // with exit status 0.
    QVERIFY(
        run.out.contains(QStringLiteral("1 questions, 1 hints, 1 figure rows; no problems found")));

    // A Jet database is checked the same way.
    const QString jet = dir.filePath(QStringLiteral("old.mdb"));
    // Two rows share T6A02. A file written by jetwriter gets the same duplicate finding as the
    // SQLite case in check_data.
    jetwriter::write(jet, jetwriter::poolTables({fixtures::poolRow(QStringLiteral("T6A02"), 1),
                                                 fixtures::poolRow(QStringLiteral("T6A02"), 2)},
                                                {}));
    run = runTool({QStringLiteral("check"), jet});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(
                 QStringLiteral("pool record 2 (T6A02): the number is also that of record 1")),
             qPrintable(run.out + run.err));

    // A path that does not exist is an error on stderr with exit status 1, not a finding on
    // stdout.
    run = runTool({QStringLiteral("check"), dir.filePath(QStringLiteral("missing.mdb"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("does not exist")));
}

// Cases: the Pools table (none when empty), whether the pool is also damaged, the day of the
// check, then the exit status and a line the output must hold.
void TestPoolTool::checkPeriods_data()
{
    // pools is the SQL VALUES text for the Pools table, damaged makes T1A02's answer 5 (one
    // finding), and exitCode and line are what the run must give.
    QTest::addColumn<QString>("pools");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    const QString technician = QStringLiteral(
        "('T', '2026-2030 Technician Class Question Pool', '2026-07-01', '2030-06-30')");
    // The day lies inside the period, so only the info line is printed and the status is 0.
    QTest::addRow("within its period")
        << technician << false << "2026-12-13" << 0
        << "Vask2.mdb: pool T: 2026-2030 Technician Class Question Pool, valid 2026-07-01 to "
           "2030-06-30";
    // The day after the period's last day gives the "ended" warning and status 2. A day before its
    // first day gives the "begins" warning, also with status 2.
    QTest::addRow("ended") << technician << false << "2030-07-01" << 2
                           << "Vask2.mdb: warning: the 2026-2030 Technician Class Question Pool "
                              "ended on 2030-06-30; today is 2030-07-01";
    QTest::addRow("not begun")
        << technician << false << "2026-06-30" << 2
        << "Vask2.mdb: warning: the 2026-2030 Technician Class Question Pool begins on "
           "2026-07-01 and ends on 2030-06-30; today is 2026-06-30";
    // A warning together with a damaged record gives 1 and not 2, so damage outranks the period
    // warning.
    QTest::addRow("ended and damaged: damage decides")
        << technician << true << "2030-07-01" << 1
        << "Vask2.mdb: warning: the 2026-2030 Technician Class Question Pool ended on "
           "2030-06-30; today is 2030-07-01";
    // Without a Pools table, or with empty dates, the title or the period is printed as unknown.
    // That is no warning, so the status is 0 even far past any period.
    QTest::addRow("no Pools table")
        << "" << false << "2040-01-01" << 0 << "Vask2.mdb: pool T: title unknown, period unknown";
    QTest::addRow("dates unknown")
        << "('T', '2026-2030 Technician Class Question Pool', '', '')" << false << "2040-01-01" << 0
        << "Vask2.mdb: pool T: 2026-2030 Technician Class Question Pool, period unknown";
}

void TestPoolTool::checkPeriods()
{
    QFETCH(QString, pools);
    QFETCH(bool, damaged);
    QFETCH(QString, date);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                     fixtures::poolRow(QStringLiteral("T1A02"), damaged ? 5 : 2)});
    // The table is created only when the row gives VALUES text. The "no Pools table" case leaves
    // it out entirely.
    if (!pools.isEmpty())
        fixtures::execSql(path, QStringLiteral("CREATE TABLE Pools (element TEXT, title TEXT, "
                                               "validFrom TEXT, validTo TEXT);"
                                               "INSERT INTO Pools VALUES %1;")
                                    .arg(pools));
    const Run run = runTool({QStringLiteral("check"), QStringLiteral("--date"), date}, dir.path());
    QTEST(run.exitCode, "exitCode");
    // The expected line must be a whole line of the output, not part of one.
    QVERIFY2(run.out.split(u'\n').contains(line), qPrintable(run.out));
    // A row whose line is a warning must produce exactly one warning. Every other row must produce
    // none.
    QCOMPARE(run.out.count(QStringLiteral("warning:")), line.contains(u"warning:") ? 1 : 0);
}

// Cases: the rows of the Pools table, then the finding check prints, its line for pool T,
// and the title and first day that the program takes for T (a null title: no pool). Check
// and the program take the same row: the first of the element.
void TestPoolTool::checkNamesPoolsRowsTheProgramDoesNotUse_data()
{
    // rows is the VALUES text, finding is check's report for the row it does not use, line is the
    // summary for pool T, and title and from are what Database::poolOf(u'T') returns.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("finding");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("from");
    const QString unknown = QStringLiteral("pool T: title unknown, period unknown");
    QTest::addRow("element a digit")
        << "('2', 'Two', '2026-07-01', '2030-06-30')"
        << "Pools record 1: the element \"2\" is not one letter; the row is not used" << unknown
        << QString() << QDate();
    QTest::addRow("element of two letters")
        << "('TG', 'Both', '2026-07-01', '2030-06-30')"
        << "Pools record 1: the element \"TG\" is not one letter; the row is not used" << unknown
        << QString() << QDate();
    QTest::addRow("element NULL") << "(NULL, 'None', '2026-07-01', '2030-06-30')"
                                  << "Pools record 1: the row names no element; it is not used"
                                  << unknown << QString() << QDate();
    // The second row's element is lowercase "t" but still counts as T. Only the first row counts,
    // and the second row's title never shows in the output.
    QTest::addRow("a second row of the element")
        << "('T', 'First', '2026-07-01', '2030-06-30'), ('t', 'Second', '2020-07-01', "
           "'2024-06-30')"
        << "Pools record 2 (T): record 1 names element T already, and the first counts; this "
           "row is not used"
        << "pool T: First, valid 2026-07-01 to 2030-06-30"
        << "First" << QDate(2026, 7, 1);
    // Only a plain yyyy-MM-dd date that exists is accepted. A 30th of February, a leading space
    // with unpadded digits, a negative year, a word, slashes and a time part are all refused. The
    // first day is then unknown while the last day is kept, which gives "valid until".
    for (const char* date :
         {"2026-02-30", " 2026-7-1", "-4713-01-01", "yesterday", "2026/07/01", "2026-07-01T00:00"})
        QTest::addRow("validFrom \"%s\"", date)
            << QStringLiteral("('T', 'Dated', '%1', '2030-06-30')").arg(QLatin1String(date))
            << QStringLiteral("Pools record 1 (T): validFrom \"%1\" is no date such as "
                              "2026-07-01; it is unknown")
                   .arg(QLatin1String(date))
            << "pool T: Dated, valid until 2030-06-30"
            << "Dated" << QDate();
    // A period that ends before it begins is dropped entirely, so both ends are unknown even
    // though each date is valid on its own.
    QTest::addRow("a period that ends before it begins")
        << "('T', 'Reversed', '2030-07-01', '2020-06-30')"
        << "Pools record 1 (T): the period ends on 2020-06-30, before it begins on 2030-07-01; "
           "the period is unknown"
        << "pool T: Reversed, period unknown"
        << "Reversed" << QDate();
    // 10 characters for "2026-2030 ", 191 for the T's and 6 for " Class" make 207.
    const QString longTitle = QStringLiteral("2026-2030 ") + QString(191, u'T') +
                              QStringLiteral(" Class"); // 207 characters
    QTest::addRow("a title too long to be one")
        << QStringLiteral("('T', '%1', '2026-07-01', '2030-06-30')").arg(longTitle)
        << "Pools record 1 (T): the title has 207 characters, more than the 200 a pool's title "
           "may have"
        << "pool T: " + longTitle.left(199) + QChar(0x2026) + ", valid 2026-07-01 to 2030-06-30"
        << longTitle << QDate(2026, 7, 1);
}

void TestPoolTool::checkNamesPoolsRowsTheProgramDoesNotUse()
{
    QFETCH(QString, rows);
    QFETCH(QString, finding);
    QFETCH(QString, line);
    QFETCH(QString, title);
    QFETCH(QDate, from);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                     fixtures::poolRow(QStringLiteral("T1A02"), 2)});
    // Every case writes a Pools table, so the line for pool T always comes from the rows that case
    // gives.
    fixtures::execSql(path, QStringLiteral("CREATE TABLE Pools (element TEXT, title TEXT, "
                                           "validFrom TEXT, validTo TEXT);"
                                           "INSERT INTO Pools VALUES %1;")
                                .arg(rows));
    // On this day the second row's period would have ended, and the first has not begun.
    const Run run =
        runTool({QStringLiteral("check"), QStringLiteral("--date"), QStringLiteral("2025-01-01")},
                dir.path());
    // Each case has exactly one finding, so the status is 1 and the summary ends with "1
    // problem(s) found".
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Vask2.mdb: ") + finding), qPrintable(run.out));
    QVERIFY2(lines.contains(QStringLiteral("Vask2.mdb: ") + line), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("; 1 problem(s) found\n")), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("Second")) &&
                 !run.out.contains(QStringLiteral("ended on")),
             qPrintable(run.out));

    auto db = openPool(path);
    QVERIFY(db);
    const pool::PoolPeriod* period = db->poolOf(u'T');
    // The program gives no pool for T in the cases whose title is null: the rows with a bad or
    // missing element. Every other case must give one.
    QCOMPARE(period != nullptr, !title.isNull());
    if (period) {
        QCOMPARE(period->title, title);
        QCOMPARE(period->validFrom, from);
    }
}

// A Lineage table through which one answer counts twice for a question, as an import of an
// older edition and of the current one again wrote it, is named record by record.
void TestPoolTool::checkNamesOverlappingRoutes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    // One question, G1A02, and five Lineage rows. Only record 3 is reported: it repeats record 1,
    // a route from G1A02 of the same older pool over an overlapping span. Records 4 and 5, from
    // G1A05, have spans that meet at the same value, one where the other ends. They and record 2,
    // with its empty title, add no findings.
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("G1A02"), 1)});
    fixtures::execSql(
        path,
        QStringLiteral("CREATE TABLE Lineage (GNumber TEXT, fromTitle TEXT, fromValidFrom TEXT, "
                       "fromValidTo TEXT, fromNumber TEXT, since TEXT, until TEXT);"
                       "INSERT INTO Lineage VALUES "
                       "('G1A02', '2023-2027 General Class Question Pool', '2023-07-01', "
                       "'2027-06-30', 'G1A02', '0', '0'),"
                       "('G1A02', '', '', '', 'G1A02', '0', '0'),"
                       "('G1A02', '2023-2027 General Class Question Pool', '2023-07-01', "
                       "'2027-06-30', 'G1A02', '0', '0'),"
                       "('G1A02', '2023-2027 General Class Question Pool', '2023-07-01', "
                       "'2027-06-30', 'G1A05', '0', '1800000000000'),"
                       "('G1A02', '2023-2027 General Class Question Pool', '2023-07-01', "
                       "'2027-06-30', 'G1A05', '1800000000000', '0');"));
    const Run run = runTool({QStringLiteral("check")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    // The finding names the later record and points back to the earlier one. The line must end
    // there, with "\n".
    QVERIFY2(run.out.contains(
                 QStringLiteral("Vask2.mdb: Lineage record 3 (G1A02): the answers to G1A02 of "
                                "2023-2027 General Class Question Pool count for it through "
                                "record 1 already, in a span that overlaps this one's: they "
                                "would count twice\n")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("; 1 problem(s) found\n")), qPrintable(run.out));
}

void TestPoolTool::checkNamesGroupsTheProgramDoesNotUse_data()
{
    // Every case starts with a valid ('T1A', 'Rules') row, so the row under test is record 2.
    QTest::addColumn<QString>("rows"); // of table Groups, after ('T1A', 'Rules')
    QTest::addColumn<QString>("finding");
    QTest::addRow("a title too long")
        << QStringLiteral("('T1B', '%1')").arg(QString(501, u'x'))
        << "Groups record 2 (T1B): the title has 501 characters, more than the 500 a group's "
           "title may have; it is not used";
    // SQLite's char() builds the control character into the text. The report shows it escaped as
    // \x1b, so it is never written to the terminal.
    QTest::addRow("a control character")
        << "('T1B', 'Bands' || char(27) || '[2J')"
        << "Groups record 2 (T1B): the title holds the control character \\x1b; it is not used";
    QTest::addRow("a line break") << "('T1B', 'Bands' || char(10) || 'and modes')"
                                  << "Groups record 2 (T1B): the title holds the control "
                                     "character \\x0a; it is not used";
    QTest::addRow("a direction override")
        << "('T1B', 'Bands ' || char(8238) || 'sedom')"
        << "Groups record 2 (T1B): the title: it holds the direction-formatting character "
           "\\u202e; it is not used";
    QTest::addRow("no title") << "('T1B', '  ')"
                              << "Groups record 2 (T1B): the title is empty; it is not used";
    QTest::addRow("no group") << "('Rules', 'Rules')"
                              << "Groups record 2 (Rules): \"Rules\" is no group such as T5D; "
                                 "the row is not used";
    QTest::addRow("a second row") << "('T1A', 'Other rules')"
                                  << "Groups record 2 (T1A): record 1 names the group already, "
                                     "and the first counts; this row is not used";
    // A row for a group no question has is reported. The finding does not say whether the row is
    // used, and the test does not look up its title.
    QTest::addRow("a group without questions")
        << "('T9Z', 'Nothing')"
        << "Groups record 2 (T9Z): no question is of this group";
}

// A table of that name that is not the program's (an old database's own) is left alone: the
// database is read as before, and check says why the table is not used.
void TestPoolTool::groupsTableOfAnotherKindIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    // The Groups table has the fields name and members instead of code and title. Opening the
    // database must still work, and the title lookup must find nothing.
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1)});
    fixtures::execSql(path, QStringLiteral("CREATE TABLE Groups (name TEXT, members TEXT);"
                                           "INSERT INTO Groups VALUES ('T1A', 'Rules');"));
    auto db = openPool(path);
    QVERIFY(db);
    QCOMPARE(db->pool().rowCount(), 1);
    QCOMPARE(db->groupTitle(u"T1A"), QString());
    const Run run = runTool({QStringLiteral("check")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    // check reports it as one finding about the table as a whole, naming the missing field "code".
    // That finding alone gives exit status 1.
    QVERIFY2(run.out.contains(QStringLiteral("Vask2.mdb: table \"Groups\" has no field \"code\"; "
                                             "its rows are not used\n")),
             qPrintable(run.out));
}

// Each row of the Groups table that the program does not use as it stands, or that names a
// group without questions, is named; the program shows the titles it can use.
void TestPoolTool::checkNamesGroupsTheProgramDoesNotUse()
{
    // The pool has questions in T1A and T1B, so every group in the bad rows except T9Z has
    // questions.
    QFETCH(QString, rows);
    QFETCH(QString, finding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                     fixtures::poolRow(QStringLiteral("T1B01"), 2)});
    fixtures::execSql(path, QStringLiteral("CREATE TABLE Groups (code TEXT, title TEXT);"
                                           "INSERT INTO Groups VALUES ('T1A', 'Rules'), %1;")
                                .arg(rows));
    const Run run = runTool({QStringLiteral("check")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.split(u'\n').contains(QStringLiteral("Vask2.mdb: ") + finding),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("; 1 problem(s) found\n")), qPrintable(run.out));
    auto db = openPool(path);
    QVERIFY(db);
    // The valid first row always gives T1A its title. In the "a second row" case the first row
    // wins, and the bad rows never give T1B a title.
    QCOMPARE(db->groupTitle(u"T1A"), QStringLiteral("Rules"));
    QCOMPARE(db->groupTitle(u"T1B"), QString());
}

// vorpella-pool finds the user's data folder as vorpella does: a relative XDG_DATA_HOME is
// ignored.
void TestPoolTool::relativeDataHomeIsIgnored()
{
    // HOME is set inside the temporary folder and XDG_DATA_HOME to a relative path. The database
    // must land under HOME/.local/share/vorpella, the XDG default.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("data"));
    const Run run =
        runTool({QStringLiteral("import"), QStringLiteral("--user"), QStringLiteral("pool.txt")},
                dir.path(), environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("home/.local/share/vorpella/Vask2.mdb"))));
    // The relative path is not created under the working folder either.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("data"))));
}

// Writes blocks in the official text format from a database: to stdout by default, or to a file
// with -o. A hint that is a rule reference becomes the bracketed part of the header.
void TestPoolTool::exportWritesOfficialText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    // The first answer is stored as the number 3, the second as the text "1". The question's line
    // break is turned into a space on export.
    fixtures::writeSqlitePool(
        path,
        {{QStringLiteral("T1A01"), QStringLiteral("Which one\nof these?"), QStringLiteral("a"),
          QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), 3},
         {QStringLiteral("T6A02"), QStringLiteral("Q"), QStringLiteral("a"), QStringLiteral("b"),
          QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("1")}},
        {{QStringLiteral("T1A01"), QStringLiteral("See FCC rules §97.9(a), §97.17(a).")},
         {QStringLiteral("T6A02"), QStringLiteral("free text")}});
    // "See FCC rules §97.9(a), §97.17(a)." becomes "[97.9(a), 97.17(a)]". The hint "free text"
    // cannot be written that way, so its block has no bracket and a warning goes to stderr. Each
    // block ends with "~~" and a blank line.
    const QString expected = QStringLiteral("T1A01 (C) [97.9(a), 97.17(a)]\nWhich one of these?\n"
                                            "A. a\nB. b\nC. c\nD. d\n~~\n\n"
                                            "T6A02 (A)\nQ\nA. a\nB. b\nC. c\nD. d\n~~\n\n");
    Run run = runTool({QStringLiteral("export")}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
    // The warning does not change the exit status, which stays 0.
    QVERIFY(run.err.contains(QStringLiteral("T6A02: the hint is not a rule reference")));

    run = runTool({QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("pool.txt"),
                   QStringLiteral("Vask2.mdb")},
                  dir.path());
    QCOMPARE(run.exitCode, 0);
    QFile text(dir.filePath(QStringLiteral("pool.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // The file's contents match stdout of the first run exactly.
    QCOMPARE(QString::fromUtf8(text.readAll()), expected);

    // A record that cannot be written as a block is reported; the others are written.
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 9),
                                     fixtures::poolRow(QStringLiteral("T1A02"), 2)});
    run = runTool({QStringLiteral("export")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("Vask2.mdb:1: T1A01: the answer \"9\" is not 1 to 4")));
    QVERIFY(run.out.startsWith(QStringLiteral("T1A02 (B)\n")));
}

// The three official pools, with their titles and periods.
void TestPoolTool::importExportImportGivesTheSameDatabase()
{
    QTemporaryDir dir;
    // VORPELLA_POOL_DATA_DIR is defined by the build and points to the official text files.
    const QDir pools(QStringLiteral(VORPELLA_POOL_DATA_DIR));
    Run run = runTool({QStringLiteral("import"), QStringLiteral("-o"), QStringLiteral("one.mdb"),
                       pools.filePath(QStringLiteral("technician-2026-2030.txt")),
                       pools.filePath(QStringLiteral("general-2023-2027.txt")),
                       pools.filePath(QStringLiteral("extra-2024-2028.txt"))},
                      dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = runTool({QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("back.txt"),
                   QStringLiteral("one.mdb")},
                  dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = runTool({QStringLiteral("import"), QStringLiteral("-o"), QStringLiteral("two.mdb"),
                   QStringLiteral("back.txt")},
                  dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    auto one = openPool(dir.filePath(QStringLiteral("one.mdb")));
    auto two = openPool(dir.filePath(QStringLiteral("two.mdb")));
    QVERIFY(one && two);
    // 409 + 423 + 599 = 1431, the same counts that defaultDatabase expects for T, G and E.
    QCOMPARE(one->pool().rowCount(), 409 + 423 + 599);
    // tableRows turns each row into one string with its fields separated by "|". Equal lists mean
    // the text round trip lost no question, hint or figure row.
    QCOMPARE(tableRows(&two->pool()), tableRows(&one->pool()));
    QCOMPARE(tableRows(&two->hints()), tableRows(&one->hints()));
    QCOMPARE(tableRows(two->figures()), tableRows(one->figures()));
    // The groups' titles too, all 120 of them.
    QCOMPARE(one->groups()->rowCount(), 35 + 35 + 50);
    QCOMPARE(tableRows(two->groups()), tableRows(one->groups()));
    QCOMPARE(one->pools().size(), size_t(3));
    QCOMPARE(two->pools().size(), one->pools().size());
    // Pools are compared by index, so export and import must also keep their order.
    for (size_t i = 0; i < one->pools().size(); ++i) {
        const pool::PoolPeriod& a = one->pools()[i];
        const pool::PoolPeriod& b = two->pools()[i];
        QCOMPARE(b.element, a.element);
        QCOMPARE(b.title, a.title);
        // Both ends of each period are valid, so equal dates in the two databases compare real
        // values.
        QVERIFY(a.validFrom.isValid() && a.validTo.isValid());
        QCOMPARE(b.validFrom, a.validFrom);
        QCOMPARE(b.validTo, a.validTo);
    }
}

void TestPoolTool::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An empty reason marks the case with no command, where stderr begins with the usage text
    // itself.
    QTest::addColumn<QString>("reason"); // said before the usage text; none without a command
    // The message shared by both cases where a --figure argument is bad.
    const QString figure = "expected NAME=FILE or NAME=FILE@X,Y,W,H, NAME such as T-1 or E7-1";
    QTest::addRow("no command") << QStringList{} << "";
    QTest::addRow("unknown command") << QStringList{"convert"} << "unknown command \"convert\"";
    QTest::addRow("import without source")
        << QStringList{"import"} << "import needs at least one SOURCE";
    // The option parser's own wording is expected here, including the quotes around the option's
    // name.
    QTest::addRow("unknown option")
        << QStringList{"import", "--frobnicate", "x.txt"} << "Unknown option 'frobnicate'.";
    QTest::addRow("malformed figure")
        << QStringList{"import", "--figure", "T-1", "x.txt"} << "--figure T-1: " + figure;
    QTest::addRow("figure that is no figure name")
        << QStringList{"import", "--figure", "component=x.png", "x.txt"}
        << "--figure component=x.png: " + figure;
    QTest::addRow("two databases to check")
        << QStringList{"check", "a.mdb", "b.mdb"} << "check takes one database";
    // The 30th of February does not exist, so --date refuses it with the same date format that the
    // Pools checks use.
    QTest::addRow("a date that is none") << QStringList{"check", "--date", "2026-02-30"}
                                         << "--date 2026-02-30: expected a date such as 2026-07-01";
    QTest::addRow("two places to write") << QStringList{"import", "--user", "-o", "x.mdb", "x.txt"}
                                         << "--user and -o name two databases; give one";
    // "--" only ends the options. It cannot stand in place of the command.
    QTest::addRow("-- alone") << QStringList{"--"}
                              << "unexpected argument \"--\": the command comes first";
    QTest::addRow("-- before the command")
        << QStringList{"--", "check"} << "unexpected argument \"--\": the command comes first";
    QTest::addRow("--version with an argument")
        << QStringList{"--version", "extra"}
        << "unexpected argument \"extra\": --version takes none";
    QTest::addRow("--help with an argument")
        << QStringList{"--help", "extra"} << "unexpected argument \"extra\": --help takes none";
}

// A usage error always exits with 2 and writes nothing to the working folder. When there is a
// reason, it is the first line of stderr, after "vorpella-pool: ", and the usage text follows it.
void TestPoolTool::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const Run run = runTool(arguments, dir.path());
    QCOMPARE(run.exitCode, 2);
    if (reason.isEmpty()) {
        QVERIFY2(run.err.startsWith(QStringLiteral("Usage:")), qPrintable(run.err));
    } else {
        QCOMPARE(run.err.section(u'\n', 0, 0), "vorpella-pool: " + reason);
        QVERIFY2(run.err.contains(QStringLiteral("\nUsage:")), qPrintable(run.err));
    }
    // The temporary folder started empty, so any file here was written by the refused command.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestPoolTool::importsAndChecksExplanations()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("pool.txt")), kPoolText);
    // T1A01's fingerprint is its own; T6C02's belongs to another wording.
    writeFile(dir.filePath(QStringLiteral("explanations.txt")),
              "# Explanations\n"
              "T1A01 05040d7b9d8d27fa\nBecause section 97.1 says so.\n\n"
              "T6C02 0000000000000000\nWritten for another wording.\n");
    Run run = runTool({QStringLiteral("import"), QStringLiteral("--explanations"),
                       QStringLiteral("explanations.txt"), QStringLiteral("pool.txt")},
                      dir.path());
    // A stale explanation is still imported, so the summary counts 2 explanations, and its warning
    // on stderr keeps the status at 0.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        run.out.contains(QStringLiteral("2 questions, 1 hints, 0 figure rows, 2 explanations")),
        qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("warning: explanations.txt:5: T6C02: the explanation "
                                             "was written for another wording")),
             qPrintable(run.err));

    // check runs on Vask2.mdb in the working folder, the database just written by the import.
    run = runTool({QStringLiteral("check")}, dir.path());
    // Missing and stale explanations are warnings: the exit status stays that of the pool.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        run.out.contains(QStringLiteral("Technician: 1 of 2 questions have a current explanation")),
        qPrintable(run.out));
    // The stale line gives the fingerprint that the question's present wording has, so the
    // explanation can be rewritten for it.
    QVERIFY2(run.out.contains(QStringLiteral(
                 "Technician: warning: 1 stale explanation(s): T6C02 (now ebb62d6b015dae03)")),
             qPrintable(run.out));

    // A block that names an answer by its letter, or a number no question has, stops the
    // import as a bad question block does.
    for (const QByteArray& bad : {QByteArray("T1A01 05040d7b9d8d27fa\nThe answer C is right.\n"),
                                  QByteArray("T9Z99 05040d7b9d8d27fa\nNo such question.\n")}) {
        writeFile(dir.filePath(QStringLiteral("bad.txt")), bad);
        run = runTool({QStringLiteral("import"), QStringLiteral("-o"), QStringLiteral("other.mdb"),
                       QStringLiteral("--explanations"), QStringLiteral("bad.txt"),
                       QStringLiteral("pool.txt")},
                      dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("bad.txt:1: ")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other.mdb"))));
    }
}

QTEST_GUILESS_MAIN(TestPoolTool)
#include "tst_pooltool.moc"
