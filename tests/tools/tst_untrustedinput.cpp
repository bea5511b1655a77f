// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool given damaged or hostile files: each gives a clear message and status within
// seconds, and nothing is written but what the user asked for.
#include "support/fixtures.h"
#include "support/pooltool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using pooltool::Run;

namespace {
// Long enough for any of these runs on a slow machine, short against "for ever".
constexpr int kPatienceMs = 20000;

const QByteArray kPoolText = "T6C02 (A)\n"
                             "What is component 1 in figure T-1?\n"
                             "A. Resistor\nB. Transistor\nC. Battery\nD. Connector\n"
                             "~~\n";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

void makePipe(const QString& path)
{
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}
} // namespace

class TestUntrustedInput : public QObject {
    Q_OBJECT
private slots:
    void namedPipesAreRefused_data();
    void namedPipesAreRefused();
    void checkAgreesWithTheProgram_data();
    void checkAgreesWithTheProgram();
    void exportWritesOnlyWhatImportReads_data();
    void exportWritesOnlyWhatImportReads();
};

void TestUntrustedInput::namedPipesAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pipe"); // the file made a named pipe
    QTest::addColumn<QString>("report");
    const QString reason = "it is not a regular file but a named pipe";
    QTest::addRow("check") << QStringList{"check"} << "Vask2.mdb"
                           << "\"Vask2.mdb\" cannot be used: " + reason;
    QTest::addRow("export") << QStringList{"export"} << "Vask2.mdb"
                            << "\"Vask2.mdb\" cannot be used: " + reason;
    QTest::addRow("import from text") << QStringList{"import", "pool.txt"} << "pool.txt"
                                      << "pool.txt: " + reason;
    QTest::addRow("import of a figure")
        << QStringList{"import", "--figure", "T-1=T1.png", "good.txt"} << "T1.png"
        << "figure T-1.png: T1.png: " + reason;
    QTest::addRow("import from a question folder") << QStringList{"import", "T"} << "T/T1A01"
                                                   << "T/T1A01: " + reason;
}

void TestUntrustedInput::namedPipesAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, pipe);
    QFETCH(QString, report);
    QTemporaryDir dir;
    writeFile(dir.filePath("good.txt"), kPoolText);
    QVERIFY(QDir(dir.path()).mkdir("T"));
    writeFile(dir.filePath("T/T6C02"), kPoolText);
    makePipe(dir.filePath(pipe));

    const Run run = pooltool::run(arguments, dir.path(), kPatienceMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(report), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath("Vask2.mdb")) || pipe == u"Vask2.mdb");
}

void TestUntrustedInput::checkAgreesWithTheProgram_data()
{
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<QString>("finding");
    QTest::addRow("no questions") << false
                                  << "Vask2.mdb: table pool holds no questions, so Vorpella "
                                     "cannot use it";
    QTest::addRow("blank record")
        << true << "Vask2.mdb: pool record 2: the record is blank, all its fields are empty";
}

void TestUntrustedInput::checkAgreesWithTheProgram()
{
    QFETCH(bool, withRecords);
    QFETCH(QString, finding);
    QTemporaryDir dir;
    std::vector<fixtures::PoolRow> rows;
    if (withRecords)
        rows = {fixtures::poolRow("T1A01", 1), fixtures::PoolRow{}};
    fixtures::writeSqlitePool(dir.filePath("Vask2.mdb"), rows);
    const Run run = pooltool::run({"check"}, dir.path(), kPatienceMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(finding + "\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("1 problem(s) found"));
}

void TestUntrustedInput::exportWritesOnlyWhatImportReads_data()
{
    QTest::addColumn<QVariantList>("record"); // question, A to D
    QTest::addColumn<QString>("report");
    QTest::addRow("NUL in the question")
        << QVariantList{QByteArray("Which\0one?", 10), "a", "b", "c", "d"}
        << "Vask2.mdb:2: T1A02: a field holds control characters (such as NUL), which the text "
           "cannot carry; left out";
    QTest::addRow("empty answer") << QVariantList{"Q?", "a", "  ", "c", "d"}
                                  << "Vask2.mdb:2: T1A02: answer B is empty; left out";
    QTest::addRow("null answer") << QVariantList{"Q?", "a", "b", QVariant(), "d"}
                                 << "Vask2.mdb:2: T1A02: answer C is empty; left out";
    QTest::addRow("empty question") << QVariantList{"", "a", "b", "c", "d"}
                                    << "Vask2.mdb:2: T1A02: the question is empty; left out";
    QTest::addRow("question that reads as an answer line")
        << QVariantList{"B. or not B?", "a", "b", "c", "d"}
        << "Vask2.mdb:2: T1A02: its text would not read back as one question";
    QTest::addRow("question that reads as the end")
        << QVariantList{"~~~end of question pool text~~~", "a", "b", "c", "d"}
        << "Vask2.mdb:2: T1A02: its text would not read back as one question";
}

void TestUntrustedInput::exportWritesOnlyWhatImportReads()
{
    QFETCH(QVariantList, record);
    QFETCH(QString, report);
    QTemporaryDir dir;
    fixtures::writeSqlitePool(dir.filePath("Vask2.mdb"),
                              {fixtures::poolRow("T1A01", 1),
                               {"T1A02", record[0], record[1], record[2], record[3], record[4], 2},
                               fixtures::poolRow("T1A03", 3)});
    const Run run = pooltool::run({"export", "-o", "pool.txt"}, dir.path(), kPatienceMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(report), qPrintable(run.err));

    // What was written imports without a word, and holds the other questions.
    const Run import =
        pooltool::run({"import", "-o", "back.mdb", "pool.txt"}, dir.path(), kPatienceMs);
    QVERIFY2(import.exitCode == 0, qPrintable(import.err));
    auto back = fixtures::openDatabase(dir.filePath("back.mdb"));
    QVERIFY(back);
    QCOMPARE(back->pool().rowCount(), 2);
    QCOMPARE(back->pool().value(0, 0), QStringLiteral("T1A01"));
    QCOMPARE(back->pool().value(1, 0), QStringLiteral("T1A03"));
}

QTEST_GUILESS_MAIN(TestUntrustedInput)
#include "tst_untrustedinput.moc"
