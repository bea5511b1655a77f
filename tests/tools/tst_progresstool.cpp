// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool progress export and import as users run them, on the progress file of the
// data folder that $XDG_DATA_HOME names.
#include "progress/store.h"
#include "support/pooltool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using pooltool::Run;

namespace {

// A computer's data home, with a progress file holding `answers` answers and one exam.
struct DataHome {
    QTemporaryDir dir;

    QString folder() const { return dir.filePath(QStringLiteral("vorpella")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        return environment;
    }
    Run run(const QStringList& arguments) const
    {
        return pooltool::run(arguments, dir.path(), 60000, environment());
    }
    int answerCount() const
    {
        progress::Store::OpenResult opened = progress::Store::open(folder());
        if (!std::holds_alternative<progress::Store::Opened>(opened))
            return -1;
        const auto history = std::get<progress::Store::Opened>(opened).store->history();
        return std::holds_alternative<progress::History>(history)
                   ? int(std::get<progress::History>(history).answers.size())
                   : -1;
    }
};

const progress::PoolKey kTechnician{u'T',
                                    QStringLiteral("2026-2030 Technician Class Question Pool"),
                                    QDate(2026, 7, 1), QDate(2030, 6, 30)};

void record(const DataHome& home, int answers)
{
    progress::Store::OpenResult opened = progress::Store::open(home.folder());
    QVERIFY(std::holds_alternative<progress::Store::Opened>(opened));
    progress::Store& store = *std::get<progress::Store::Opened>(opened).store;
    std::vector<progress::AnswerRecord> records;
    for (int i = 0; i < answers; ++i) {
        records.push_back({kTechnician, QStringLiteral("T1A%1").arg(i + 1, 2, 10, QChar(u'0')),
                           i % 3 != 0, QDateTime::fromSecsSinceEpoch(1767225600 + i, Qt::UTC),
                           progress::AnswerSource::Quiz});
    }
    QVERIFY(!store.addAnswers(records));
    QVERIFY(!store.addExam({kTechnician,
                            QDateTime::fromSecsSinceEpoch(1767226600, Qt::UTC),
                            {{QStringLiteral("T2A01"), 1, 1}, {QStringLiteral("T2A02"), 3, 2}},
                            1}));
}

QStringList lines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestProgressTool : public QObject {
    Q_OBJECT
private slots:
    void exportAndImportBetweenComputers();
    void newerFileIsRefused();
    void exportWithoutProgress();
    void exportDoesNotReplaceTheStore();
    void storeThatIsNoFileIsToldOnOneLine();
    void helpNamesTheCommands();
    void usageErrors_data();
    void usageErrors();
};

void TestProgressTool::exportAndImportBetweenComputers()
{
    DataHome laptop;
    DataHome desktop;
    record(laptop, 12);
    record(desktop, 3);
    const QString file = laptop.dir.filePath(QStringLiteral("laptop progress.jsonl"));

    Run run = laptop.run({QStringLiteral("progress"), QStringLiteral("export"), file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(lines(run.out), (QStringList{QStringLiteral("12 answers written"),
                                          QStringLiteral("1 finished exam written")}));
    QVERIFY(run.err.isEmpty());

    run = desktop.run({QStringLiteral("progress"), QStringLiteral("import"), file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(lines(run.out), (QStringList{QStringLiteral("12 answers read, 12 new"),
                                          QStringLiteral("1 finished exam read, 1 new")}));
    // 3 + 2 of its own, 12 + 2 of the laptop's.
    QCOMPARE(desktop.answerCount(), 19);

    run = desktop.run({QStringLiteral("progress"), QStringLiteral("import"), file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(lines(run.out), (QStringList{QStringLiteral("12 answers read, 0 new"),
                                          QStringLiteral("1 finished exam read, 0 new")}));
    QCOMPARE(desktop.answerCount(), 19);
}

void TestProgressTool::newerFileIsRefused()
{
    DataHome desktop;
    record(desktop, 2);
    const QString file = desktop.dir.filePath(QStringLiteral("later.jsonl"));
    {
        QFile later(file);
        QVERIFY(later.open(QIODevice::WriteOnly));
        later.write("{\"format\":\"vorpella-progress\",\"version\":7,\"computer\":\"x\"}\n");
    }
    const Run run = desktop.run({QStringLiteral("progress"), QStringLiteral("import"), file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(lines(run.err),
             QStringList{QStringLiteral("\"%1\" cannot be imported: it was written by a newer "
                                        "version of Vorpella (its format is 7; this version "
                                        "reads formats up to 1).")
                             .arg(file)});
    QCOMPARE(desktop.answerCount(), 4);
}

void TestProgressTool::exportWithoutProgress()
{
    DataHome fresh;
    const QString file = fresh.dir.filePath(QStringLiteral("out.jsonl"));
    const Run run = fresh.run({QStringLiteral("progress"), QStringLiteral("export"), file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("no progress has been recorded yet")),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(fresh.folder()));
}

void TestProgressTool::exportDoesNotReplaceTheStore()
{
    DataHome laptop;
    record(laptop, 2);
    const QString store = QDir(laptop.folder()).filePath(progress::kProgressFileName);
    const Run run = laptop.run({QStringLiteral("progress"), QStringLiteral("export"), store});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("it is the progress file itself")),
             qPrintable(run.err));
    QCOMPARE(laptop.answerCount(), 4);
}

void TestProgressTool::storeThatIsNoFileIsToldOnOneLine()
{
    DataHome home;
    QVERIFY(QDir().mkpath(home.folder()));
    const QString store = QDir(home.folder()).filePath(progress::kProgressFileName);
    QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    const QString file = home.dir.filePath(QStringLiteral("in.jsonl"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("{\"format\":\"vorpella-progress\",\"version\":1,\"computer\":\"x\"}\n");
    in.close();
    const Run run = home.run({QStringLiteral("progress"), QStringLiteral("import"), file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed(),
             QStringLiteral("%1: it is not a regular file but a named pipe").arg(store));
}

void TestProgressTool::helpNamesTheCommands()
{
    const Run run = pooltool::run({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("vorpella-pool progress export FILE")));
    QVERIFY(run.out.contains(QStringLiteral("vorpella-pool progress import FILE")));
}

void TestProgressTool::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("no action") << QStringList{QStringLiteral("progress")};
    QTest::addRow("no file") << QStringList{QStringLiteral("progress"), QStringLiteral("export")};
    QTest::addRow("unknown action")
        << QStringList{QStringLiteral("progress"), QStringLiteral("merge"), QStringLiteral("f")};
    QTest::addRow("two files") << QStringList{QStringLiteral("progress"), QStringLiteral("import"),
                                              QStringLiteral("a"), QStringLiteral("b")};
}

void TestProgressTool::usageErrors()
{
    QFETCH(QStringList, arguments);
    DataHome home;
    const Run run = home.run(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(lines(run.err).value(0),
             QStringLiteral("vorpella-pool: progress takes \"export FILE\" or \"import FILE\""));
    // Nothing was opened or made.
    QVERIFY(!QFile::exists(home.folder()));
}

QTEST_GUILESS_MAIN(TestProgressTool)
#include "tst_progresstool.moc"
