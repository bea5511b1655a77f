// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/recorder.h"
#include "progress/syncfolder.h"
#include "progresstest.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace progresstest;
using progress::Fault;
using progress::Store;
using progress::SyncFolder;

namespace {

// A store standing for one computer, sharing through `folder`.
struct Computer {
    QTemporaryDir dir;
    std::unique_ptr<Store> store = openStore(dir.path());

    SyncFolder sync(const QString& folder) const
    {
        return SyncFolder(folder, std::get<QString>(store->computer()));
    }
    // Every answer's identity, from the quiz, study and exams, sorted.
    QStringList answerIds() const
    {
        QStringList ids;
        sqlite::Connection::OpenResult opened =
            sqlite::Connection::openReadOnly(dir.filePath(progress::kProgressFileName));
        sqlite::Statement rows = std::get<sqlite::Connection>(opened).prepare(
            "SELECT hex(stable_id) FROM answers ORDER BY stable_id");
        while (rows.step())
            ids.append(rows.columnText(0));
        return ids;
    }
};

std::vector<progress::AnswerRecord> someAnswers(int count, int from)
{
    std::vector<progress::AnswerRecord> answers;
    for (int i = 0; i < count; ++i) {
        answers.push_back(answer(technician2026(), QStringLiteral("T1A%1").arg(i % 40 + 1),
                                 i % 3 != 0, from + i));
    }
    return answers;
}

qint64 newAnswers(const std::variant<SyncFolder::Gathered, QString>& gathered)
{
    if (const auto* failure = std::get_if<QString>(&gathered)) {
        qWarning() << *failure;
        return -1;
    }
    return std::get<SyncFolder::Gathered>(gathered).counts.answersNew;
}

// The answer lines of a progress file, by their identity.
std::multiset<QByteArray> answerLineIds(const QString& path)
{
    std::multiset<QByteArray> ids;
    for (const QByteArray& line : fileBytes(path).split('\n')) {
        if (line.startsWith("{\"answer\":\""))
            ids.insert(line.mid(11, 32));
    }
    return ids;
}

} // namespace

class SyncFolderTest : public QObject {
    Q_OBJECT
private slots:
    void twoComputersShareEverythingOnce();
    void startReadsOnlyWhatIsNew();
    void secondWriterAppendsWhileRead();
    void twoCopiesOnOneComputerAppendOnce();
    void folderRemoved();
    void recorderSharesAndReads();
    void unreadableFileIsToldOnce();
    void changesOfTheFolderAreRead();
    void ownFileGrowsByWholeLines();
    void ownFileCutBackIsFilledAgain();
    void storeOfTheSameNameIsRead();
    void ownFileThatIsNoFile_data();
    void ownFileThatIsNoFile();
    void overlongLineIsPassedOnce();
    void manyUnreadableFilesAreToldInShort();
    void answersReachTheFolderWithinSeconds();
};

void SyncFolderTest::twoComputersShareEverythingOnce()
{
    QTemporaryDir folder;
    Computer laptop;
    Computer desktop;
    QVERIFY(laptop.store && desktop.store);
    QVERIFY(!laptop.store->addAnswers(someAnswers(30, 1000)));
    QVERIFY(
        !laptop.store->addExam({technician2026(),
                                testTime(5000),
                                {{QStringLiteral("T1A01"), 1, 1}, {QStringLiteral("T1A02"), 2, 1}},
                                1}));
    QVERIFY(!desktop.store->addAnswers(someAnswers(20, 2000)));
    SyncFolder laptopSync = laptop.sync(folder.path());
    SyncFolder desktopSync = desktop.sync(folder.path());
    QVERIFY(laptopSync.ownFileName() != desktopSync.ownFileName());

    QCOMPARE(laptopSync.share(*laptop.store).value_or(QString()), QString());
    QCOMPARE(desktopSync.share(*desktop.store).value_or(QString()), QString());
    // Sharing again appends nothing: the store knows what the folder has.
    const QByteArray laptopFile = fileBytes(folder.filePath(laptopSync.ownFileName()));
    QCOMPARE(laptopSync.share(*laptop.store).value_or(QString()), QString());
    QCOMPARE(fileBytes(folder.filePath(laptopSync.ownFileName())), laptopFile);

    QCOMPARE(newAnswers(laptopSync.gather(*laptop.store, nowLimits())), 20);
    const auto desktopRead = desktopSync.gather(*desktop.store, nowLimits());
    QCOMPARE(newAnswers(desktopRead), 30);
    QCOMPARE(std::get<SyncFolder::Gathered>(desktopRead).counts.examsNew, 1);
    // A sync tool's conflict copy of the laptop's file: read, nothing in it is new.
    QVERIFY(QFile::copy(folder.filePath(laptopSync.ownFileName()),
                        folder.filePath(laptopSync.ownFileName().replace(
                            QStringLiteral(".jsonl"), QStringLiteral(".sync-conflict-1.jsonl")))));
    QCOMPARE(newAnswers(desktopSync.gather(*desktop.store, nowLimits())), 0);
    // What a computer read is not written back into its own file.
    QCOMPARE(desktopSync.share(*desktop.store).value_or(QString()), QString());
    QCOMPARE(answerLineIds(folder.filePath(desktopSync.ownFileName())).size(), std::size_t(20));

    const QStringList ids = laptop.answerIds();
    QCOMPARE(desktop.answerIds(), ids);
    QCOMPARE(ids.size(), 30 + 2 + 20);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

void SyncFolderTest::startReadsOnlyWhatIsNew()
{
    QTemporaryDir folder;
    Computer laptop;
    Computer desktop;
    QVERIFY(laptop.store && desktop.store);
    QVERIFY(!laptop.store->addAnswers(someAnswers(10, 1000)));
    QCOMPARE(laptop.sync(folder.path()).share(*laptop.store).value_or(QString()), QString());
    QCOMPARE(newAnswers(desktop.sync(folder.path()).gather(*desktop.store, nowLimits())), 10);
    // The next start reads from where the last read ended: nothing, then only what came.
    auto again = desktop.sync(folder.path()).gather(*desktop.store, nowLimits());
    QCOMPARE(std::get<SyncFolder::Gathered>(again).counts.answersRead, 0);
    QVERIFY(!laptop.store->addAnswers(someAnswers(3, 3000)));
    QCOMPARE(laptop.sync(folder.path()).share(*laptop.store).value_or(QString()), QString());
    again = desktop.sync(folder.path()).gather(*desktop.store, nowLimits());
    QCOMPARE(std::get<SyncFolder::Gathered>(again).counts.answersRead, 3);
    QCOMPARE(std::get<SyncFolder::Gathered>(again).counts.answersNew, 3);

    // The sync tool replaced the file with another of the same name: it is read again whole.
    const QString file = folder.filePath(laptop.sync(folder.path()).ownFileName());
    QByteArray bytes = fileBytes(file);
    QVERIFY(QFile::remove(file));
    {
        QFile replaced(file);
        QVERIFY(replaced.open(QIODevice::WriteOnly));
        replaced.write(bytes.replace("\"correct\":true", "\"correct\":false "));
    }
    again = desktop.sync(folder.path()).gather(*desktop.store, nowLimits());
    QCOMPARE(std::get<SyncFolder::Gathered>(again).counts.answersRead, 13);
    QCOMPARE(std::get<SyncFolder::Gathered>(again).counts.answersNew, 0);
}

void SyncFolderTest::secondWriterAppendsWhileRead()
{
    QTemporaryDir folder;
    Computer laptop;
    Computer desktop;
    QVERIFY(laptop.store && desktop.store);
    constexpr int kAnswers = 400;
    QVERIFY(!laptop.store->addAnswers(someAnswers(kAnswers, 1000)));
    // The laptop's file as the sync tool will have brought it in the end.
    const QString source = laptop.dir.filePath(QStringLiteral("whole.jsonl"));
    QCOMPARE(laptop.sync(laptop.dir.path()).share(*laptop.store).value_or(QString()), QString());
    QVERIFY(
        QFile::rename(laptop.dir.filePath(laptop.sync(laptop.dir.path()).ownFileName()), source));
    const QByteArray whole = fileBytes(source);

    // The sync tool writes it in pieces that end anywhere, mostly inside a line, while the
    // desktop reads the folder again and again: each piece waits for a read to have ended
    // since the piece before, so that the reads meet every cut.
    const QString target = folder.filePath(laptop.sync(folder.path()).ownFileName());
    std::atomic<int> reads = 0;
    std::atomic<bool> done = false;
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(target).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        int pieces = 0;
        for (qsizetype at = 0; at < whole.size() && fd >= 0; ++pieces) {
            while (reads < pieces)
                std::this_thread::yield();
            const qsizetype piece = std::min<qsizetype>(997, whole.size() - at);
            if (::write(fd, whole.constData() + at, std::size_t(piece)) != piece)
                break;
            at += piece;
        }
        if (fd >= 0)
            ::close(fd);
        done = true;
    });
    SyncFolder desktopSync = desktop.sync(folder.path());
    qint64 added = 0;
    qint64 damaged = 0;
    int failed = 0;
    while (!done) {
        const auto gathered = desktopSync.gather(*desktop.store, nowLimits());
        if (const auto* read = std::get_if<SyncFolder::Gathered>(&gathered)) {
            added += read->counts.answersNew;
            damaged += read->damagedLines;
        } else {
            ++failed;
        }
        ++reads;
    }
    writer.join();
    QCOMPARE(failed, 0);
    // A line still being written is left for the next read, never counted as damaged.
    QCOMPARE(damaged, 0);
    const auto last = desktopSync.gather(*desktop.store, nowLimits());
    added += std::get<SyncFolder::Gathered>(last).counts.answersNew;
    QCOMPARE(std::get<SyncFolder::Gathered>(last).damagedLines, 0);
    QVERIFY(reads >= whole.size() / 997);
    QCOMPARE(added, kAnswers);
    QCOMPARE(desktop.answerIds(), laptop.answerIds());
}

void SyncFolderTest::twoCopiesOnOneComputerAppendOnce()
{
    QTemporaryDir folder;
    Computer laptop;
    QVERIFY(laptop.store);
    // Two copies of the program: two connections to one store, one computer, one file.
    std::unique_ptr<Store> second = openStore(laptop.dir.path());
    QVERIFY(second);
    constexpr int kRounds = 40;
    std::atomic<int> failures = 0;
    // Made here: each connection is used by one thread only.
    const SyncFolder laptopSync = laptop.sync(folder.path());
    const auto copy = [&](Store* store, int from) {
        SyncFolder sync = laptopSync;
        for (int round = 0; round < kRounds; ++round) {
            if (store->addAnswers(someAnswers(3, from + 10 * round)) || sync.share(*store))
                ++failures;
        }
    };
    std::thread other(copy, second.get(), 100000);
    copy(laptop.store.get(), 0);
    other.join();
    QCOMPARE(failures.load(), 0);
    const std::multiset<QByteArray> lines =
        answerLineIds(folder.filePath(laptop.sync(folder.path()).ownFileName()));
    QCOMPARE(lines.size(), std::size_t(2 * kRounds * 3));
    QCOMPARE(std::set<QByteArray>(lines.begin(), lines.end()).size(), lines.size());
    QCOMPARE(
        fileBytes(folder.filePath(laptop.sync(folder.path()).ownFileName())).count("\"format\""),
        1);
}

void SyncFolderTest::folderRemoved()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("Sync"));
    QVERIFY(QDir().mkpath(folder));
    Computer laptop;
    QVERIFY(laptop.store);
    SyncFolder sync = laptop.sync(folder);
    QVERIFY(!laptop.store->addAnswers(someAnswers(5, 0)));
    QCOMPARE(sync.share(*laptop.store).value_or(QString()), QString());

    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!laptop.store->addAnswers(someAnswers(4, 100)));
    QCOMPARE(sync.share(*laptop.store).value_or(QString()), QStringLiteral("it is not there"));
    QCOMPARE(std::get<QString>(sync.gather(*laptop.store, nowLimits())),
             QStringLiteral("it is not there"));
    // Recording goes on in the store, and the folder, once back, is given all of it.
    QVERIFY(!laptop.store->addAnswers(someAnswers(2, 200)));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(sync.share(*laptop.store).value_or(QString()), QString());
    QCOMPARE(answerLineIds(QDir(folder).filePath(sync.ownFileName())).size(), std::size_t(11));
    QCOMPARE(laptop.answerIds().size(), 11);
}

void SyncFolderTest::recorderSharesAndReads()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("Sync"));
    QVERIFY(QDir().mkpath(folder));
    Computer desktop;
    QVERIFY(desktop.store);
    QVERIFY(!desktop.store->addAnswers(someAnswers(7, 0)));
    QCOMPARE(desktop.sync(folder).share(*desktop.store).value_or(QString()), QString());

    QTemporaryDir data;
    {
        progress::Recorder recorder(data.path());
        QSignalSpy trouble(&recorder, &progress::Recorder::syncTrouble);
        QSignalSpy added(&recorder, &progress::Recorder::syncRecordsAdded);
        recorder.start();
        recorder.setSyncFolder(folder);
        recorder.record(answer(technician2026(), QStringLiteral("T5A01"), true, 9000));
        recorder.flush();
        QCOMPARE(recorder.syncFolder(), folder);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0).at(0).toLongLong(), 7);
        QVERIFY(trouble.isEmpty());
        // The answer is in this computer's file: the desktop reads it.
        QCOMPARE(newAnswers(desktop.sync(folder).gather(*desktop.store, nowLimits())), 1);

        // The folder goes: one message, and recording goes on.
        QVERIFY(QDir(folder).removeRecursively());
        for (int i = 0; i < 3; ++i) {
            recorder.record(answer(technician2026(), QStringLiteral("T5A02"), false, 9100 + i));
            recorder.flush();
            recorder.readSyncFolder();
        }
        recorder.flush();
        QCOMPARE(trouble.size(), 1);
        QVERIFY2(trouble.at(0).at(0).toString().contains(folder),
                 qPrintable(trouble.at(0).at(0).toString()));
    }
    std::unique_ptr<Store> store = openStore(data.path());
    QVERIFY(store);
    QCOMPARE(std::get<progress::History>(store->history()).answers.size(), std::size_t(7 + 1 + 3));
    // The next start finds the folder kept.
    QCOMPARE(std::get<QString>(store->setting(QStringLiteral("sync.folder"))), folder);
}

void SyncFolderTest::unreadableFileIsToldOnce()
{
    QTemporaryDir folder;
    const QString later = folder.filePath(QStringLiteral("vorpella-progress-later.jsonl"));
    {
        QFile file(later);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"format\":\"vorpella-progress\",\"version\":9,\"computer\":\"x\"}\n");
    }
    QTemporaryDir data;
    progress::Recorder recorder(data.path());
    QSignalSpy trouble(&recorder, &progress::Recorder::syncTrouble);
    recorder.start();
    recorder.setSyncFolder(folder.path());
    for (int i = 0; i < 3; ++i) {
        recorder.record(answer(technician2026(), QStringLiteral("T5A02"), false, 9100 + i));
        recorder.flush();
        recorder.readSyncFolder();
    }
    recorder.flush();
    QCOMPARE(trouble.size(), 1);
    const QString told = trouble.at(0).at(0).toString();
    QVERIFY2(told.contains(later + QStringLiteral(": it was written by a newer version")),
             qPrintable(told));
    // This computer's answers are shared all the same.
    QStringList own = QDir(folder.path()).entryList({QStringLiteral("vorpella-progress-*.jsonl")});
    own.removeAll(QStringLiteral("vorpella-progress-later.jsonl"));
    QCOMPARE(own.size(), 1);
    QCOMPARE(answerLineIds(folder.filePath(own.at(0))).size(), std::size_t(3));
}

void SyncFolderTest::changesOfTheFolderAreRead()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("Sync"));
    QVERIFY(QDir().mkpath(folder));
    Computer laptop;
    QVERIFY(laptop.store);
    const SyncFolder laptopSync = laptop.sync(parent.path());
    const QString laptopFile = parent.filePath(laptopSync.ownFileName());

    QTemporaryDir data;
    progress::Recorder recorder(data.path());
    QSignalSpy added(&recorder, &progress::Recorder::syncRecordsAdded);
    recorder.start();
    recorder.setSyncFolder(folder);
    recorder.flush();
    QVERIFY(added.isEmpty());

    // The laptop's file arrives, then grows: each change is read once the folder settles.
    QVERIFY(!laptop.store->addAnswers(someAnswers(4, 0)));
    QCOMPARE(SyncFolder(laptopSync).share(*laptop.store).value_or(QString()), QString());
    QVERIFY(QFile::rename(laptopFile, QDir(folder).filePath(laptopSync.ownFileName())));
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 20000);
    QCOMPARE(added.at(0).at(0).toLongLong(), 4);
    QVERIFY(!laptop.store->addAnswers(someAnswers(2, 100)));
    SyncFolder inFolder = laptop.sync(folder);
    QCOMPARE(inFolder.share(*laptop.store).value_or(QString()), QString());
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, 20000);
    QCOMPARE(added.at(1).at(0).toLongLong(), 2);

    // The folder goes and comes back: once this computer's next answer reaches it, it is
    // watched again.
    QVERIFY(QDir(folder).removeRecursively());
    recorder.record(answer(technician2026(), QStringLiteral("T5A01"), true, 9000));
    recorder.flush();
    // The watch sees the folder go, settles and finds it gone.
    QTest::qWait(int(3 * progress::Recorder::kSyncSettle.count()));
    QVERIFY(QDir().mkpath(folder));
    recorder.record(answer(technician2026(), QStringLiteral("T5A02"), true, 9001));
    recorder.flush();
    // The laptop's file, made anew in the folder that came back, gets all it holds again.
    QVERIFY(!laptop.store->addAnswers(someAnswers(3, 200)));
    QCOMPARE(inFolder.share(*laptop.store).value_or(QString()), QString());
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 3, 20000);
    QCOMPARE(added.at(2).at(0).toLongLong(), 3);
}

void SyncFolderTest::ownFileGrowsByWholeLines()
{
    QTemporaryDir folder;
    Computer laptop;
    QVERIFY(laptop.store);
    SyncFolder sync = laptop.sync(folder.path());
    for (int round = 0; round < 3; ++round) {
        QVERIFY(!laptop.store->addAnswers(someAnswers(2, 100 * round)));
        QCOMPARE(sync.share(*laptop.store).value_or(QString()), QString());
    }
    const QByteArray bytes = fileBytes(folder.filePath(sync.ownFileName()));
    QVERIFY2(!bytes.contains("\n\n"), bytes.constData());
    QCOMPARE(bytes.count('\n'), 1 + 6);
}

void SyncFolderTest::ownFileCutBackIsFilledAgain()
{
    QTemporaryDir folder;
    Computer laptop;
    QVERIFY(laptop.store);
    SyncFolder sync = laptop.sync(folder.path());
    const QString own = folder.filePath(sync.ownFileName());
    QVERIFY(!laptop.store->addAnswers(someAnswers(3, 0)));
    QCOMPARE(sync.share(*laptop.store).value_or(QString()), QString());
    const QByteArray whole = fileBytes(own);
    QVERIFY(!laptop.store->addAnswers(someAnswers(2, 100)));
    QCOMPARE(sync.share(*laptop.store).value_or(QString()), QString());
    // A sync tool puts back the copy of before the second share, then of before the first
    // answer's end: the answers it lost are shared again.
    for (const QByteArray& older : {whole, whole.left(whole.indexOf('\n') + 40)}) {
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(older);
        file.close();
        QVERIFY(!laptop.store->addAnswers(someAnswers(1, 200)));
        QCOMPARE(sync.share(*laptop.store).value_or(QString()), QString());
        const std::multiset<QByteArray> held = answerLineIds(own);
        for (const QString& id : laptop.answerIds())
            QVERIFY2(held.count(id.toLower().toLatin1()) >= 1, qPrintable(id));
    }
}

void SyncFolderTest::storeOfTheSameNameIsRead()
{
    // A backup of the progress file put back beside the one in use: both name the same
    // computer and write one file in the folder.
    QTemporaryDir folder;
    Computer first;
    Computer second;
    QVERIFY(first.store && second.store);
    const QString name = std::get<QString>(first.store->computer());
    QVERIFY(!second.store->setSetting(QStringLiteral("computer"), name));
    QCOMPARE(std::get<QString>(second.store->computer()), name);
    QVERIFY(!first.store->addAnswers(someAnswers(3, 0)));
    QVERIFY(!second.store->addAnswers(someAnswers(4, 100)));
    SyncFolder firstSync = first.sync(folder.path());
    SyncFolder secondSync = second.sync(folder.path());
    QCOMPARE(firstSync.share(*first.store).value_or(QString()), QString());
    QCOMPARE(secondSync.share(*second.store).value_or(QString()), QString());
    QCOMPARE(newAnswers(firstSync.gather(*first.store, nowLimits())), 4);
    QCOMPARE(newAnswers(secondSync.gather(*second.store, nowLimits())), 3);
    QCOMPARE(first.answerIds(), second.answerIds());
    // What each appended itself is not read back as news.
    QVERIFY(!first.store->addAnswers(someAnswers(1, 300)));
    QCOMPARE(firstSync.share(*first.store).value_or(QString()), QString());
    QCOMPARE(newAnswers(firstSync.gather(*first.store, nowLimits())), 0);
    QCOMPARE(newAnswers(secondSync.gather(*second.store, nowLimits())), 1);
}

void SyncFolderTest::ownFileThatIsNoFile_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("told");
    QTest::addRow("a link to another file")
        << QStringLiteral("link")
        << QStringLiteral("is a symbolic link, which Vorpella does not "
                          "follow");
    QTest::addRow("a named pipe") << QStringLiteral("fifo")
                                  << QStringLiteral("it is not a regular file but a named pipe");
    QTest::addRow("a folder") << QStringLiteral("folder")
                              << QStringLiteral("it is not a regular file but a folder");
}

void SyncFolderTest::ownFileThatIsNoFile()
{
    QFETCH(QString, what);
    QFETCH(QString, told);
    QTemporaryDir folder;
    Computer laptop;
    QVERIFY(laptop.store);
    SyncFolder sync = laptop.sync(folder.path());
    const QString own = folder.filePath(sync.ownFileName());
    const QString target = folder.filePath(QStringLiteral("passwd"));
    QFile::copy(QStringLiteral("/etc/passwd"), target);
    const QByteArray targetBefore = fileBytes(target);
    if (what == u"link")
        QVERIFY(QFile::link(target, own));
    else if (what == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(own).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(own));
    QVERIFY(!laptop.store->addAnswers(someAnswers(2, 0)));
    const QString message = sync.share(*laptop.store).value_or(QString());
    QVERIFY2(message.contains(own) && message.contains(told), qPrintable(message));
    QCOMPARE(fileBytes(target), targetBefore);
}

void SyncFolderTest::overlongLineIsPassedOnce()
{
    QTemporaryDir folder;
    Computer laptop;
    Computer desktop;
    QVERIFY(laptop.store && desktop.store);
    SyncFolder laptopSync = laptop.sync(folder.path());
    QVERIFY(!laptop.store->addAnswers(someAnswers(2, 0)));
    QCOMPARE(laptopSync.share(*laptop.store).value_or(QString()), QString());
    const QString laptopFile = folder.filePath(laptopSync.ownFileName());
    // A line without its end, longer than any record: it can never become one.
    {
        QFile file(laptopFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(20 * progress::kMaxProgressLineBytes, 'x'));
    }
    SyncFolder desktopSync = desktop.sync(folder.path());
    auto gathered = desktopSync.gather(*desktop.store, nowLimits());
    QCOMPARE(newAnswers(gathered), 2);
    const QString point =
        std::get<QString>(desktop.store->setting(QStringLiteral("sync.read:") + laptopFile));
    QCOMPARE(point.section(u' ', 0, 0).toLongLong(), QFileInfo(laptopFile).size());
    // Read again: nothing to read. Then the line ends, and a record follows.
    QCOMPARE(newAnswers(desktopSync.gather(*desktop.store, nowLimits())), 0);
    {
        QFile file(laptopFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write("xx\n");
    }
    QVERIFY(!laptop.store->addAnswers(someAnswers(1, 100)));
    QCOMPARE(laptopSync.share(*laptop.store).value_or(QString()), QString());
    gathered = desktopSync.gather(*desktop.store, nowLimits());
    QCOMPARE(newAnswers(gathered), 1);
    QCOMPARE(std::get<SyncFolder::Gathered>(gathered).damagedLines, 1);
    QCOMPARE(desktop.answerIds(), laptop.answerIds());
}

void SyncFolderTest::manyUnreadableFilesAreToldInShort()
{
    QTemporaryDir folder;
    for (int i = 0; i < 30; ++i) {
        const QString pipe =
            folder.filePath(QStringLiteral("vorpella-progress-pipe%1.jsonl").arg(i));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    QTemporaryDir data;
    progress::Recorder recorder(data.path());
    QSignalSpy trouble(&recorder, &progress::Recorder::syncTrouble);
    recorder.start();
    recorder.setSyncFolder(folder.path());
    recorder.flush();
    QCOMPARE(trouble.size(), 1);
    const QStringList lines = trouble.at(0).at(0).toString().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 8 + 1);
    QCOMPARE(lines.back(), QStringLiteral("\u2026 and 22 more"));
}

void SyncFolderTest::answersReachTheFolderWithinSeconds()
{
    QTemporaryDir folder;
    QTemporaryDir data;
    // The recorder's pauses on a clock the test moves.
    auto now = std::make_shared<std::atomic<qint64>>(0);
    const auto moved = [now] {
        return progress::Recorder::Clock::time_point(std::chrono::milliseconds(now->load()));
    };
    const auto own = [&] {
        const QStringList files =
            QDir(folder.path()).entryList({QStringLiteral("vorpella-progress-*.jsonl")});
        return files.isEmpty() ? std::size_t(0)
                               : answerLineIds(folder.filePath(files.front())).size();
    };
    // A read through the recorder comes after what its thread did with the jobs before it,
    // the share that a batch leads to included: the second read waits for the first's.
    const auto settle = [](progress::Recorder& recorder) {
        for (int i = 0; i < 2; ++i)
            recorder.withStore([](Store&) { return std::optional<Fault>(); });
    };
    {
        progress::Recorder recorder(data.path());
        recorder.setClock(moved);
        recorder.start();
        recorder.setSyncFolder(folder.path());
        settle(recorder);
        for (int i = 0; i < 3; ++i) {
            recorder.record(answer(technician2026(), QStringLiteral("T5A0%1").arg(i + 1), true, i));
            settle(recorder);
            now->fetch_add(500);
        }
        // Written, and not yet in the folder: the three go in one append.
        QCOMPARE(own(), std::size_t(0));
        now->fetch_add(1000);
        settle(recorder);
        QCOMPARE(own(), std::size_t(3));
        // The last ones go as the program ends, without waiting.
        recorder.record(answer(technician2026(), QStringLiteral("T5A04"), false, 10));
        settle(recorder);
        QCOMPARE(own(), std::size_t(3));
    }
    QCOMPARE(own(), std::size_t(4));
}

QTEST_GUILESS_MAIN(SyncFolderTest)
#include "tst_syncfolder.moc"
