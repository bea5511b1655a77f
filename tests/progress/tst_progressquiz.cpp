// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/recorder.h"
#include "progresstest.h"
#include "quiz/quiztest.h"

#include <QLabel>
#include <QWindow>

using namespace progresstest;
using progress::Fault;

namespace {

// The four leading spaces are part of the quiz's messages, and the comparisons are exact.
const QString kSorry = QStringLiteral("    Sorry, try again.");
const QString kCorrect = QStringLiteral("    Correct");

// A quiz window over T1A01 (answer C), T1A02 (A) and T1A03, recording into `recorder`.
void startQuiz(quiztest::Quiz& quiz, const QString& poolsSql, progress::Recorder& recorder)
{
    QVERIFY(quiz.dir.isValid());
    fixtures::writeSqlitePool(quiz.databasePath(),
                              {fixtures::poolRow(QStringLiteral("T1A01"), 3),
                               fixtures::poolRow(QStringLiteral("T1A02"), 1),
                               fixtures::poolRow(QStringLiteral("T1A03"), 2)},
                              {}, quiztest::noFigures());
    // Without a Pools table, answers fall under PoolKey::unknownPeriod('T'), as the second row of
    // answersAreRecorded expects.
    if (!poolsSql.isEmpty())
        fixtures::execSql(quiz.databasePath(), poolsSql);
    quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
    quiz.window->setSession(&quiz.session);
    quiz.session.setRecorder(&recorder);
    quiz.window->openCursors();
}

progress::History historyOf(progress::Recorder& recorder)
{
    progress::History history;
    // A history that cannot be read yields an empty one. A fault from withStore is only logged, so
    // callers see an empty history too.
    const std::optional<Fault> fault = recorder.withStore([&](progress::Store& store) {
        auto read = store.history();
        if (auto* h = std::get_if<progress::History>(&read))
            history = std::move(*h);
        return std::optional<Fault>();
    });
    if (fault)
        qWarning() << fault->message();
    return history;
}

// A data folder that the learner may not write, given back its rights when the test ends.
struct ReadOnlyFolder {
    QTemporaryDir data;
    // Declared after `data`, so the temporary folder exists when this is set.
    const QString path = data.filePath(QStringLiteral("vorpella"));

    ReadOnlyFolder()
    {
        QVERIFY(QDir().mkpath(path));
        // Read and enter rights only, so nothing can be created inside.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    }
    ~ReadOnlyFolder()
    {
        // Runs before `data` is destroyed, giving back write rights so that QTemporaryDir can
        // remove the folder.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

} // namespace

class ProgressQuizTest : public QObject {
    Q_OBJECT
private slots:
    void answersAreRecorded_data();
    void answersAreRecorded();
    void missedListStartsEmpty();
    void unusableStoreIsToldOnce();
    void storeFaultIsToldOverTheWindow();
    void lockIsToldAgainAfterRecovery();
    void setAsideRecordsAreOffered_data();
    void setAsideRecordsAreOffered();
};

void ProgressQuizTest::answersAreRecorded_data()
{
    QTest::addColumn<QString>("poolsSql");
    QTest::addColumn<progress::PoolKey>("pool");
    QTest::addRow("database names its pools")
        << QStringLiteral("CREATE TABLE Pools (element, title, validFrom, validTo);"
                          "INSERT INTO Pools VALUES ('T', '2026-2030 Technician Class Question "
                          "Pool', '2026-07-01', '2030-06-30');")
        << technician2026();
    QTest::addRow("database names no pools") << QString() << progress::PoolKey::unknownPeriod(u'T');
}

void ProgressQuizTest::answersAreRecorded()
{
    QFETCH(QString, poolsSql);
    QFETCH(progress::PoolKey, pool);
    QTemporaryDir data;
    progress::Recorder recorder(data.path());
    quiztest::Quiz quiz;
    startQuiz(quiz, poolsSql, recorder);
    // `before` and `after` bracket every answer time checked below.
    const QDateTime before = QDateTime::currentDateTimeUtc();

    quiz.clickLabel("Label8");  // wrong
    quiz.clickLabel("Label9");  // wrong again
    quiz.clickLabel("Label10"); // right: on to T1A02
    quiz.clickLabel("Label8");  // right
    const QDateTime after = QDateTime::currentDateTimeUtc();

    // The window behaves as without recording: the same messages, nothing more.
    QCOMPARE(quiz.dialogs.messages, (QStringList{kSorry, kSorry, kCorrect, kCorrect}));
    const progress::History history = historyOf(recorder);
    const std::vector<std::pair<QString, bool>> expected = {{QStringLiteral("T1A01"), false},
                                                            {QStringLiteral("T1A01"), false},
                                                            {QStringLiteral("T1A01"), true},
                                                            {QStringLiteral("T1A02"), true}};
    QCOMPARE(history.answers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const progress::History::Answer& a = history.answers[i];
        QCOMPARE(a.question, expected[i].first);
        QCOMPARE(a.correct, expected[i].second);
        // Each answer names its pool by index into history.pools.
        QCOMPARE(history.pools.at(std::size_t(a.pool)), pool);
        QCOMPARE(a.source, progress::AnswerSource::Quiz);
        QVERIFY(a.answeredAtMs >= before.toMSecsSinceEpoch());
        QVERIFY(a.answeredAtMs <= after.toMSecsSinceEpoch());
    }
}

void ProgressQuizTest::missedListStartsEmpty()
{
    QTemporaryDir data;
    progress::Recorder recorder(data.path());
    {
        // The first quiz is destroyed at the end of this block, before the second one starts.
        quiztest::Quiz first;
        startQuiz(first, {}, recorder);
        first.clickLabel("Label8");
        // The wrong answer puts one question in the first run's missed list.
        QCOMPARE(first.combo("Combo2")->count(), 1);
    }
    // The answer must reach the store before it is counted.
    recorder.flush();
    QCOMPARE(historyOf(recorder).answers.size(), std::size_t(1));
    // The next run remembers the wrong answer, but its missed list starts empty.
    quiztest::Quiz second;
    startQuiz(second, {}, recorder);
    QCOMPARE(second.combo("Combo2")->count(), 0);
    QCOMPARE(second.combo("Combo2")->currentText(), QStringLiteral("Missed"));
}

void ProgressQuizTest::unusableStoreIsToldOnce()
{
    ReadOnlyFolder readOnly;
    const QString& folder = readOnly.path;
    progress::Recorder recorder(folder);
    quiztest::Quiz quiz;
    {
        // The recording thread starts once the first question is shown, and keeps the
        // lowered rights.
        WithoutRootOverride asUser;
        startQuiz(quiz, {}, recorder);
        // Lets the recording thread start while the lowered rights are in force.
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 3; ++i)
        quiz.clickLabel("Label8");
    recorder.flush();
    // Three "Sorry" messages and one about the folder. QTRY waits for the last, which comes from
    // the recording thread.
    QTRY_COMPARE(quiz.dialogs.messages.size(), 4);
    // Gives any further message a chance to arrive before checking that there is only one.
    QCoreApplication::processEvents();
    QCOMPARE(quiz.dialogs.messages.count(kSorry), 3);
    const QStringList told = quiz.dialogs.messages.filter(folder);
    QCOMPARE(told.size(), 1);
    QVERIFY(told.front().contains(QStringLiteral("without recording")));
}

void ProgressQuizTest::storeFaultIsToldOverTheWindow()
{
    ReadOnlyFolder readOnly;
    const QString& folder = readOnly.path;
    progress::Recorder recorder(folder);
    quiztest::Quiz quiz;
    QVERIFY(quiz.dir.isValid());
    fixtures::writeSqlitePool(quiz.databasePath(), {fixtures::poolRow(QStringLiteral("T1A01"), 3)},
                              {}, quiztest::noFigures());
    QStringList shownWhenTold;
    // Runs while each message is open and records the question label then shown. The window must
    // be visible and exposed at that moment.
    quiz.dialogs.whileMessageOpen = [&](const QString&) {
        shownWhenTold << quiz.window->findChild<QLabel*>(QStringLiteral("Label12"))->text();
        QVERIFY(quiz.window->isVisible());
        QVERIFY(quiz.window->windowHandle() && quiz.window->windowHandle()->isExposed());
    };
    {
        WithoutRootOverride asUser;
        // Built by hand rather than with startQuiz, so that showing the window opens the database.
        quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
        quiz.window->setSession(&quiz.session);
        quiz.session.setRecorder(&recorder);
        // Showing the window opens the database; the store waits until the question is up.
        quiz.window->show();
        // Right after show() nothing has been told yet.
        QVERIFY(quiz.dialogs.messages.isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window.get()));
        QTRY_COMPARE(quiz.dialogs.messages.size(), 1);
    }
    QVERIFY(quiz.dialogs.messages.front().contains(folder));
    // Exactly one message, shown over the first question, T1A01.
    QCOMPARE(shownWhenTold, QStringList{QStringLiteral("T1A01")});
}

void ProgressQuizTest::lockIsToldAgainAfterRecovery()
{
    QTemporaryDir data;
    // Path of the store file, which the fault messages name.
    const QString file = QDir(data.path()).filePath(progress::kProgressFileName);
    progress::Recorder recorder(data.path());
    quiztest::Quiz quiz;
    startQuiz(quiz, {}, recorder);
    // Lets the store open before the locks are taken.
    recorder.flush();
    QObject receiver;
    int resumed = 0;
    // `receiver` gives the connection a context, and the lambda counts each resume.
    connect(&recorder, &progress::Recorder::writingResumed, &receiver, [&] { ++resumed; });
    for (int round = 1; round <= 2; ++round) {
        // Another connection holds the write lock, so the recorder cannot write until it is reset.
        std::optional<sqlite::Connection> lock = holdWriteLock(file);
        QVERIFY(lock);
        quiz.clickLabel("Label8");
        recorder.flush();
        // One new message per round: the lock is told again after each recovery.
        QTRY_COMPARE(quiz.dialogs.messages.filter(file).size(), round);
        // Further answers while it lasts are the same trouble, not news.
        quiz.clickLabel("Label8");
        recorder.flush();
        QCoreApplication::processEvents();
        QCOMPARE(quiz.dialogs.messages.filter(file).size(), round);
        lock.reset();
        // Waits up to 30 seconds for the recorder to write again once the lock is gone.
        QTRY_COMPARE_WITH_TIMEOUT(resumed, round, 30000);
    }
    const QStringList told = quiz.dialogs.messages.filter(file);
    for (const QString& message : told)
        QVERIFY2(message.contains(QStringLiteral("kept")), qPrintable(message));
    // Every answer given under the locks is there.
    QCOMPARE(historyOf(recorder).answers.size(), std::size_t(4));
}

void ProgressQuizTest::setAsideRecordsAreOffered_data()
{
    QTest::addColumn<bool>("bringBack");
    QTest::addRow("brought back") << true;
    QTest::addRow("left aside") << false;
}

void ProgressQuizTest::setAsideRecordsAreOffered()
{
    QFETCH(bool, bringBack);
    QTemporaryDir data;
    // Name of the set-aside store file in the data folder.
    const QString aside = data.filePath(QStringLiteral("progress-damaged-20261201-120000.sqlite"));
    {
        // A store with two answers was moved aside; the new store holds one of them.
        std::unique_ptr<progress::Store> old = openStore(data.path());
        QVERIFY(old);
        QVERIFY(!old->addAnswers({answer(technician2026(), QStringLiteral("T1A01"), true, 10),
                                  answer(technician2026(), QStringLiteral("T1A02"), false, 20)}));
        // The old store's records are taken before it is closed and its file renamed.
        const std::variant<progress::SharedRecords, Fault> held = old->sharedRecords();
        old.reset();
        QVERIFY(QFile::rename(QDir(data.path()).filePath(progress::kProgressFileName), aside));
        std::unique_ptr<progress::Store> store = openStore(data.path());
        QVERIFY(store);
        progress::SharedRecords first = std::get<progress::SharedRecords>(held);
        first.answers.resize(1);
        // The new store gets only the first answer, so the set-aside file holds one answer that it
        // lacks.
        QVERIFY(std::holds_alternative<progress::Store::MergeCounts>(store->merge(first, {})));
    }
    // Two recorder starts over the same folder: the first offers the set-aside records, and the
    // second must not.
    for (int start = 0; start < 2; ++start) {
        progress::Recorder recorder(data.path());
        quiztest::Quiz quiz;
        // The fake dialog answers the offer with `bringBack`.
        quiz.dialogs.replies = {bringBack};
        startQuiz(quiz, {}, recorder);
        recorder.start();
        recorder.flush();
        if (start == 0) {
            QTRY_COMPARE(quiz.dialogs.questions.size(), 1);
            QVERIFY2(quiz.dialogs.questions.front().contains(QStringLiteral("holds 1 answer that")),
                     qPrintable(quiz.dialogs.questions.front()));
        } else {
            // Offered once, whatever the answer.
            QCoreApplication::processEvents();
            QCOMPARE(quiz.dialogs.questions.size(), 0);
        }
        // Bringing back adds the missing answer, giving 2; leaving it aside keeps 1. The same
        // count holds on the second start.
        QCOMPARE(historyOf(recorder).answers.size(), std::size_t(bringBack ? 2 : 1));
    }
}

QTEST_MAIN(ProgressQuizTest)
#include "tst_progressquiz.moc"
