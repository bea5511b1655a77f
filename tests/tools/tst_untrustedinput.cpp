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

QTEST_GUILESS_MAIN(TestUntrustedInput)
#include "tst_untrustedinput.moc"
