// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/recorder.h"
#include "progress/store.h"
#include "progresstest.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace progresstest;
using progress::Fault;

namespace {

// The test program doubles as a second copy of the program writing to the same store:
//   tst_progressstore --write-answers FOLDER BATCHES BATCH_SIZE [STOP_AT]
// writes BATCHES transactions (0: until killed) of BATCH_SIZE answers each and prints
// "committed N" after each commit. With STOP_AT, once it has inserted that many answers in
// all it prints "inserted STOP_AT in a transaction" (or "outside a transaction") and waits
// there until it is killed.
int g_stopAtAnswer = 0;
// Counts every insert into the answers table across all connections of this child process. The
// count rises before it is compared with g_stopAtAnswer, so a stop point of 0 (no STOP_AT given)
// is never reached and the hook never blocks.
int g_answersInserted = 0;

// Update hook, run by SQLite after each row change on the connection. Once the answer count
// reaches STOP_AT it reports and then blocks inside the hook, so the insert's statement, and the
// transaction around it, never finish until the parent kills the process.
void answerInserted(void* connection, int operation, const char*, const char* table, sqlite3_int64)
{
    // Updates, deletes and inserts into other tables leave the count alone. Only answer rows
    // decide where the child stops.
    if (operation != SQLITE_INSERT || std::strcmp(table, "answers") != 0)
        return;
    // Example with batches of 1000 and STOP_AT 1001: the first batch's 1000 inserts pass,
    // "committed 1000" is printed, and the first insert of the second batch hits 1001.
    if (++g_answersInserted != g_stopAtAnswer)
        return;
    // sqlite3_get_autocommit returns 0 while a BEGIN is open on this connection, which is what "in
    // a transaction" means here. killedInTransaction expects "in".
    const bool inTransaction = sqlite3_get_autocommit(static_cast<sqlite3*>(connection)) == 0;
    // killedInTransaction compares this exact wording as the last line the child says.
    std::printf("inserted %d %s a transaction\n", g_answersInserted,
                inTransaction ? "in" : "outside");
    // stdout to a pipe is block-buffered. Without the flush the parent would never see the line,
    // and would wait forever while the child waits on its input.
    std::fflush(stdout);
    // Its input stays open and empty: this waits for the kill.
    while (std::getchar() != EOF) {
    }
}

// Called by SQLite for every connection the store opens.
int watchAnswerInserts(sqlite3* db, char**, const sqlite3_api_routines*)
{
    // The connection is passed as the hook's user data so that answerInserted can ask that same
    // connection whether it is inside a transaction.
    sqlite3_update_hook(db, answerInserted, db);
    // Returning SQLITE_OK lets the connection finish opening. An error code here would make every
    // open of the store fail.
    return SQLITE_OK;
}

// args[0] is the program and args[1] the flag, so the folder is args[2]. Exit codes: 2 for a wrong
// argument count, 3 when the store does not open, 4 when a batch fails (its message goes to
// stderr), and 0 after all batches.
int writeAnswersChild(const QStringList& args)
{
    if (args.size() != 5 && args.size() != 6)
        return 2;
    // The auto extension must be registered before openStore, because SQLite applies it only to
    // connections opened afterwards.
    if (args.size() == 6) {
        g_stopAtAnswer = args[5].toInt();
        // sqlite3_auto_extension takes a plain void(void) function pointer, hence the cast back
        // from the real entry-point type.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchAnswerInserts));
    }
    std::unique_ptr<progress::Store> store = openStore(args[2]);
    if (!store)
        return 3;
    const int batches = args[3].toInt();
    const int batchSize = args[4].toInt();
    // The last digit of the process id marks which writer made an answer. Example: pid 4213 writes
    // T3A0, T3A1 and so on.
    const qint64 pid = QCoreApplication::applicationPid();
    int committed = 0;
    // With batches 0 the condition is always true, so the loop only ends by a failed batch or a
    // kill.
    for (int b = 0; batches == 0 || b < batches; ++b) {
        std::vector<progress::AnswerRecord> batch;
        for (int i = 0; i < batchSize; ++i) {
            // Times rise across batches: the batch after 1000 committed answers starts at
            // 1800001000. Every even-numbered answer in a batch is marked correct.
            batch.push_back(answer(technician2026(), QStringLiteral("T%1A%2").arg(pid % 10).arg(i),
                                   i % 2 == 0, 1800000000 + committed + i));
        }
        // The whole batch goes into one addAnswers call. The kill test relies on its inserts
        // sharing one transaction, and the hook's report checks that they do.
        if (std::optional<Fault> fault = store->addAnswers(batch)) {
            std::fprintf(stderr, "%s\n", qPrintable(fault->message()));
            return 4;
        }
        // The printed count is cumulative: with batches of 1000, the lines read "committed 1000",
        // "committed 2000" and so on.
        committed += batchSize;
        std::printf("committed %d\n", committed);
        std::fflush(stdout);
    }
    return 0;
}

// Answers in each transaction of a child that is killed.
constexpr int kKillBatch = 1000;

// Starts this same executable in writer mode as a child of `parent`, so it is deleted with the
// test object. Its stderr is forwarded to the test log, while its stdout stays readable through
// the QProcess.
QProcess* startWriter(QObject* parent, const QString& folder, int batches, int batchSize,
                      int stopAtAnswer = 0)
{
    auto* child = new QProcess(parent);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--write-answers"), folder, QString::number(batches),
                          QString::number(batchSize)};
    // STOP_AT is passed only when positive, so without it writeAnswersChild sees five arguments
    // and registers no hook.
    if (stopAtAnswer > 0)
        arguments << QString::number(stopAtAnswer);
    child->start(QCoreApplication::applicationFilePath(), arguments);
    return child;
}

// A lock on the store, as another program takes it: the write lock, which leaves readers
// alone, or the exclusive lock, which keeps readers out too.
enum class LockKind { Write, Exclusive };

// BEGIN IMMEDIATE takes the write lock at once and is never committed, so the lock lasts as long
// as the connection. The exclusive form commits at once but keeps its lock because of the locking
// mode.
QByteArray lockSql(LockKind kind)
{
    // In exclusive locking mode the lock stays after the transaction, until the connection
    // closes.
    return kind == LockKind::Write
               ? QByteArray("BEGIN IMMEDIATE")
               : QByteArray("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
}

// Opens `file` and takes the lock kind on the new connection. The variant carries either the
// locked connection or an error. An open failure is passed through unchanged, and a failed lock
// statement returns its error while the connection is discarded.
sqlite::Connection::OpenResult lockedConnection(const QString& file, LockKind kind)
{
    sqlite::Connection::OpenResult opened = sqlite::Connection::open(file);
    if (auto* db = std::get_if<sqlite::Connection>(&opened)) {
        // The recorder may be amid a transaction of its own: wait for it to end.
        db->setBusyTimeout(10000);
        // Returning *error converts the sqlite::Error into the OpenResult variant, so the caller
        // sees one type either way.
        if (std::optional<sqlite::Error> error = db->exec(lockSql(kind)))
            return *error;
    }
    return opened;
}

// The test program also holds a store's lock as another process:
//   tst_progressstore --hold-lock FILE write|exclusive
// takes the lock, prints "locked", and keeps it until a line comes on its input.
int holdLockChild(const QStringList& args)
{
    // Expects four arguments: the program, the flag, the file and the lock kind.
    if (args.size() != 4)
        return 2;
    // Any word other than "exclusive" takes the write lock.
    const LockKind kind = args[3] == u"exclusive" ? LockKind::Exclusive : LockKind::Write;
    // The lock is taken before "locked" is printed, so LockHolder::take can treat that line as
    // proof that the lock is held.
    sqlite::Connection::OpenResult opened = lockedConnection(args[2], kind);
    if (auto* error = std::get_if<sqlite::Error>(&opened)) {
        std::fprintf(stderr, "%s\n", qPrintable(error->message));
        return 3;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char line[16];
    // Blocks until a line arrives (exit 0) or the input ends without one (exit 4). In both cases
    // the process then ends, and the operating system drops its file locks with it.
    return std::fgets(line, sizeof line, stdin) ? 0 : 4;
}

// Chooses whether LockHolder keeps the lock on a connection inside the test process or in a
// separate child process running holdLockChild.
enum class Holder { SecondConnection, OtherProcess };

// Holds the lock of a store from a second connection of this process, or from another
// process, until released.
class LockHolder {
public:
    // Only records what to lock. Nothing is opened or locked until take() is called.
    LockHolder(Holder holder, LockKind kind, QString file)
        : m_holder(holder)
        , m_kind(kind)
        , m_file(std::move(file))
    {
    }
    // Releasing in the destructor means a test that fails midway leaves no lock or child process
    // behind for later tests.
    ~LockHolder() { release(); }
    // Copying is deleted because the holder owns a connection and a process that must each be
    // released exactly once.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the lock is held now.
    bool take()
    {
        // In-process case: the lock lives in m_connection until release() resets it.
        if (m_holder == Holder::SecondConnection) {
            sqlite::Connection::OpenResult opened = lockedConnection(m_file, m_kind);
            if (auto* error = std::get_if<sqlite::Error>(&opened)) {
                qWarning() << error->message;
                return false;
            }
            // Moves the connection out of the variant, keeping the open transaction or locking
            // mode it holds.
            m_connection.emplace(std::get<sqlite::Connection>(std::move(opened)));
            return true;
        }
        // Other-process case: a new child replaces any earlier one, which the unique_ptr destroys.
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--hold-lock"), m_file,
             m_kind == LockKind::Write ? QStringLiteral("write") : QStringLiteral("exclusive")});
        // waitForReadyRead may deliver only part of a line, so it keeps waiting until a whole line
        // is buffered. It gives up after 30 seconds of silence, for example when the child failed
        // and wrote only to stderr.
        while (!m_process->canReadLine()) {
            if (!m_process->waitForReadyRead(30000))
                return false;
        }
        // Any first line other than "locked" counts as failure. trimmed() drops the newline.
        return m_process->readLine().trimmed() == "locked";
    }

    // Both members are empty after a first call, so calling release() again, for example from the
    // destructor after an explicit release, does nothing more.
    void release()
    {
        // Closing the connection ends its transaction and its exclusive mode.
        m_connection.reset();
        if (m_process) {
            // The newline satisfies the child's fgets, so it exits with 0. Closing the channel
            // also gives it end of input should the line not arrive.
            m_process->write("\n");
            m_process->closeWriteChannel();
            // Waits for the child to exit, so its lock is gone when release() returns. The tests
            // check recovery right after release.
            m_process->waitForFinished(30000);
            m_process.reset();
        }
    }

private:
    // Decides which of m_connection and m_process take() fills. The other stays empty.
    Holder m_holder;
    LockKind m_kind;
    QString m_file;
    // Set only for Holder::SecondConnection.
    std::optional<sqlite::Connection> m_connection;
    // Set only for Holder::OtherProcess.
    std::unique_ptr<QProcess> m_process;
};

// A small tmpfs, for a disk that fills up. Mounting needs root's powers; without them the
// file system is not there and the test says so.
class SmallFileSystem {
public:
    // Mounts a tmpfs over `where`, hiding what was there until it is unmounted. Example: 1024
    // gives the options "size=1024k", a 1 MiB file system.
    SmallFileSystem(const QString& where, int kibibytes)
        : m_where(QFile::encodeName(where))
    {
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        // mount returns 0 on success. Any failure, most often a lack of privilege, just leaves
        // m_mounted false for the caller to check.
        m_mounted = ::mount("tmpfs", m_where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        // MNT_DETACH unmounts even while files on it are still open, such as a store not yet
        // closed. The kernel frees it once the last one closes.
        if (m_mounted)
            ::umount2(m_where.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    // Callers must check this and skip the test when false, since the folder is then the ordinary
    // disk.
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_where;
    bool m_mounted = false;
};

// Fills the file system of `path` with that file until no block is left.
bool fillUp(const QString& path)
{
    // O_TRUNC empties a filler left from before, so the filling always starts from what the rest
    // of the file system leaves free.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    // Each write returns the bytes written. 0 or -1 ends the loop once a whole block no longer
    // fits.
    while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
    }
    // Then byte by byte, for the last part of a block.
    while (::write(fd, "x", 1) > 0) {
    }
    // errno is read before close, which may change it. Only ENOSPC counts as full; any other write
    // error makes the function return false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// The questions of the answers in the file, in the order they were recorded.
QStringList recordedQuestions(const QString& file)
{
    // The ordered subquery hands rows to group_concat by id. Question names hold no spaces, so
    // splitting on spaces restores them, and SkipEmptyParts turns an empty result into an empty
    // list rather than one empty name.
    return queryValue(file, "SELECT group_concat(question, ' ') FROM (SELECT question FROM "
                            "answers ORDER BY id)")
        .split(u' ', Qt::SkipEmptyParts);
}

// Receives a recorder's signals on this thread, as a window does.
struct Listener {
    // Context object for the connections below. Signals from the recorder's own thread are queued
    // to this thread, so `told` and `resumed` only change while this thread runs its event loop,
    // as the QTRY_ macros do.
    QObject receiver;
    // Every fault the recorder reported, in the order received.
    QList<Fault> told;
    // How many times the recorder reported that writing had resumed.
    int resumed = 0;

    // The connections end when `receiver` is destroyed with the Listener, so the lambdas never
    // reach a Listener that is gone.
    explicit Listener(progress::Recorder& recorder)
    {
        QObject::connect(&recorder, &progress::Recorder::faultFound, &receiver,
                         [this](const Fault& fault) { told << fault; });
        QObject::connect(&recorder, &progress::Recorder::writingResumed, &receiver,
                         [this] { ++resumed; });
    }
};

// SQLite's own words for a failure, never the words of a later call that replaced them.
void checkFirstErrorText(const Fault& fault)
{
    // These are the texts SQLite gives for a success code and for a rollback or commit with no
    // transaction open. A fault showing them reports a later call instead of the one that failed.
    // A failing QVERIFY2 here returns only from this helper, though the test is still marked
    // failed.
    for (const char* later : {"not an error", "cannot rollback", "no transaction is active"})
        QVERIFY2(!fault.detail.contains(QLatin1String(later)), qPrintable(fault.detail));
}

// What prepare() leaves in the folder before the store is opened.
enum class Setup {
    Nothing,
    Version1,
    DamagedHeader,
    DamagedPage,
    NotSQLite,
    ReadOnlyFolder,
    ReadOnlyFolderWithStore,
    NewerVersion,
    FolderInPlaceOfFile,
};

// What checkOpened expects from Store::open: a usable store with or without a moved-aside notice,
// or one of two refusing faults.
enum class Outcome { Opened, MovedAside, Unwritable, NewerVersion };

// Writes `count` correct answers in a single addAnswers call. With 0 it still creates the store
// file in its current format. The store is closed when the function returns, so callers may then
// edit the file directly.
void writeStoreWithAnswers(const QString& folder, int count)
{
    std::unique_ptr<progress::Store> store = openStore(folder);
    QVERIFY(store);
    std::vector<progress::AnswerRecord> answers;
    for (int i = 0; i < count; ++i)
        answers.push_back(answer(technician2026(), QStringLiteral("T1A%1").arg(i), true, i));
    QVERIFY(!store->addAnswers(answers));
}

// Writes `bytes` at `offset` in place, without truncating. The QFile closes when it goes out of
// scope.
void overwrite(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Failures inside return only from prepare, so callers check QTest::currentTestFailed afterwards,
// as open() does.
void prepare(Setup setup, const QString& folder)
{
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    switch (setup) {
    case Setup::Nothing:
        return;
    case Setup::Version1: {
        QVERIFY(QDir().mkpath(folder));
        // VORPELLA_TEST_DATA_DIR is a string macro joined with the literal at compile time.
        QFile sql(QStringLiteral(VORPELLA_TEST_DATA_DIR "/progress-v1.sql"));
        QVERIFY(sql.open(QIODevice::ReadOnly));
        fixtures::execSql(file, QString::fromUtf8(sql.readAll()));
        return;
    }
    case Setup::DamagedHeader:
        writeStoreWithAnswers(folder, 3);
        // A page size that is no power of two.
        overwrite(file, 16, QByteArray("\x00\x03", 2));
        return;
    case Setup::DamagedPage:
        // With 4096-byte pages, offset 3*4096+8 is 8 bytes into the fourth page, and 4000 bytes of
        // 0x55 cover nearly all of it. 2000 answers make the file long enough for that page to
        // hold data.
        writeStoreWithAnswers(folder, 2000);
        overwrite(file, 3 * 4096 + 8, QByteArray(4000, '\x55'));
        return;
    case Setup::NotSQLite:
        QVERIFY(QDir().mkpath(folder));
        {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // Text with no SQLite header. The test expects it to be moved aside, not opened.
            text.write("These are my notes, not a database.\n");
        }
        return;
    case Setup::ReadOnlyFolderWithStore:
        // The store is written while the folder is still writable. Falling through then makes the
        // folder read-only; mkpath on an existing folder still returns true.
        writeStoreWithAnswers(folder, 3);
        [[fallthrough]];
    case Setup::ReadOnlyFolder:
        QVERIFY(QDir().mkpath(folder));
        // Owner may read and enter but not write, so no store, journal or WAL file can be created
        // in the folder.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        return;
    case Setup::NewerVersion:
        writeStoreWithAnswers(folder, 3);
        // Sets the format number one above what this version knows, and adds a table it does not
        // know.
        fixtures::execSql(file, QStringLiteral("PRAGMA user_version = %1; CREATE TABLE later "
                                               "(x);")
                                    .arg(progress::kSchemaVersion + 1));
        return;
    case Setup::FolderInPlaceOfFile:
        // Makes a directory at the store file's own path, so the name exists but cannot be opened
        // as a database.
        QVERIFY(QDir().mkpath(file));
        return;
    }
}

// Checks what Store::open gave for the file in `folder`, which held `before`: a store that
// holds `answersAfter` answers and takes new ones (a file moved aside as `asidePrefix`…
// beside it, kept as it was), or a fault that left the file as it was.
void checkOpened(progress::Store::OpenResult& opened, Outcome outcome, const QString& folder,
                 const QByteArray& before, int answersAfter,
                 const QString& asidePrefix = QStringLiteral("progress-damaged-"))
{
    // Path of the store file itself, as opposed to the folder that holds it.
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    switch (outcome) {
    case Outcome::Opened:
    case Outcome::MovedAside: {
        // QFAIL returns from this helper, so std::get below runs only on a successful open.
        if (auto* fault = std::get_if<Fault>(&opened))
            QFAIL(qPrintable(fault->message()));
        progress::Store::Opened result = std::move(std::get<progress::Store::Opened>(opened));
        // value_or gives a default Fault when there is no notice, so the checks below never read
        // an empty optional.
        const Fault notice = result.notice.value_or(Fault{});
        // A notice must be present exactly when a move aside was expected.
        QCOMPARE(result.notice.has_value(), outcome == Outcome::MovedAside);
        if (outcome == Outcome::MovedAside) {
            QCOMPARE(notice.kind, Fault::Kind::MovedAside);
            QCOMPARE(notice.path, file);
            // The damaged file is kept as it was, beside the new one.
            QVERIFY2(notice.detail.startsWith(folder + u'/' + asidePrefix),
                     qPrintable(notice.detail));
            // `before` was read ahead of the open, so the file set aside must still have exactly
            // its old bytes.
            QCOMPARE(fileBytes(notice.detail), before);
            QVERIFY(notice.message().contains(notice.detail));
        }
        // history() returns either a History or a Fault. Anything but a History fails here.
        const auto history = result.store->history();
        QVERIFY(std::holds_alternative<progress::History>(history));
        QCOMPARE(int(std::get<progress::History>(history).answers.size()), answersAfter);
        // Whatever it was before, it now takes what this version records.
        QVERIFY(!result.store->addExam({technician2026(),
                                        QDateTime::currentDateTimeUtc(),
                                        {{QStringLiteral("T1A01"), 1, 1}},
                                        1}));
        QVERIFY(!result.store->setSetting(QStringLiteral("study.class"), QStringLiteral("G")));
        QCOMPARE(std::get<QString>(result.store->setting(QStringLiteral("study.class"))),
                 QStringLiteral("G"));
        // Closes the store before the file is queried directly through separate connections.
        result.store.reset();
        // After a migration or a fresh start the format number equals kSchemaVersion.
        QCOMPARE(queryValue(file, "PRAGMA user_version").toInt(), progress::kSchemaVersion);
        QCOMPARE(integrity(file), QStringLiteral("ok"));
        return;
    }
    case Outcome::Unwritable:
    case Outcome::NewerVersion: {
        // Both refusing outcomes must come back as a Fault, with no store.
        auto* fault = std::get_if<Fault>(&opened);
        QVERIFY(fault);
        QCOMPARE(fault->kind, outcome == Outcome::Unwritable ? Fault::Kind::Unwritable
                                                             : Fault::Kind::NewerVersion);
        // Both refusing kinds stop recording, unlike the Delayed faults seen in the lock and disk
        // tests.
        QVERIFY(fault->stopsRecording());
        // The fault may name the folder, for example one that cannot be written, or the file
        // itself.
        QVERIFY2(fault->path == folder || fault->path == file, qPrintable(fault->path));
        QVERIFY(fault->message().contains(fault->path));
        // What was there stays byte for byte, answers included.
        QCOMPARE(fileBytes(file), before);
        // Rows with 0 skip the count, since no store file may exist to query.
        if (answersAfter > 0)
            QCOMPARE(answerCount(file), answersAfter);
        return;
    }
    }
}

} // namespace

// QTest runs each slot in turn. Each `_data` slot fills the rows that QFETCH reads in the slot of
// the same name.
class ProgressStoreTest : public QObject {
    Q_OBJECT
private slots:
    void open_data();
    void open();
    void migrationGivesIdentities_data();
    void migrationGivesIdentities();
    void copiedStoreNamesAComputerOfItsOwn();
    void recordsAndReadsBack_data();
    void recordsAndReadsBack();
    void examsAreKept();
    void answersOfOnePool();
    void settingsAreKept();
    void forgetEmptiesTheStore();
    void twoCopiesWriteAtOnce();
    void anotherCopyMakesTheStoreMeanwhile();
    void killedInTransaction_data();
    void killedInTransaction();
    void recorderWritesWhatWasQueued();
    void recorderTellsOnce_data();
    void recorderTellsOnce();
    void unknownVersion_data();
    void unknownVersion();
    void symbolicLink_data();
    void symbolicLink();
    void heldLock_data();
    void heldLock();
    void waitingIsBounded();
    void fullDisk_data();
    void fullDisk();
    void journalLink_data();
    void journalLink();
    void faultKeepsSQLiteText_data();
    void faultKeepsSQLiteText();
};

// answersAfter is 0 for moved-aside rows because a fresh, empty store replaces the damaged file.
// The refused rows keep the 3 answers already written.
void ProgressStoreTest::open_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("answersAfter");
    QTest::addRow("new store") << Setup::Nothing << Outcome::Opened << 0;
    QTest::addRow("version 1 migrated") << Setup::Version1 << Outcome::Opened << 3;
    QTest::addRow("damaged header") << Setup::DamagedHeader << Outcome::MovedAside << 0;
    QTest::addRow("damaged page") << Setup::DamagedPage << Outcome::MovedAside << 0;
    QTest::addRow("not SQLite") << Setup::NotSQLite << Outcome::MovedAside << 0;
    QTest::addRow("read-only folder") << Setup::ReadOnlyFolder << Outcome::Unwritable << 0;
    QTest::addRow("read-only folder, store in it")
        << Setup::ReadOnlyFolderWithStore << Outcome::Unwritable << 3;
    QTest::addRow("newer version") << Setup::NewerVersion << Outcome::NewerVersion << 3;
    QTest::addRow("folder in place of the file")
        << Setup::FolderInPlaceOfFile << Outcome::Unwritable << 0;
}

void ProgressStoreTest::open()
{
    QFETCH(Setup, setup);
    QFETCH(Outcome, outcome);
    QFETCH(int, answersAfter);
    // QTemporaryDir removes the whole tree when the test ends, which needs the folder to be
    // writable again by then.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A nested path, so that in the "new store" row open must also create the missing folders.
    const QString folder = dir.filePath(QStringLiteral("share/vorpella"));
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    prepare(setup, folder);
    // prepare's own QVERIFYs only return from prepare. This stops the test itself before it opens
    // a half-prepared folder.
    if (QTest::currentTestFailed())
        return;
    // The file's bytes before the open, for checkOpened to compare against.
    const QByteArray before = fileBytes(file);

    // The asUser object lives only in the lambda, so it covers the open call alone and has ended
    // before the checks run.
    progress::Store::OpenResult opened = [&] {
        WithoutRootOverride asUser;
        return progress::Store::open(folder);
    }();
    // Restores write permission before checkOpened, which writes to the store in the Opened cases,
    // and so that the temporary folder can be removed. For setups that never changed permissions
    // this changes nothing.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    checkOpened(opened, outcome, folder, before, answersAfter);
}

// Each answer's and exam's identity as the file holds it, in hexadecimal, by row.
QStringList identities(const QString& file, const char* table)
{
    QStringList ids;
    sqlite::Connection::OpenResult opened = sqlite::Connection::openReadOnly(file);
    auto* db = std::get_if<sqlite::Connection>(&opened);
    if (!db)
        return ids;
    sqlite::Statement rows =
        db->prepare(QByteArray("SELECT hex(stable_id) FROM ") + table + " ORDER BY id");
    while (rows.step())
        ids.append(rows.columnText(0));
    return ids;
}

// Each fixture is an older-format store with the stated number of answers and exams.
void ProgressStoreTest::migrationGivesIdentities_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("exams");
    QTest::addRow("version 1") << QStringLiteral("progress-v1.sql") << 3 << 0;
    QTest::addRow("version 3, with an exam") << QStringLiteral("progress-v3.sql") << 4 << 1;
}

void ProgressStoreTest::migrationGivesIdentities()
{
    QFETCH(QString, fixture);
    QFETCH(int, answers);
    QFETCH(int, exams);
    QTemporaryDir dir;
    const QString file = dir.filePath(progress::kProgressFileName);
    {
        QFile sql(QStringLiteral(VORPELLA_TEST_DATA_DIR "/") + fixture);
        QVERIFY(sql.open(QIODevice::ReadOnly));
        fixtures::execSql(file, QString::fromUtf8(sql.readAll()));
    }
    // Opening the store migrates the fixture to the current format, which is what gives the rows
    // their identities.
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    const QStringList answerIds = identities(file, "answers");
    const QStringList examIds = identities(file, "exams");
    QCOMPARE(answerIds.size(), answers);
    QCOMPARE(examIds.size(), exams);
    // 16 bytes each, none twice, none shared between answers and exams.
    const QStringList all = answerIds + examIds;
    for (const QString& id : all)
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch(),
                 qPrintable(id));
    // The set is as large as the list only if no identity occurs twice, whether within one table
    // or across both.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    // The computer setting is expected in lowercase hex, unlike the uppercase output of SQL hex().
    const QString computer = std::get<QString>(store->setting(QStringLiteral("computer")));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(computer).hasMatch(),
             qPrintable(computer));

    // What is recorded from now on has an identity too; those given stay as they are.
    QVERIFY(!store->addAnswers({answer(technician2026(), QStringLiteral("T1A04"), true, 10)}));
    QVERIFY(!store->addExam({technician2026(),
                             QDateTime::fromSecsSinceEpoch(20, Qt::UTC),
                             {{QStringLiteral("T1A05"), 1, 1}},
                             1}));
    // The new store is opened before the old one is released by the assignment, so two stores are
    // briefly open on the file.
    store = openStore(dir.path());
    QVERIFY(store);
    const QStringList answerIdsAfter = identities(file, "answers");
    const QStringList examIdsAfter = identities(file, "exams");
    QCOMPARE(answerIdsAfter.size(), answers + 2);
    QCOMPARE(examIdsAfter.size(), exams + 1);
    // The rows that existed before keep the identities they were given, in the same order.
    QCOMPARE(answerIdsAfter.mid(0, answers), answerIds);
    QCOMPARE(examIdsAfter.mid(0, exams), examIds);
    const QStringList allAfter = answerIdsAfter + examIdsAfter;
    QVERIFY(!allAfter.contains(QString()));
    QCOMPARE(QSet<QString>(allAfter.begin(), allAfter.end()).size(), allAfter.size());
    // The computer identity survives closing and reopening.
    QCOMPARE(std::get<QString>(store->setting(QStringLiteral("computer"))), computer);
}

void ProgressStoreTest::copiedStoreNamesAComputerOfItsOwn()
{
    // Without a machine identity there is nothing to tell this machine from another, so the test
    // cannot run.
    if (QSysInfo::machineUniqueId().isEmpty())
        QSKIP("this machine has no identity to tell it from another");
    QTemporaryDir dir;
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    // Asking twice on the same machine must give the same identity.
    const QString here = std::get<QString>(store->computer());
    QCOMPARE(std::get<QString>(store->computer()), here);
    // The file as it arrives from another machine: its name there stays there.
    QVERIFY(!store->setSetting(QStringLiteral("computer.machine"), QStringLiteral("elsewhere")));
    const QString renamed = std::get<QString>(store->computer());
    QVERIFY(renamed != here);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(renamed).hasMatch(),
             qPrintable(renamed));
    store = openStore(dir.path());
    QVERIFY(store);
    QCOMPARE(std::get<QString>(store->computer()), renamed);
}

// Rows check that pool keys and sources survive storage: the same question number in two periods
// stays in two pools, and an unknown-period pool sits beside a known one.
void ProgressStoreTest::recordsAndReadsBack_data()
{
    QTest::addColumn<std::vector<progress::AnswerRecord>>("answers");
    const progress::PoolKey unknownGeneral = progress::PoolKey::unknownPeriod(u'G');
    QTest::addRow("one pool") << std::vector{
        answer(technician2026(), QStringLiteral("T1A01"), false, 100),
        answer(technician2026(), QStringLiteral("T1A01"), true, 200),
        answer(technician2026(), QStringLiteral("T5B07"), true, 300, progress::AnswerSource::Study),
    };
    QTest::addRow("pool of unknown period") << std::vector{
        answer(unknownGeneral, QStringLiteral("G2B03"), false, 100),
        answer(technician2026(), QStringLiteral("T2B03"), true, 150),
        answer(unknownGeneral, QStringLiteral("G2B03"), true, 200),
    };
    QTest::addRow("two periods, same numbers") << std::vector{
        answer(technician2022(), QStringLiteral("T1A01"), false, 100),
        answer(technician2026(), QStringLiteral("T1A01"), true, 200),
        answer(technician2022(), QStringLiteral("T1A01"), false, 300),
    };
}

void ProgressStoreTest::recordsAndReadsBack()
{
    QFETCH(std::vector<progress::AnswerRecord>, answers);
    QTemporaryDir dir;
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    // One answer a transaction, as the quiz window records them.
    for (const progress::AnswerRecord& a : answers)
        QVERIFY(!store->addAnswers({a}));
    store = openStore(dir.path());
    QVERIFY(store);
    const auto read = store->history();
    QVERIFY(std::holds_alternative<progress::History>(read));
    const progress::History& history = std::get<progress::History>(read);
    QCOMPARE(history.answers.size(), answers.size());
    // History keeps answers in recording order, so row i must match the i-th answer given.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const progress::History::Answer& got = history.answers[i];
        // got.pool is an index into history.pools, which must hold the pool key that was written.
        QCOMPARE(history.pools.at(std::size_t(got.pool)), answers[i].pool);
        QCOMPARE(got.question, answers[i].question);
        QCOMPARE(got.correct, answers[i].correct);
        // Times are compared in milliseconds.
        QCOMPARE(got.answeredAtMs, answers[i].answeredAt.toMSecsSinceEpoch());
        QCOMPARE(got.source, answers[i].source);
    }
}

// In each question the test treats the matching second and third values as a right answer. The
// first exam has two matching (T3C05 gives 1 against 3), the second only one (E2B02). With the
// last value 2, the test expects the first to pass and the second to fail.
void ProgressStoreTest::examsAreKept()
{
    QTemporaryDir dir;
    const progress::ExamRecord passed{technician2026(),
                                      QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC),
                                      {{QStringLiteral("T1A01"), 2, 2},
                                       {QStringLiteral("T2B03"), 4, 4},
                                       {QStringLiteral("T3C05"), 1, 3}},
                                      2};
    const progress::ExamRecord failed{
        progress::PoolKey::unknownPeriod(u'E'),
        QDateTime::fromSecsSinceEpoch(1800003600, Qt::UTC),
        {{QStringLiteral("E1A01"), 0, 1}, {QStringLiteral("E2B02"), 3, 3}},
        2};
    {
        std::unique_ptr<progress::Store> store = openStore(dir.path());
        QVERIFY(store);
        QVERIFY(!store->addExam(passed));
        QVERIFY(!store->addExam(failed));
    }
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    const progress::History history = std::get<progress::History>(store->history());
    QCOMPARE(history.exams.size(), std::size_t(2));
    // Runs over the exams' questions in order across both exams. At the end it must equal the
    // total answer count, 3 + 2 = 5, so exams add no other answers.
    std::size_t answer = 0;
    for (std::size_t i = 0; i < history.exams.size(); ++i) {
        const progress::ExamRecord& written = i == 0 ? passed : failed;
        const progress::History::Exam& read = history.exams[i];
        QCOMPARE(history.pools.at(std::size_t(read.pool)), written.pool);
        QCOMPARE(read.finishedAtMs, written.finishedAt.toMSecsSinceEpoch());
        QCOMPARE(read.questions, written.questions);
        QCOMPARE(read.score, written.score());
        QCOMPARE(read.passed(), i == 0);
        // Each question also counts as an answer; one left open as a wrong one.
        for (const progress::ExamQuestion& question : written.questions) {
            const progress::History::Answer& a = history.answers.at(answer++);
            QCOMPARE(a.question, question.question);
            QCOMPARE(a.correct, question.chosen == question.key);
            QCOMPARE(a.source, progress::AnswerSource::Exam);
        }
    }
    QCOMPARE(history.answers.size(), answer);
    // forget() must empty exams as well as answers.
    const std::optional<Fault> forgetFault = store->forget();
    QVERIFY2(!forgetFault, qPrintable(forgetFault.value_or(Fault{}).message()));
    const progress::History forgotten = std::get<progress::History>(store->history());
    QVERIFY(forgotten.exams.empty() && forgotten.answers.empty());
}

// answersOf returns one pool's answers, exam questions included, sorted by time. The 2022 pool and
// the unknown-period T pool share question letters but must be left out.
void ProgressStoreTest::answersOfOnePool()
{
    QTemporaryDir dir;
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    // Recorded out of time order, from several windows and pools.
    QVERIFY(!store->addAnswers({
        answer(technician2026(), QStringLiteral("T1A01"), true, 300),
        answer(technician2022(), QStringLiteral("T1A01"), false, 100),
        answer(technician2026(), QStringLiteral("T2B03"), false, 100,
               progress::AnswerSource::Study),
        answer(progress::PoolKey::unknownPeriod(u'T'), QStringLiteral("T3C01"), true, 50),
    }));
    // A one-question exam at time 200 whose two values differ, so it counts as a wrong answer.
    QVERIFY(
        !store->addExam({technician2026(), testTime(200), {{QStringLiteral("T5A02"), 0, 2}}, 1}));
    const auto read = store->answersOf(technician2026());
    QVERIFY(std::holds_alternative<std::vector<progress::Store::PoolAnswer>>(read));
    QStringList got;
    for (const progress::Store::PoolAnswer& a : std::get<0>(read)) {
        // Milliseconds over 1000, minus testTime(0) in seconds, gives the offset passed to
        // answer() and testTime(), such as 100.
        got << QStringLiteral("%1 %2 %3")
                   .arg(a.question, a.correct ? QStringLiteral("right") : QStringLiteral("wrong"))
                   .arg(a.answeredAtMs / 1000 - testTime(0).toSecsSinceEpoch());
    }
    // Expected in time order: 100, 200, 300. T3C01 at 50 and the 2022 answer at 100 belong to
    // other pools.
    QCOMPARE(got, (QStringList{"T2B03 wrong 100", "T5A02 wrong 200", "T1A01 right 300"}));
    // A pool with nothing recorded gives an empty list, not a fault.
    QVERIFY(std::get<0>(store->answersOf(progress::PoolKey::unknownPeriod(u'E'))).empty());
}

// An unset setting reads as an empty string. The last of two writes wins, and forget() leaves
// settings alone.
void ProgressStoreTest::settingsAreKept()
{
    QTemporaryDir dir;
    {
        std::unique_ptr<progress::Store> store = openStore(dir.path());
        QVERIFY(store);
        QCOMPARE(std::get<QString>(store->setting(QStringLiteral("study.class"))), QString());
        QVERIFY(!store->setSetting(QStringLiteral("study.class"), QStringLiteral("T")));
        QVERIFY(!store->setSetting(QStringLiteral("study.class"), QStringLiteral("E")));
        QVERIFY(!store->addAnswers({answer(technician2026(), QStringLiteral("T1A01"), true, 1)}));
        QVERIFY(!store->forget());
    }
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    // The last choice, kept across runs and through forgetting the answers.
    QCOMPARE(std::get<QString>(store->setting(QStringLiteral("study.class"))), QStringLiteral("E"));
    QVERIFY(std::get<progress::History>(store->history()).answers.empty());
}

void ProgressStoreTest::forgetEmptiesTheStore()
{
    QTemporaryDir dir;
    // Five answers written and closed, so forget() works on a store reopened from the file.
    writeStoreWithAnswers(dir.path(), 5);
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    QVERIFY(!store->forget());
    const auto emptied = store->history();
    QVERIFY(std::get<progress::History>(emptied).answers.empty());
    // Pools go too, so forget() leaves no trace of what was studied.
    QVERIFY(std::get<progress::History>(emptied).pools.empty());
    // The store goes on recording.
    QVERIFY(!store->addAnswers({answer(technician2026(), QStringLiteral("T1A01"), true, 1)}));
    QCOMPARE(std::get<progress::History>(store->history()).answers.size(), std::size_t(1));
}

// Two child processes each write 300 one-answer transactions at the same time. Both must exit with
// 0 and the file must hold all 600, so no commit is lost to lock contention.
void ProgressStoreTest::twoCopiesWriteAtOnce()
{
    QTemporaryDir dir;
    // Both start on a file that does not exist yet, so that they also race to create it.
    constexpr int kEach = 300;
    QProcess* first = startWriter(this, dir.path(), kEach, 1);
    QProcess* second = startWriter(this, dir.path(), kEach, 1);
    for (QProcess* child : {first, second}) {
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }
    const QString file = QDir(dir.path()).filePath(progress::kProgressFileName);
    QCOMPARE(integrity(file), QStringLiteral("ok"));
    QCOMPARE(answerCount(file), 2 * kEach);
}

// The third argument to open is a callback run partway through opening, as the comment below says.
// It lets the test create a rival store at exactly that point.
void ProgressStoreTest::anotherCopyMakesTheStoreMeanwhile()
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(progress::kProgressFileName);
    std::unique_ptr<progress::Store> other;
    // The other copy finds no store, makes one and records in it while this copy is between
    // making its file and writing the format.
    progress::Store::OpenResult opened =
        progress::Store::open(dir.path(), progress::kDefaultBusyTimeoutMs, [&] {
            other = openStore(dir.path());
            if (other)
                QVERIFY(!other->addAnswers(
                    {answer(technician2026(), QStringLiteral("T1A01"), true, 1)}));
        });
    QVERIFY(other);
    auto* first = std::get_if<progress::Store::Opened>(&opened);
    QVERIFY(first);
    // No notice means the store the other copy made was used as it was, not taken for damage.
    QVERIFY(!first->notice);
    QVERIFY(
        !first->store->addAnswers({answer(technician2026(), QStringLiteral("T1A02"), false, 2)}));
    // One answer from each copy, in the same file.
    QCOMPARE(answerCount(file), 2);
    // Nothing was moved aside, and the file this copy had started is gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("progress.sqlite"), QStringLiteral("progress.sqlite-shm"),
                          QStringLiteral("progress.sqlite-wal")}));
}

// stopAt is commitsBeforeKill * 1000 + insertedBeforeKill. Examples: the third row stops at 1001,
// the last at 3 * 1000 + 1000 = 4000.
void ProgressStoreTest::killedInTransaction_data()
{
    QTest::addColumn<int>("commitsBeforeKill");
    QTest::addColumn<int>("insertedBeforeKill"); // answers of the transaction the kill ends
    QTest::addRow("after the first insert of the first transaction") << 0 << 1;
    QTest::addRow("in the middle of the first transaction") << 0 << kKillBatch / 2;
    QTest::addRow("after one commit, at the next first insert") << 1 << 1;
    QTest::addRow("after three commits, all inserted but not committed") << 3 << kKillBatch;
}

void ProgressStoreTest::killedInTransaction()
{
    QFETCH(int, commitsBeforeKill);
    QFETCH(int, insertedBeforeKill);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(progress::kProgressFileName);
    // A store that exists, so that the child spends its time in transactions.
    writeStoreWithAnswers(dir.path(), 0);
    const int stopAt = commitsBeforeKill * kKillBatch + insertedBeforeKill;
    // Batches 0 makes the child write until killed, and stopAt makes it block at that insert.
    QProcess* child = startWriter(this, dir.path(), 0, kKillBatch, stopAt);
    QVERIFY(child->waitForStarted());
    // The child's reports until it says it waits inside a transaction.
    QByteArrayList said;
    // True once the last line read is the child's "inserted" report. Reading stops there, so
    // nothing after it is consumed.
    const auto waiting = [&said] { return !said.isEmpty() && said.back().startsWith("inserted "); };
    while (!waiting()) {
        // Waits only when no whole line is buffered. On a 30-second timeout the failure shows
        // everything the child said so far.
        if (!child->canReadLine())
            QVERIFY2(child->waitForReadyRead(30000), said.join(' ').constData());
        while (!waiting() && child->canReadLine())
            said << child->readLine().trimmed();
    }
    // Example for three commits: "committed 1000", "committed 2000", "committed 3000", then
    // "inserted 4000 in a transaction".
    QByteArrayList expected;
    for (int c = 1; c <= commitsBeforeKill; ++c)
        expected << "committed " + QByteArray::number(c * kKillBatch);
    expected << "inserted " + QByteArray::number(stopAt) + " in a transaction";
    QCOMPARE(said, expected);

    ::kill(pid_t(child->processId()), SIGKILL);
    QVERIFY(child->waitForFinished(30000));
    // QProcess reports death by a signal as CrashExit.
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);
    // The child said nothing after its "inserted" line.
    QCOMPARE(child->readAll(), QByteArray());

    QCOMPARE(integrity(file), QStringLiteral("ok"));
    // Every commit is there, and nothing of the transaction the kill cut short.
    QCOMPARE(answerCount(file), commitsBeforeKill * kKillBatch);
    // The program opens it again as it is.
    progress::Store::OpenResult reopened = progress::Store::open(dir.path());
    // Reopening gives a store with no notice, so recovery needed no move aside.
    QVERIFY(std::holds_alternative<progress::Store::Opened>(reopened));
    QVERIFY(!std::get<progress::Store::Opened>(reopened).notice);
}

// The 200 answers are queued before start() and the recorder is destroyed right after it. The test
// expects destruction to write everything queued before the thread stops.
void ProgressStoreTest::recorderWritesWhatWasQueued()
{
    QTemporaryDir dir;
    constexpr int kCount = 200;
    {
        progress::Recorder recorder(dir.path());
        // Queued before the thread runs, and still queued when the recorder goes.
        for (int i = 0; i < kCount; ++i)
            recorder.record(
                answer(technician2026(), QStringLiteral("T1A%1").arg(i), i % 3 == 0, i));
        recorder.start();
    }
    std::unique_ptr<progress::Store> store = openStore(dir.path());
    QVERIFY(store);
    const progress::History history = std::get<progress::History>(store->history());
    QCOMPARE(int(history.answers.size()), kCount);
    for (int i = 0; i < kCount; ++i) {
        QCOMPARE(history.answers[std::size_t(i)].question, QStringLiteral("T1A%1").arg(i));
        QCOMPARE(history.answers[std::size_t(i)].correct, i % 3 == 0);
    }
}

// NotSQLite leads to a move aside after which recording goes on, so its single fault is
// MovedAside. The other rows make the store unusable.
void ProgressStoreTest::recorderTellsOnce_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Fault::Kind>("kind");
    QTest::addRow("read-only folder") << Setup::ReadOnlyFolder << Fault::Kind::Unwritable;
    QTest::addRow("newer version") << Setup::NewerVersion << Fault::Kind::NewerVersion;
    QTest::addRow("not SQLite") << Setup::NotSQLite << Fault::Kind::MovedAside;
}

// Five answers and one withStore call all meet the same store problem, yet the recorder must
// report it once.
void ProgressStoreTest::recorderTellsOnce()
{
    QFETCH(Setup, setup);
    QFETCH(Fault::Kind, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("vorpella"));
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    prepare(setup, folder);
    const QByteArray before = fileBytes(file);
    QList<Fault> told;
    {
        WithoutRootOverride asUser;
        progress::Recorder recorder(folder);
        QObject receiver;
        connect(&recorder, &progress::Recorder::faultFound, &receiver,
                [&](const Fault& fault) { told << fault; });
        recorder.start();
        for (int i = 0; i < 5; ++i)
            recorder.record(answer(technician2026(), QStringLiteral("T1A01"), false, i));
        // The work returns a Failed fault of its own. Getting that one back shows the work ran;
        // getting the store's fault shows it did not.
        const std::optional<Fault> fault = recorder.withStore([](progress::Store&) {
            return std::optional<Fault>(Fault{Fault::Kind::Failed, {}, QStringLiteral("ran")});
        });
        QVERIFY(fault);
        // A store that cannot be used does not run the work; one that was moved aside does.
        QCOMPARE(fault->kind, kind == Fault::Kind::MovedAside ? Fault::Kind::Failed : kind);
        // Delivers the recorder's queued faultFound signals while `receiver` still exists, since
        // it is destroyed first at the end of this scope.
        QCoreApplication::processEvents();
    }
    // Restores write permission so the checks below can read the folder and the temporary folder
    // can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.front().kind, kind);
    // After a move aside the new store holds the five answers. Otherwise the old file must be
    // untouched.
    if (kind == Fault::Kind::MovedAside)
        QCOMPARE(answerCount(file), 5);
    else
        QCOMPARE(fileBytes(file), before);
}

// Writes the number as four big-endian bytes, the way the header holds the format number. Example:
// 1000 gives 00 00 03 E8, and -1 gives FF FF FF FF.
QByteArray formatNumber(qint32 version)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(version, bytes.data());
    return bytes;
}

void ProgressStoreTest::unknownVersion_data()
{
    // Bytes 60 to 63 of the header: the format number, as PRAGMA user_version sets it or as
    // damage leaves it.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("answersAfter");
    // The rows expect numbers above kSchemaVersion up to 1000 to read as a newer version that is
    // left alone. Larger, negative or garbage values, and numbers too low for the tables present,
    // are taken as damage and moved aside.
    QTest::addRow("as written") << formatNumber(progress::kSchemaVersion) << Outcome::Opened << 3;
    QTest::addRow("next version") << formatNumber(progress::kSchemaVersion + 1)
                                  << Outcome::NewerVersion << 3;
    QTest::addRow("1000") << formatNumber(1000) << Outcome::NewerVersion << 3;
    QTest::addRow("1001") << formatNumber(1001) << Outcome::MovedAside << 0;
    QTest::addRow("-1") << formatNumber(-1) << Outcome::MovedAside << 0;
    QTest::addRow("-2147483648") << formatNumber(std::numeric_limits<qint32>::min())
                                 << Outcome::MovedAside << 0;
    QTest::addRow("2147483647") << formatNumber(std::numeric_limits<qint32>::max())
                                << Outcome::MovedAside << 0;
    QTest::addRow("garbage de ad be ef")
        << QByteArray("\xde\xad\xbe\xef", 4) << Outcome::MovedAside << 0;
    QTest::addRow("garbage 55 55 55 55")
        << QByteArray("\x55\x55\x55\x55", 4) << Outcome::MovedAside << 0;
    QTest::addRow("0 over the tables") << formatNumber(0) << Outcome::MovedAside << 0;
    QTest::addRow("2 over the tables of 3") << formatNumber(2) << Outcome::MovedAside << 0;
}

void ProgressStoreTest::unknownVersion()
{
    QFETCH(QByteArray, header);
    QFETCH(Outcome, outcome);
    QFETCH(int, answersAfter);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("vorpella"));
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    writeStoreWithAnswers(folder, 3);
    // The store was closed when writeStoreWithAnswers returned, so only the header's format number
    // changes here.
    overwrite(file, 60, header);
    const QByteArray before = fileBytes(file);

    progress::Store::OpenResult opened = progress::Store::open(folder);
    // Only when the file is moved aside, the cause must name the format number in its own words.
    if (auto* result = std::get_if<progress::Store::Opened>(&opened); result && result->notice) {
        // Said as it is, not as SQLite's "not an error".
        const Fault& notice = *result->notice;
        QVERIFY2(notice.cause.contains(QStringLiteral("format number")), qPrintable(notice.cause));
        QVERIFY(notice.message().contains(notice.cause));
        checkFirstErrorText(notice);
    }
    checkOpened(opened, outcome, folder, before, answersAfter);
}

enum class LinkTarget { OtherDatabase, EmptyFile, Nothing };

void ProgressStoreTest::symbolicLink_data()
{
    QTest::addColumn<LinkTarget>("target");
    QTest::addColumn<bool>("relative");
    QTest::addRow("to another program's database") << LinkTarget::OtherDatabase << false;
    QTest::addRow("to another program's database, relative") << LinkTarget::OtherDatabase << true;
    QTest::addRow("to an empty file") << LinkTarget::EmptyFile << false;
    QTest::addRow("dangling") << LinkTarget::Nothing << false;
    QTest::addRow("dangling, relative") << LinkTarget::Nothing << true;
}

// A symbolic link stands where the store file should be. Whatever it points to, it must be moved
// aside and replaced by a real file, and nothing may be written at the target or beside it.
void ProgressStoreTest::symbolicLink()
{
    QFETCH(LinkTarget, target);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("vorpella"));
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    const QString targetFile = QDir(elsewhere).filePath(QStringLiteral("notes.sqlite"));
    switch (target) {
    case LinkTarget::OtherDatabase:
        fixtures::execSql(targetFile, QStringLiteral("CREATE TABLE notes (text); INSERT INTO notes "
                                                     "VALUES ('my own notes');"));
        break;
    case LinkTarget::EmptyFile:
        QVERIFY(QFile(targetFile).open(QIODevice::WriteOnly));
        break;
    case LinkTarget::Nothing:
        break;
    }
    const QByteArray linkText =
        QFile::encodeName(relative ? QStringLiteral("../elsewhere/notes.sqlite") : targetFile);
    QCOMPARE(::symlink(linkText.constData(), QFile::encodeName(file).constData()), 0);
    const QByteArray targetBefore = fileBytes(targetFile);
    // A listing of the target's folder, to show later that no journal, WAL or shared-memory file
    // was made beside the target.
    const QStringList elsewhereBefore = QDir(elsewhere).entryList(QDir::AllEntries | QDir::System);

    progress::Store::OpenResult opened = progress::Store::open(folder);
    if (auto* result = std::get_if<progress::Store::Opened>(&opened); result && result->notice) {
        // The link itself is moved aside, pointing where it did; the message names it.
        const QFileInfo aside(result->notice->detail);
        QVERIFY(aside.isSymLink());
        // symLinkTarget gives the absolute path even for the relative link, so both link forms
        // compare with the same path.
        QCOMPARE(aside.symLinkTarget(), QFileInfo(targetFile).absoluteFilePath());
        QVERIFY2(result->notice->message().contains(QFile::decodeName(linkText)),
                 qPrintable(result->notice->message()));
    }
    // The aside link still reads through to its target, so its bytes must equal the target's as
    // they were before.
    checkOpened(opened, Outcome::MovedAside, folder, targetBefore, 0,
                QStringLiteral("progress-link-"));
    // A new store, in a file of its own.
    QVERIFY(!QFileInfo(file).isSymLink());
    QVERIFY(QFileInfo(file).isFile());
    // What the link pointed to is as it was: no tables, no log beside it, nothing made.
    QCOMPARE(fileBytes(targetFile), targetBefore);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System), elsewhereBefore);
    // A dangling link stays dangling: opening created no file at its target.
    QCOMPARE(QFileInfo::exists(targetFile), target != LinkTarget::Nothing);
}

// Six rows: each holder with a write lock at start-up, a write lock during the run, and an
// exclusive lock at start-up.
void ProgressStoreTest::heldLock_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<LockKind>("lock");
    QTest::addColumn<bool>("atStartUp");
    for (const Holder holder : {Holder::SecondConnection, Holder::OtherProcess}) {
        const char* const by =
            holder == Holder::OtherProcess ? "other process" : "second connection";
        QTest::addRow("%s, write lock, at start-up", by) << holder << LockKind::Write << true;
        QTest::addRow("%s, write lock, during the run", by) << holder << LockKind::Write << false;
        // Only before the store is open: SQLite gives no exclusive lock while another
        // connection has the file open in WAL mode.
        QTest::addRow("%s, exclusive lock, at start-up", by)
            << holder << LockKind::Exclusive << true;
    }
}

void ProgressStoreTest::heldLock()
{
    QFETCH(Holder, holder);
    QFETCH(LockKind, lock);
    QFETCH(bool, atStartUp);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(progress::kProgressFileName);
    writeStoreWithAnswers(dir.path(), 2);
    // The two questions already in the file. Each answer the recorder later writes is appended
    // here in order.
    QStringList expected = recordedQuestions(file);
    LockHolder other(holder, lock, file);
    progress::Recorder recorder(dir.path());
    Listener listener(recorder);
    if (atStartUp)
        QVERIFY(other.take());
    recorder.start();
    if (!atStartUp) {
        // Without the lock at first: one answer is written and checked to prove the store is open,
        // then the lock is taken.
        recorder.record(answer(technician2026(), QStringLiteral("T0A00"), true, 10));
        recorder.flush();
        expected << QStringLiteral("T0A00");
        QCOMPARE(recordedQuestions(file), expected);
        QVERIFY(other.take());
    }
    for (int i = 1; i <= 3; ++i) {
        // Three answers queued behind the lock, alternating right and wrong.
        expected << QStringLiteral("T1B0%1").arg(i);
        recorder.record(answer(technician2026(), expected.back(), i % 2 == 0, 100 + i));
    }
    recorder.flush();

    // A window's read and "forget" end at once: a read that the lock keeps out, and a write,
    // say that the file is busy.
    const std::optional<Fault> read = recorder.withStore([](progress::Store& store) {
        auto history = store.history();
        return std::holds_alternative<Fault>(history) ? std::optional(std::get<Fault>(history))
                                                      : std::nullopt;
    });
    // The test expects a read to get through only under a write lock taken after the store was
    // open. An exclusive lock, or any lock met at start-up, turns the read into a Delayed fault.
    const bool readable = lock == LockKind::Write && !atStartUp;
    QCOMPARE(read.has_value(), !readable);
    if (read)
        QCOMPARE(read->kind, Fault::Kind::Delayed);
    const std::optional<Fault> forgot =
        recorder.withStore([](progress::Store& store) { return store.forget(); });
    QVERIFY(forgot);
    QCOMPARE(forgot->kind, Fault::Kind::Delayed);

    // Told once, that the answers wait.
    QTRY_COMPARE(listener.told.size(), 1);
    QCOMPARE(listener.told.front().kind, Fault::Kind::Delayed);
    QVERIFY2(listener.told.front().detail.contains(QStringLiteral("locked")),
             qPrintable(listener.told.front().detail));
    // Delayed does not stop recording: the answers wait in the recorder.
    QVERIFY(!listener.told.front().stopsRecording());
    QCOMPARE(listener.resumed, 0);

    // Once the lock is gone, the recording thread writes them by itself.
    other.release();
    // Waits up to 30 seconds for the recording thread's retry to succeed. The waiting answers must
    // then be in the file in the order given.
    QTRY_COMPARE_WITH_TIMEOUT(listener.resumed, 1, 30000);
    QCOMPARE(recordedQuestions(file), expected);
    QCOMPARE(listener.told.size(), 1);

    // A lock taken again after the recovery is news again.
    LockHolder again(holder, LockKind::Write, file);
    QVERIFY(again.take());
    expected << QStringLiteral("T1B04");
    recorder.record(answer(technician2026(), expected.back(), true, 200));
    recorder.flush();
    QTRY_COMPARE(listener.told.size(), 2);
    QCOMPARE(listener.told.back().kind, Fault::Kind::Delayed);
    again.release();
    QTRY_COMPARE_WITH_TIMEOUT(listener.resumed, 2, 30000);
    QCOMPARE(recordedQuestions(file), expected);
    QCOMPARE(integrity(file), QStringLiteral("ok"));
}

// With at most three answers allowed to wait, five answers behind a lock give a Delayed report and
// then a Failed one. After release only the first three reach the file.
void ProgressStoreTest::waitingIsBounded()
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(progress::kProgressFileName);
    writeStoreWithAnswers(dir.path(), 0);
    // Declared outside the recorder's block, so the holder outlives the recorder.
    LockHolder other(Holder::SecondConnection, LockKind::Write, file);
    QStringList given;
    {
        progress::Recorder recorder(dir.path());
        recorder.setMaxWaiting(3);
        Listener listener(recorder);
        recorder.start();
        // The flush lets the recorder open the store before the lock is taken, so the lock is met
        // while writing, not at start-up.
        recorder.flush();
        QVERIFY(other.take());
        for (int i = 0; i < 5; ++i) {
            given << QStringLiteral("T1C0%1").arg(i);
            recorder.record(answer(technician2026(), given.back(), true, i));
        }
        recorder.flush();
        QTRY_COMPARE(listener.told.size(), 2);
        QCOMPARE(listener.told[0].kind, Fault::Kind::Delayed);
        // Beyond the bound, answers are lost, and the learner hears so.
        QCOMPARE(listener.told[1].kind, Fault::Kind::Failed);
        QVERIFY2(listener.told[1].detail.contains(QStringLiteral("not recorded")),
                 qPrintable(listener.told[1].detail));
        other.release();
        QTRY_COMPARE_WITH_TIMEOUT(listener.resumed, 1, 30000);
    }
    // T1C00 to T1C02: the first three given were kept and the two beyond the bound dropped.
    QCOMPARE(recordedQuestions(file), given.mid(0, 3));
}

enum class FullWhen { BeforeTheStoreIsMade, AtStartWithAStore, DuringTheRun };

void ProgressStoreTest::fullDisk_data()
{
    QTest::addColumn<FullWhen>("when");
    QTest::addRow("full before the store is made") << FullWhen::BeforeTheStoreIsMade;
    QTest::addRow("full at start, the store there") << FullWhen::AtStartWithAStore;
    QTest::addRow("fills during the run") << FullWhen::DuringTheRun;
}

// Each case fills the disk at a different point. In each the recorder must report one Delayed
// fault naming a full disk and, once space returns, write every waiting answer in order.
void ProgressStoreTest::fullDisk()
{
    QFETCH(FullWhen, when);
    QTemporaryDir dir;
    // Declared after `dir`, so it is unmounted before the temporary folder is removed.
    SmallFileSystem disk(dir.path(), 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here");
    const QString folder = dir.filePath(QStringLiteral("vorpella"));
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    const QString filler = dir.filePath(QStringLiteral("filler"));
    QVERIFY(QDir().mkpath(folder));
    QStringList expected;
    if (when == FullWhen::AtStartWithAStore) {
        // A store with one answer, closed at the end of this block, before the disk is filled.
        std::unique_ptr<progress::Store> earlier = openStore(folder);
        QVERIFY(earlier);
        expected << QStringLiteral("T1A01");
        QVERIFY(!earlier->addAnswers({answer(technician2026(), expected.back(), true, 1)}));
    }
    {
        progress::Recorder recorder(folder);
        Listener listener(recorder);
        if (when != FullWhen::DuringTheRun)
            QVERIFY(fillUp(filler));
        recorder.start();
        recorder.flush();
        // Here the store is opened with space to spare, and no fault may have been reported before
        // the filling.
        if (when == FullWhen::DuringTheRun) {
            QVERIFY(listener.told.isEmpty());
            QVERIFY(fillUp(filler));
        }
        // One transaction an answer, as the quiz window gives them.
        for (int i = 0; i < 20; ++i) {
            // Zero-padded names, T2A00 to T2A19.
            expected << QStringLiteral("T2A%1").arg(i, 2, 10, QLatin1Char('0'));
            recorder.record(answer(technician2026(), expected.back(), i % 3 == 0, i));
            // A flush after each answer makes each one its own transaction, as in the program.
            recorder.flush();
        }
        QTRY_COMPARE(listener.told.size(), 1);
        const Fault& told = listener.told.front();
        QCOMPARE(told.kind, Fault::Kind::Delayed);
        QVERIFY2(told.detail.contains(QStringLiteral("the disk is full")), qPrintable(told.detail));
        checkFirstErrorText(told);

        // Space comes back: everything waiting is written.
        QVERIFY(QFile::remove(filler));
        QTRY_COMPARE_WITH_TIMEOUT(listener.resumed, 1, 30000);
        QCOMPARE(listener.told.size(), 1);
    }
    // Read after the recorder is destroyed: the earlier answer, if any, then all twenty in order.
    QCOMPARE(recordedQuestions(file), expected);
    QCOMPARE(integrity(file), QStringLiteral("ok"));
}

// A read-only file, either empty or holding a store with three answers.
void ProgressStoreTest::faultKeepsSQLiteText_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::addRow("read-only file, new") << false;
    QTest::addRow("read-only file with answers") << true;
}

// The file's owner may only read it. The fault must carry SQLite's own text about the read-only
// database, and the file must keep its bytes.
void ProgressStoreTest::faultKeepsSQLiteText()
{
    QFETCH(bool, withStore);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(progress::kProgressFileName);
    if (withStore)
        writeStoreWithAnswers(dir.path(), 3);
    else
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    const QByteArray before = fileBytes(file);
    progress::Store::OpenResult opened = [&] {
        WithoutRootOverride asUser;
        return progress::Store::open(dir.path());
    }();
    auto* fault = std::get_if<Fault>(&opened);
    QVERIFY(fault);
    QCOMPARE(fault->kind, Fault::Kind::Unwritable);
    checkFirstErrorText(*fault);
    QVERIFY2(fault->detail.contains(QStringLiteral("readonly")), qPrintable(fault->detail));
    QCOMPARE(fileBytes(file), before);
}

// The three names SQLite uses beside a database for its write-ahead log, shared memory and
// rollback journal.
void ProgressStoreTest::journalLink_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addRow("-wal") << QStringLiteral("-wal");
    QTest::addRow("-shm") << QStringLiteral("-shm");
    QTest::addRow("-journal") << QStringLiteral("-journal");
}

// A symbolic link where one of the store's side files belongs, pointing at another database.
// Opening must refuse with Unwritable and name the link, and neither file may change.
void ProgressStoreTest::journalLink()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("vorpella"));
    const QString file = QDir(folder).filePath(progress::kProgressFileName);
    writeStoreWithAnswers(folder, 3);
    const QString targetFile = dir.filePath(QStringLiteral("notes.sqlite"));
    fixtures::execSql(targetFile, QStringLiteral("CREATE TABLE notes (text);"));
    QCOMPARE(::symlink(QFile::encodeName(targetFile).constData(),
                       QFile::encodeName(file + suffix).constData()),
             0);
    const QByteArray targetBefore = fileBytes(targetFile);
    const QByteArray before = fileBytes(file);

    // Refused, and nothing is written on either side of the link.
    progress::Store::OpenResult opened = progress::Store::open(folder);
    auto* fault = std::get_if<Fault>(&opened);
    QVERIFY(fault);
    QCOMPARE(fault->kind, Fault::Kind::Unwritable);
    QVERIFY2(fault->message().contains(file + suffix), qPrintable(fault->message()));
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(fileBytes(targetFile), targetBefore);
    // Only the target sits at the top of the temporary folder (the store is in vorpella), so no
    // side file appeared beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.sqlite")});
}

// The child modes are chosen from the raw arguments before QTest sees them. Otherwise QTest runs
// with argc and argv, so its usual command-line options still work.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == u"--write-answers")
        return writeAnswersChild(args);
    if (args.size() > 1 && args[1] == u"--hold-lock")
        return holdLockChild(args);
    ProgressStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_progressstore.moc"
