// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/progressfile.h"
#include "progress/store.h"
#include "progress/transfer.h"
#include "progresstest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

using namespace progresstest;
using progress::Fault;
using progress::Store;

namespace {

// A store standing for one computer, in a folder of its own.
struct Computer {
    // The folder is declared before the store, so the store opens in a folder that already exists
    // and, members being destroyed in reverse order, closes before the folder is removed.
    // openStore may give null, which is why each test checks the store before use.
    QTemporaryDir dir;
    std::unique_ptr<Store> store = openStore(dir.path());

    // The store's own file on disk; answerCount, fileBytes and integrity read it directly to see
    // what the store really holds.
    QString file() const { return dir.filePath(progress::kProgressFileName); }
    // Writes the store's records to a file of that name in the same folder and returns the path
    // whether or not the export worked. A failure is only logged, so it shows up later in what an
    // import of the file reports.
    QString exportTo(const QString& name) const
    {
        const QString path = QDir(dir.path()).filePath(name);
        const progress::TransferResult result = progress::exportProgress(*store, path);
        if (const auto* failure = std::get_if<QString>(&result))
            qWarning() << *failure;
        return path;
    }
};

// Builds a finished exam at testTime(atSeconds) from the given questions, which are moved in.
progress::ExamRecord exam(const progress::PoolKey& pool, qint64 atSeconds,
                          std::vector<progress::ExamQuestion> questions)
{
    return {pool, testTime(atSeconds), std::move(questions), 1};
}

// Everything a store holds, a line a record, in a fixed order: two stores that hold the same
// records give the same lines.
QStringList contents(Store& store)
{
    // The read gives either the records or a Fault; an unreadable store becomes the single line
    // "unreadable", so comparisons fail plainly instead of reaching into a missing alternative.
    const std::variant<progress::SharedRecords, Fault> read = store.sharedRecords();
    if (!std::holds_alternative<progress::SharedRecords>(read))
        return {QStringLiteral("unreadable")};
    const progress::SharedRecords& records = std::get<progress::SharedRecords>(read);
    QStringList lines;
    // Answers name their pool by index into records.pools, and at() throws if that index is out of
    // range. Each line starts with the record's id, so two answers alike in pool, question, result
    // and time stay two lines; that is how the tests see that such answers were not merged.
    for (const auto& a : records.answers) {
        lines.append(QStringLiteral("answer %1 %2 %3 %4 %5 %6")
                         .arg(QString::fromLatin1(a.id.hex()),
                              records.pools.at(std::size_t(a.pool)).displayName(), a.question)
                         .arg(a.correct)
                         .arg(a.answeredAtMs)
                         .arg(int(a.source)));
    }
    // After pool, time and pass mark, each exam line lists its questions in order, each with the
    // id of its answer record; answerIds is read in step with questions, and at(i) throws if it is
    // shorter.
    for (const auto& e : records.exams) {
        QString line = QStringLiteral("exam %1 %2 %3 %4")
                           .arg(QString::fromLatin1(e.id.hex()),
                                records.pools.at(std::size_t(e.pool)).displayName())
                           .arg(e.finishedAtMs)
                           .arg(e.passMark);
        for (std::size_t i = 0; i < e.questions.size(); ++i) {
            line += QStringLiteral(" %1:%2:%3:%4")
                        .arg(e.questions[i].question)
                        .arg(e.questions[i].chosen)
                        .arg(e.questions[i].key)
                        .arg(QString::fromLatin1(e.answerIds.at(i).hex()));
        }
        lines.append(line);
    }
    // Sorting removes any dependence on the order the store returns records, so stores that took
    // the same records in different orders give equal lists.
    lines.sort();
    return lines;
}

// Folds both outcomes into one list: a failure becomes a one-line list holding its message, so
// tests compare refusals and reports with the same QCOMPARE.
QStringList imported(Store& store, const QString& path)
{
    const progress::TransferResult result = progress::importProgress(store, path, {nowLimits()});
    if (const auto* failure = std::get_if<QString>(&result))
        return {*failure};
    return std::get<QStringList>(result);
}

// Writes `bytes` as the file `path`.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failing QVERIFY or QCOMPARE here returns only from writeFile; the caller goes on, though
    // the test is already marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The laptop answered 5 quiz and study questions and finished an exam of 3; the desktop 4
// and an exam of 2, some of the same questions at the same moments.
void answerOnBoth(Computer& laptop, Computer& desktop)
{
    // A failure here leaves only answerOnBoth, so each caller checks QTest::currentTestFailed()
    // before using the stores.
    QVERIFY(laptop.store && desktop.store);
    // A false result from addAnswers or addExam is taken as success. The laptop's answers use
    // three pools, two periods of the technician pool and the G pool of unknown period, so
    // contents must name each.
    QVERIFY(!laptop.store->addAnswers({
        answer(technician2026(), QStringLiteral("T1A01"), true, 100),
        answer(technician2026(), QStringLiteral("T1A02"), false, 110),
        answer(technician2026(), QStringLiteral("T1A02"), true, 120, progress::AnswerSource::Study),
        answer(technician2022(), QStringLiteral("T1A01"), false, 130),
    }));
    QVERIFY(!laptop.store->addAnswers(
        {answer(progress::PoolKey::unknownPeriod(u'G'), QStringLiteral("G2B03"), true, 140)}));
    QVERIFY(!laptop.store->addExam(exam(technician2026(), 150,
                                        {{QStringLiteral("T1A01"), 1, 1},
                                         {QStringLiteral("T5B07"), 0, 2},
                                         {QStringLiteral("T6A02"), 3, 4}})));
    // The desktop's first answer matches one of the laptop's in every field shown, yet gets its
    // own id, so the union must keep both.
    QVERIFY(!desktop.store->addAnswers({
        // The same question, right, at the same second: still another answer.
        answer(technician2026(), QStringLiteral("T1A01"), true, 100),
        answer(technician2026(), QStringLiteral("T3C04"), false, 200),
        answer(technician2026(), QStringLiteral("T3C04"), true, 210, progress::AnswerSource::Study),
        answer(technician2026(), QStringLiteral("T3C05"), true, 220),
    }));
    QVERIFY(!desktop.store->addExam(
        exam(technician2026(), 300,
             {{QStringLiteral("T1A01"), 2, 2}, {QStringLiteral("T2A01"), 1, 3}})));
}

} // namespace

// Each private slot is run by QTest as a test; a slot ending in _data supplies the rows its
// namesake runs once each.
class ProgressTransferTest : public QObject {
    Q_OBJECT
private slots:
    void exchangeGivesEqualUnions_data();
    void exchangeGivesEqualUnions();
    void reportCountsWhatIsNew();
    void damagedFileIsReadWhereWhole_data();
    void damagedFileIsReadWhereWhole();
    void refusedFiles_data();
    void refusedFiles();
    void textsSurviveTheFile();
    void impossibleRecordsAreSkipped_data();
    void impossibleRecordsAreSkipped();
    void exportTargetsRefused_data();
    void exportTargetsRefused();
    void stoppedImportAddsNothing();
};

void ProgressTransferTest::exchangeGivesEqualUnions_data()
{
    // Runs the exchange in both orders; the union must not depend on which computer reads first.
    QTest::addColumn<bool>("laptopFirst");
    QTest::addRow("laptop's file first") << true;
    QTest::addRow("desktop's file first") << false;
}

void ProgressTransferTest::exchangeGivesEqualUnions()
{
    QFETCH(bool, laptopFirst);
    Computer laptop;
    Computer desktop;
    answerOnBoth(laptop, desktop);
    // answerOnBoth failed, so a store may be null or half filled; nothing after this would mean
    // anything.
    if (QTest::currentTestFailed())
        return;
    const QStringList laptopOwn = contents(*laptop.store);
    const QStringList desktopOwn = contents(*desktop.store);
    // Five answers plus one exam line for the laptop, four plus one for the desktop.
    QCOMPARE(laptopOwn.size(), 5 + 1);
    QCOMPARE(desktopOwn.size(), 4 + 1);
    // A sync tool's copy of the laptop's first file, made before its second exam.
    const QString conflictCopy =
        laptop.exportTo(QStringLiteral("progress (conflicted copy).jsonl"));

    // Each computer exports to "out.jsonl" in its own folder, so the two exports never overwrite
    // each other.
    Computer* first = laptopFirst ? &laptop : &desktop;
    Computer* second = laptopFirst ? &desktop : &laptop;
    // Each reads the other's file, in turn, twice; the laptop goes on studying meanwhile.
    for (int round = 0; round < 2; ++round) {
        imported(*second->store, first->exportTo(QStringLiteral("out.jsonl")));
        imported(*first->store, second->exportTo(QStringLiteral("out.jsonl")));
        // The exam at 400 is added after round 0's exchange, so only round 1 carries it to the
        // other computer, and round 1 must add none of the records already traded.
        if (round == 0) {
            QVERIFY(!laptop.store->addExam(
                exam(technician2026(), 400, {{QStringLiteral("T7A01"), 4, 4}})));
        }
    }
    // The conflicted copy was made before any exchange and holds the laptop's original five
    // answers, all of which the desktop already has; first() is the answers line of the report.
    QCOMPARE(imported(*desktop.store, conflictCopy).first(),
             QStringLiteral("5 answers read, 0 new"));

    const QStringList laptopUnion = contents(*laptop.store);
    QCOMPARE(contents(*desktop.store), laptopUnion);
    // Every record of each, once.
    QCOMPARE(laptopUnion.size(), laptopOwn.size() + desktopOwn.size() + 1);
    for (const QString& line : laptopOwn + desktopOwn)
        QVERIFY2(laptopUnion.contains(line), qPrintable(line));
    // The exams' answers count once each, with the others: 5 + 4 and 3 + 2 + 1.
    for (const Computer* computer : {&laptop, &desktop}) {
        // 5 + 4 plain answers plus one answer for each exam question, 3 + 2 + 1, gives 15, the
        // same number history lists, beside the three exams.
        QCOMPARE(answerCount(computer->file()), 5 + 4 + 3 + 2 + 1);
        const auto history = std::get<progress::History>(computer->store->history());
        QCOMPARE(history.exams.size(), std::size_t(3));
        QCOMPARE(history.answers.size(), std::size_t(15));
    }
}

void ProgressTransferTest::reportCountsWhatIsNew()
{
    Computer laptop;
    Computer desktop;
    answerOnBoth(laptop, desktop);
    if (QTest::currentTestFailed())
        return;
    const QString file = laptop.exportTo(QStringLiteral("laptop.jsonl"));
    // All five of the laptop's answers are new to the desktop, including the one that matches a
    // desktop answer but has its own id.
    QCOMPARE(imported(*desktop.store, file),
             (QStringList{QStringLiteral("5 answers read, 5 new"),
                          QStringLiteral("1 finished exam read, 1 new")}));
    QCOMPARE(imported(*desktop.store, file),
             (QStringList{QStringLiteral("5 answers read, 0 new"),
                          QStringLiteral("1 finished exam read, 0 new")}));
    // The laptop reads its own answers back with the desktop's.
    QCOMPARE(imported(*laptop.store, desktop.exportTo(QStringLiteral("desktop.jsonl"))),
             (QStringList{QStringLiteral("9 answers read, 4 new"),
                          QStringLiteral("2 finished exams read, 1 new")}));
    // The counts written are 9 answers, not the 15 in the file: the answers that belong to exams
    // are not reported among them.
    const progress::TransferResult written =
        progress::exportProgress(*laptop.store, laptop.dir.filePath(QStringLiteral("all.jsonl")));
    QCOMPARE(std::get<QStringList>(written),
             (QStringList{QStringLiteral("9 answers written"),
                          QStringLiteral("2 finished exams written")}));
}

void ProgressTransferTest::damagedFileIsReadWhereWhole_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<QStringList>("report");
    // 0: cut in the middle of the last line, 1: a line in the middle overwritten, 2: the last
    // line whole but without its end, 3: a line of an unknown kind, 4: an answer with a wrong
    // field, 5: the file cut inside the exam's line.
    const QString skippedOne = QStringLiteral("1 damaged line was skipped");
    // Half the exam line and its newline are cut: all five answers stay, the exam is lost and
    // counted as skipped.
    QTest::addRow("cut in the last line")
        << 0
        << QStringList{QStringLiteral("5 answers read, 5 new"),
                       QStringLiteral("0 finished exams read, 0 new"), skippedOne};
    // The second answer's line is damaged, so four answers and the exam remain.
    QTest::addRow("a line overwritten")
        << 1
        << QStringList{QStringLiteral("4 answers read, 4 new"),
                       QStringLiteral("1 finished exam read, 1 new"), skippedOne};
    // A whole last line is read even without its newline, and nothing is reported as skipped.
    QTest::addRow("last line without its end")
        << 2
        << QStringList{QStringLiteral("5 answers read, 5 new"),
                       QStringLiteral("1 finished exam read, 1 new")};
    // A line of a kind the reader does not know is skipped and counted, while everything around it
    // is still taken.
    QTest::addRow("a line of another kind")
        << 3
        << QStringList{QStringLiteral("5 answers read, 5 new"),
                       QStringLiteral("1 finished exam read, 1 new"), skippedOne};
    // The third answer's "correct" becomes a string, so that one answer is skipped.
    QTest::addRow("an answer right and wrong")
        << 4
        << QStringList{QStringLiteral("4 answers read, 4 new"),
                       QStringLiteral("1 finished exam read, 1 new"), skippedOne};
}

void ProgressTransferTest::damagedFileIsReadWhereWhole()
{
    QFETCH(int, damage);
    QFETCH(QStringList, report);
    Computer laptop;
    Computer desktop;
    answerOnBoth(laptop, desktop);
    if (QTest::currentTestFailed())
        return;
    const QString path = laptop.exportTo(QStringLiteral("laptop.jsonl"));
    QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.endsWith('\n'));
    // The header, five answers, the exam.
    QList<QByteArray> lines = bytes.split('\n');
    // The file ends with a newline, so the split gives an empty last element, hence the final + 1;
    // joining with '\n' later puts that newline back.
    QCOMPARE(lines.size(), 1 + 5 + 1 + 1);
    switch (damage) {
    case 0:
        // For an exam line of 200 bytes this cuts 101 bytes: the newline and the line's last 100
        // bytes.
        bytes.chop(lines[6].size() / 2 + 1);
        break;
    case 1:
        // Twenty bytes starting at offset 10 become NUL bytes; the line keeps its length but no
        // longer parses.
        lines[2].replace(10, 20, QByteArray(20, '\0'));
        bytes = lines.join('\n');
        break;
    case 2:
        bytes.chop(1);
        break;
    case 3:
        bytes.append("{\"note\":\"from a later release\"}\n");
        break;
    case 4:
        lines[3].replace("\"correct\":true", "\"correct\":\"yes\"");
        lines[3].replace("\"correct\":false", "\"correct\":\"no\"");
        bytes = lines.join('\n');
        break;
    }
    writeFile(path, bytes);
    QCOMPARE(imported(*desktop.store, path), report);
    // What was read whole is there once; reading the same file again adds nothing.
    const QStringList again = imported(*desktop.store, path);
    // section(u',', 0, 0) keeps "5 answers read" or "4 answers read", so the second import must
    // read the same answers and find none new.
    QCOMPARE(again.first(), report.first().section(u',', 0, 0) + QStringLiteral(", 0 new"));
}

void ProgressTransferTest::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // A whole, valid answer line, so each refusal rests on the header alone.
    const QByteArray answerLine =
        "{\"answer\":\"0123456789abcdef0123456789abcdef\",\"pool\":[\"T\",\"\",\"\",\"\"],"
        "\"question\":\"T1A01\",\"correct\":true,\"at\":5,\"source\":\"quiz\"}\n";
    QTest::addRow("newer format")
        << QByteArray("{\"format\":\"vorpella-progress\",\"version\":2,\"computer\":\"x\"}\n") +
               answerLine
        << QStringLiteral("it was written by a newer version of Vorpella (its format is 2; this "
                          "version reads formats up to 1)");
    // A valid answer without a header before it is still refused.
    QTest::addRow("no header") << answerLine << QStringLiteral("it is no Vorpella progress file");
    QTest::addRow("notes") << QByteArray("My notes for the exam\n")
                           << QStringLiteral("it is no Vorpella progress file");
    QTest::addRow("empty") << QByteArray() << QStringLiteral("it is no Vorpella progress file");
    // Version 0 has its own message, apart from the one for versions newer than this reader.
    QTest::addRow("version zero")
        << QByteArray("{\"format\":\"vorpella-progress\",\"version\":0}\n") + answerLine
        << QStringLiteral("it is a Vorpella progress file of an unknown format");
    // "fifo" marks the row whose file is made as a named pipe instead of being written.
    QTest::addRow("a named pipe") << QByteArray("fifo")
                                  << QStringLiteral("it is not a regular file but a named pipe");
}

void ProgressTransferTest::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    Computer desktop;
    QVERIFY(desktop.store);
    // The store holds one answer before the import; still holding one afterwards shows the refused
    // file added nothing.
    QVERIFY(
        !desktop.store->addAnswers({answer(technician2026(), QStringLiteral("T1A01"), true, 1)}));
    const QString path = desktop.dir.filePath(QStringLiteral("in.jsonl"));
    // mkfifo creates a POSIX named pipe with owner read and write rights; the test needs it to
    // succeed.
    if (bytes == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        writeFile(path, bytes);
    const QByteArray before = fileBytes(desktop.file());
    // The refusal names the path as given, with the reason ending in a full stop.
    QCOMPARE(imported(*desktop.store, path),
             QStringList{QStringLiteral("\"%1\" cannot be imported: %2.").arg(path, reason)});
    QCOMPARE(answerCount(desktop.file()), 1);
}

void ProgressTransferTest::textsSurviveTheFile()
{
    // A pool title with quotes, a backslash, a line break and letters beyond ASCII.
    const progress::PoolKey odd{u'E', QStringLiteral("Extra \"Class\" \\ Pool\nÄ—ü"),
                                QDate(2024, 7, 1), QDate(2028, 6, 30)};
    Computer laptop;
    Computer desktop;
    QVERIFY(laptop.store && desktop.store);
    QVERIFY(!laptop.store->addAnswers({answer(odd, QStringLiteral("E1A01"), true, -5)}));
    const QString path = laptop.exportTo(QStringLiteral("odd.jsonl"));
    // A line break inside a title would break the file into lines that mean nothing.
    QCOMPARE(fileBytes(path).count('\n'), 2);
    QCOMPARE(imported(*desktop.store, path).first(), QStringLiteral("1 answer read, 1 new"));
    // contents compares the pools' display names, so the title must come back byte for byte.
    QCOMPARE(contents(*desktop.store), contents(*laptop.store));
}

namespace {
// A valid header and a full technician pool of element, title, first and last day; the lines built
// below are written after it as is.
const QByteArray kHeader = "{\"format\":\"vorpella-progress\",\"version\":1,\"computer\":\"x\"}\n";
const QByteArray kTechnician =
    "[\"T\",\"2026-2030 Technician Class Question Pool\",\"2026-07-01\",\"2030-06-30\"]";

// Each line gets a fresh random id, so no two built lines are the same record; the time is given
// in milliseconds.
QByteArray answerLine(const QByteArray& pool, qint64 atMs)
{
    return "{\"answer\":\"" + progress::RecordId::random().hex() + "\",\"pool\":" + pool +
           ",\"question\":\"T1A01\",\"correct\":false,\"at\":" + QByteArray::number(atMs) +
           ",\"source\":\"quiz\"}\n";
}

QByteArray examLine(char element, int questions, int passMark, qint64 atMs)
{
    QByteArray line = "{\"exam\":\"" + progress::RecordId::random().hex() + "\",\"pool\":[\"" +
                      QByteArray(1, element) +
                      "\",\"\",\"\",\"\"],\"at\":" + QByteArray::number(atMs) +
                      ",\"passMark\":" + QByteArray::number(passMark) + ",\"questions\":[";
    for (int i = 0; i < questions; ++i) {
        // A comma goes before every question but the first; each question carries its own fresh
        // answer id.
        line += (i > 0 ? "," : "") + QByteArray("[\"") + element + "1A01\",1,1,\"" +
                progress::RecordId::random().hex() + "\"]";
    }
    return line + "]}\n";
}
} // namespace

void ProgressTransferTest::impossibleRecordsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    // Times built from now stay a fixed distance from the moment of the test, whenever it runs.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 hour = 3600 * 1000;
    // A wrong answer that would stay the latest for ever.
    QTest::addRow("dated 2099") << answerLine(kTechnician, 4070908800000);
    QTest::addRow("dated 2^53 ms") << answerLine(kTechnician, 9007199254740992);
    // Two days ahead of now, so it stays in the future however long the test takes.
    QTest::addRow("dated two days ahead") << answerLine(kTechnician, now + 48 * hour);
    QTest::addRow("dated 1999") << answerLine(kTechnician, 946684800000 - hour);
    QTest::addRow("dated before 1970") << answerLine(kTechnician, -283458);
    QTest::addRow("element Z") << answerLine("[\"Z\",\"\",\"\",\"\"]", now);
    QTest::addRow("element é") << answerLine("[\"\xc3\xa9\",\"\",\"\",\"\"]", now);
    QTest::addRow("no element") << answerLine("[\"\",\"\",\"\",\"\"]", now);
    QTest::addRow("period reversed")
        << answerLine("[\"T\",\"Pool\",\"2030-06-30\",\"2026-07-01\"]", now);
    QTest::addRow("exam of no question") << examLine('T', 0, 0, now);
    QTest::addRow("pass mark 1000") << examLine('T', 35, 1000, now);
    QTest::addRow("pass mark 0") << examLine('T', 35, 0, now);
    QTest::addRow("Technician exam of 200") << examLine('T', 200, 26, now);
    QTest::addRow("Extra exam of 51") << examLine('E', 51, 37, now);
    QTest::addRow("exam dated 287396 ms") << examLine('T', 35, 26, 287396);
}

void ProgressTransferTest::impossibleRecordsAreSkipped()
{
    QFETCH(QByteArray, line);
    Computer desktop;
    QVERIFY(desktop.store);
    const QString path = desktop.dir.filePath(QStringLiteral("in.jsonl"));
    // The same file with records that are possible beside it: those are taken.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Header, the impossible line, then one possible answer and one possible exam: exactly those
    // two must be taken and exactly one line skipped.
    writeFile(path, kHeader + line + answerLine(kTechnician, now) + examLine('E', 50, 37, now));
    QCOMPARE(imported(*desktop.store, path),
             (QStringList{QStringLiteral("1 answer read, 1 new"),
                          QStringLiteral("1 finished exam read, 1 new"),
                          QStringLiteral("1 damaged line was skipped")}));
}

void ProgressTransferTest::exportTargetsRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // Each target is the store's file name with the row's suffix added; the empty suffix is the
    // store file itself.
    const QString own = QStringLiteral("it is a log that belongs to the progress file");
    QTest::addRow("the store") << QString() << QStringLiteral("it is the progress file itself");
    QTest::addRow("its shared memory") << QStringLiteral("-shm") << own;
    QTest::addRow("its write-ahead log") << QStringLiteral("-wal") << own;
    // This file does not exist, yet the name alone must be refused.
    QTest::addRow("its journal, not there") << QStringLiteral("-journal") << own;
    QTest::addRow("a named pipe") << QStringLiteral("fifo")
                                  << QStringLiteral("it is not a regular file but a named pipe");
}

void ProgressTransferTest::exportTargetsRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    Computer laptop;
    QVERIFY(laptop.store);
    QVERIFY(
        !laptop.store->addAnswers({answer(technician2026(), QStringLiteral("T1A01"), true, 1)}));
    QString path = laptop.file() + target;
    if (target == u"fifo") {
        // The pipe gets its own name in the folder instead of a suffix to the store's file.
        path = laptop.dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // The target's bytes before the export; a pipe has none to compare.
    const QByteArray before = target == u"fifo" ? QByteArray() : fileBytes(path);
    // Through another spelling of the same name, too.
    const QString spelled =
        QFileInfo(path).absolutePath() + QStringLiteral("/./") + QFileInfo(path).fileName();
    const progress::TransferResult result = progress::exportProgress(*laptop.store, spelled);
    QCOMPARE(std::get<QString>(result),
             QStringLiteral("Your progress cannot be written to \"%1\": %2.").arg(spelled, reason));
    // The refused target is left byte for byte as it was.
    if (target != u"fifo")
        QCOMPARE(fileBytes(path), before);
    // The store goes on working.
    QVERIFY(
        !laptop.store->addAnswers({answer(technician2026(), QStringLiteral("T1A02"), true, 2)}));
    QCOMPARE(answerCount(laptop.file()), 2);
    QCOMPARE(integrity(laptop.file()), QStringLiteral("ok"));
}

void ProgressTransferTest::stoppedImportAddsNothing()
{
    Computer laptop;
    Computer desktop;
    std::vector<progress::AnswerRecord> many;
    // 20000 answers, alternately right and wrong, at times 0 to 19999, enough for progress to be
    // told many times.
    for (int i = 0; i < 20000; ++i)
        many.push_back(answer(technician2026(), QStringLiteral("T1A01"), i % 2 == 0, i));
    QVERIFY(!laptop.store->addAnswers(many));
    const QString path = laptop.exportTo(QStringLiteral("many.jsonl"));
    // Stopped while its records are added: the share told has passed the reading.
    QList<double> told;
    const progress::TransferResult result =
        progress::importProgress(*desktop.store, path, {nowLimits(), [&](double share) {
                                                            told << share;
                                                            return share < 0.5;
                                                        }});
    QCOMPARE(std::get<QString>(result),
             QStringLiteral("The import was stopped; nothing was added."));
    // The last share told is the one that stopped the import; shares never go back, and the
    // desktop holds no answer afterwards, so a stopped import keeps none of what it had read.
    QVERIFY(!told.isEmpty());
    QVERIFY(told.back() >= 0.5);
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QCOMPARE(answerCount(desktop.file()), 0);
}

// Builds a main without a GUI application that runs every test slot of the class.
QTEST_GUILESS_MAIN(ProgressTransferTest)
#include "tst_progresstransfer.moc"
