// SPDX-License-Identifier: GPL-3.0-or-later
#include "exam/examreview.h"
#include "exam/examwindow.h"
#include "progress/progresswindow.h"
#include "progress/recorder.h"
#include "progresstest.h"
#include "quiz/quiztest.h"
#include "study/studywindow.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeySequence>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QValueAxis>

using namespace progresstest;

namespace {

// Tests the progress window that the quiz window opens from Exam, Progress…, driving it through
// its named child widgets and checking what it shows against a store seeded with a known history.
// Each test builds a fresh ProgressFixture and calls start, which seeds the store, writes a
// four-question pool database, wires a Recorder into the quiz session and opens the window;
// history() then reads the store back. Where a test needs the window to show something just
// recorded, it calls the recorder's flush and then the window's reload. Replies to questions are
// queued in the quiz's dialogs before the action that asks, and the questions and messages shown
// are read back from there.
const QString kPoolsSql = QStringLiteral(
    "CREATE TABLE Pools (element, title, validFrom, validTo);"
    "INSERT INTO Pools VALUES ('T', '2026-2030 Technician Class Question Pool', '2026-07-01', "
    "'2030-06-30');");

// A quiz window over T1A01 to T1A03 and T2B01, recording into a store that already holds a
// history: in the pool in use T1A02 and T2B01 are weak; in the older pool T2B01 is.
struct ProgressFixture {
    // Holds the progress store; forgetUnderALockSaysSo builds the store file's path from it.
    QTemporaryDir data;
    // Declared before quiz, so it is destroyed after it: the recorder outlives the quiz session
    // that start hands its raw pointer.
    std::unique_ptr<progress::Recorder> recorder;
    quiztest::Quiz quiz;
    // Not owned here: it is found among the quiz window's children once the menu action has run.
    frmProgress* window = nullptr;

    // `withHistory` false: the store starts empty.
    void start(bool withHistory = true)
    {
        QVERIFY(data.isValid() && quiz.dir.isValid());
        if (withHistory) {
            std::unique_ptr<progress::Store> store = openStore(data.path());
            QVERIFY(store);
            // Five answers in the order given: one wrong T2B01 in the 2022 pool, then in the 2026
            // pool T1A01 missed and then right, T1A02 missed and T1A03 right. Any value returned
            // by addAnswers counts as a failure.
            QVERIFY(!store->addAnswers({
                answer(technician2022(), QStringLiteral("T2B01"), false, 100),
                answer(technician2026(), QStringLiteral("T1A01"), false, 200),
                answer(technician2026(), QStringLiteral("T1A01"), true, 300),
                answer(technician2026(), QStringLiteral("T1A02"), false, 400),
                answer(technician2026(), QStringLiteral("T1A03"), true, 500),
            }));
            // One 2026 exam with pass mark 2, where T1A03's entry matches and T2B01's chose 2
            // where 3 is right. Its two questions count as answers as well, so the store reads
            // back 7 answers, 6 of them in the pool in use.
            QVERIFY(
                !store->addExam({technician2026(),
                                 testTime(600),
                                 {{QStringLiteral("T1A03"), 1, 1}, {QStringLiteral("T2B01"), 2, 3}},
                                 2}));
        }
        // The four numbers are those the history names, so T1A01 to T1A03 and T2B01 make up the
        // pool in use.
        fixtures::writeSqlitePool(quiz.databasePath(),
                                  {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                   fixtures::poolRow(QStringLiteral("T1A02"), 2),
                                   fixtures::poolRow(QStringLiteral("T1A03"), 3),
                                   fixtures::poolRow(QStringLiteral("T2B01"), 3)},
                                  {}, quiztest::noFigures());
        // Gives the pool in use its title and its period, whose end examDateIsKept reads back as
        // 30 June 2030.
        fixtures::execSql(quiz.databasePath(), kPoolsSql);
        // Only T1A02 has an explanation; weakQuestionsAreExplained checks that T2B01 falls back to
        // the no-explanation text.
        fixtures::addExplanations(quiz.databasePath(), {{"T1A02", "Why T1A02 is so."}});
        // The seeding store went out of scope at the end of the block above, so the recorder is
        // the only one left with the file open.
        recorder = std::make_unique<progress::Recorder>(data.path());
        quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
        quiz.window->setSession(&quiz.session);
        // Wired before any answer is given, so every answer the tests click goes through this
        // recorder into the store under data.
        quiz.session.setRecorder(recorder.get());
        quiz.window->openCursors();
        // As the learner opens it: Exam, Progress….
        quiz.control<QAction>("mnuExamProgress")->trigger();
        // Looked up by object name among the quiz window's children.
        window = quiz.window->findChild<frmProgress*>(QStringLiteral("frmProgress"));
        QVERIFY(window);
        QVERIFY(window->isVisible());
    }

    // Reads the whole store through the recorder; std::get throws if store.history() holds
    // anything other than a History, so a failed read never shows up as an empty history.
    progress::History history() const
    {
        progress::History read;
        recorder->withStore([&](progress::Store& store) {
            read = std::get<progress::History>(store.history());
            // Reports no fault, since the callback only reads.
            return std::optional<progress::Fault>();
        });
        return read;
    }

    // qFatal ends the whole test run rather than one test, and the message names the missing
    // widget.
    template <typename T> T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // Reads one column's texts from top to bottom; every cell in that column must have an item,
    // since item() is used unchecked.
    QStringList column(const char* table, int column) const
    {
        QStringList cells;
        const auto* widget = control<QTableWidget>(table);
        for (int row = 0; row < widget->rowCount(); ++row)
            cells << widget->item(row, column)->text();
        return cells;
    }

    // Reads the entries of the quiz window's Combo2, which the tests use as the missed list that
    // Study these fills.
    QStringList missedList() const
    {
        QStringList entries;
        quiz::ChoiceCombo* missed = quiz.combo("Combo2");
        for (int i = 0; i < missed->count(); ++i)
            entries << missed->itemText(i);
        return entries;
    }

    // Aims at the centre of the row's first cell, so that cell must be visible in the viewport.
    void doubleClickRow(const char* table, int row) const
    {
        auto* widget = control<QTableWidget>(table);
        const QRect cell = widget->visualRect(widget->model()->index(row, 0));
        // A double-click opens with a press, as the mouse gives it.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace

// Each private slot is one test; a slot ending in _data gives the rows for the slot of the same
// name without it.
class ProgressWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsThePoolInUse();
    void studyTheseFillsTheMissedList();
    void doubleClickShowsTheQuestion_data();
    void doubleClickShowsTheQuestion();
    void olderPoolIsShownApart();
    void forgetAsksFirst_data();
    void forgetAsksFirst();
    void forgetUnderALockSaysSo();
    void examReviewIsReadOnly();
    void finishedExamIsRecorded();
    void weakQuestionsAreExplained();
    void passChanceOfTheClass();
    void noAnswersNoPassChance();
    void scoresByExamNumber();
    void subelementsOfTheChosenClass();
    void fitsALowScreen_data();
    void fitsALowScreen();
    void examResultShowsTheChanceBefore();
    void examDateIsKept();
    void studyNextGroupsStartsASession();
    void accessKeysAreUnique();
};

// The pool combo starts on the pools in use, so the 2022 answer is left out: four answers plus the
// exam's two make 6. T1A01, missed and then answered rightly, is not among the weak questions.
void ProgressWindowTest::showsThePoolInUse()
{
    ProgressFixture f;
    f.start();
    QCOMPARE(f.control<QComboBox>("progressPool")->currentText(), QStringLiteral("Pools in use"));
    QCOMPARE(f.control<QLabel>("progressSummary")->text(),
             QStringLiteral("6 answers, 1 practice exam, 2 weak questions"));
    QCOMPARE(f.column("progressWeak", 0), (QStringList{"T1A02", "T2B01"}));
    // Both read 1; T2B01's miss in the older pool is not added in.
    QCOMPARE(f.column("progressWeak", 3), (QStringList{"1", "1"}));
    QCOMPARE(f.column("progressExams", 2), (QStringList{"1 of 2 (pass mark 2)"}));
    QCOMPARE(f.column("progressExams", 3), (QStringList{"not passed"}));
    // Scores and their pass mark; one bar series.
    QCOMPARE(f.control<QChartView>("progressScores")->chart()->series().size(), 2);
    QCOMPARE(f.control<QChartView>("progressShares")->chart()->series().size(), 1);
}

void ProgressWindowTest::studyTheseFillsTheMissedList()
{
    ProgressFixture f;
    f.start();
    f.quiz.clickLabel("Label9"); // a wrong answer of this run comes first
    QTest::mouseClick(f.control<QPushButton>("progressStudyThese"), Qt::LeftButton);
    // T1A01, missed in this run, comes before the two weak questions from the store.
    QCOMPARE(f.missedList(), (QStringList{"T1A01", "T1A02", "T2B01"}));
    QCOMPARE(f.quiz.combo("Combo2")->currentText(), QStringLiteral("Missed"));
}

void ProgressWindowTest::doubleClickShowsTheQuestion_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addRow("first weak question") << 0 << QStringLiteral("T1A02");
    QTest::addRow("second weak question") << 1 << QStringLiteral("T2B01");
}

// Each data row double-clicks one weak row and expects a study session of that single question,
// titled after it.
void ProgressWindowTest::doubleClickShowsTheQuestion()
{
    QFETCH(int, row);
    QFETCH(QString, shown);
    ProgressFixture f;
    f.start();
    f.quiz.show();
    f.doubleClickRow("progressWeak", row);
    // A study session of that one question comes to the front.
    frmStudy* study = f.quiz.session.studyWindow();
    QVERIFY(study);
    QVERIFY(QTest::qWaitForWindowActive(study));
    QCOMPARE(study->findChild<QLabel*>(QStringLiteral("studyNumber"))->text(), shown);
    QCOMPARE(study->findChild<QLabel*>(QStringLiteral("studySessionTitle"))->text(),
             QStringLiteral("Weak question %1").arg(shown));
    QCOMPARE(study->scheduler().sessionNumbers(), QStringList{shown});
    // The quiz window stays where it was.
    QCOMPARE(f.quiz.number(), QStringLiteral("T1A01"));
    // Nothing was shown as a message on the way.
    QVERIFY(f.quiz.dialogs.messages.isEmpty());
    study->close();
}

void ProgressWindowTest::olderPoolIsShownApart()
{
    ProgressFixture f;
    f.start();
    auto* pools = f.control<QComboBox>("progressPool");
    // The pools in use come first, then the 2022 pool under its title.
    QCOMPARE(pools->count(), 2);
    QCOMPARE(pools->itemText(1), technician2022().title);
    f.window->choosePool(1);
    QCOMPARE(f.control<QLabel>("progressSummary")->text(),
             QStringLiteral("1 answer, 0 practice exams, 1 weak question"));
    QCOMPARE(f.column("progressWeak", 0), (QStringList{"T2B01"}));
    QCOMPARE(f.column("progressExams", 0), QStringList());
    // Its questions are not those of the quiz window: nothing goes there.
    QVERIFY(!f.control<QPushButton>("progressStudyThese")->isEnabled());
    // Double-clicking its row leaves the quiz window on T1A01 and the missed list empty.
    f.doubleClickRow("progressWeak", 0);
    QCOMPARE(f.quiz.number(), QStringLiteral("T1A01"));
    QVERIFY(f.missedList().isEmpty());
}

void ProgressWindowTest::forgetAsksFirst_data()
{
    QTest::addColumn<bool>("reply");
    QTest::addRow("yes: emptied") << true;
    QTest::addRow("no: kept") << false;
}

// One confirmation is asked for each row. Yes empties answers, exams and both tables and drops the
// older pool from the combo; no keeps everything.
void ProgressWindowTest::forgetAsksFirst()
{
    QFETCH(bool, reply);
    ProgressFixture f;
    f.start();
    f.quiz.dialogs.replies = {reply};
    QTest::mouseClick(f.control<QPushButton>("progressForget"), Qt::LeftButton);
    QCOMPARE(f.quiz.dialogs.questions.size(), 1);
    const progress::History after = f.history();
    QCOMPARE(after.answers.empty(), reply);
    QCOMPARE(after.exams.empty(), reply);
    QCOMPARE(f.column("progressWeak", 0).isEmpty(), reply);
    QCOMPARE(f.column("progressExams", 0).isEmpty(), reply);
    QCOMPARE(f.control<QComboBox>("progressPool")->count(), reply ? 1 : 2);
    // Recording goes on into the emptied store.
    f.quiz.clickLabel("Label9");
    // After yes, the one click is the only answer; after no, the 7 kept answers plus this one make
    // 8.
    QCOMPARE(f.history().answers.size(), reply ? std::size_t(1) : std::size_t(8));
}

void ProgressWindowTest::forgetUnderALockSaysSo()
{
    ProgressFixture f;
    f.start();
    const QString file = QDir(f.data.path()).filePath(progress::kProgressFileName);
    // A second connection holds the file's write lock until it is reset, so forgetting cannot
    // write while it is held.
    std::optional<sqlite::Connection> lock = holdWriteLock(file);
    QVERIFY(lock);
    // Each time the learner asks, the answer comes at once and says why nothing happened.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        f.quiz.dialogs.replies = {true};
        QTest::mouseClick(f.control<QPushButton>("progressForget"), Qt::LeftButton);
        const QStringList told =
            f.quiz.dialogs.messages.filter(QStringLiteral("Nothing was forgotten"));
        // One new message for each attempt, so the second attempt is not passed over in silence.
        QCOMPARE(told.size(), attempt);
        QVERIFY2(told.back().contains(file), qPrintable(told.back()));
    }
    // The window still shows the history, and the file still holds it.
    QCOMPARE(f.column("progressWeak", 0), (QStringList{"T1A02", "T2B01"}));
    lock.reset();
    // With the lock gone, the store reads back exactly the seeded 7 answers and 1 exam.
    QCOMPARE(f.history().answers.size(), std::size_t(7));
    QCOMPARE(f.history().exams.size(), std::size_t(1));
}

void ProgressWindowTest::examReviewIsReadOnly()
{
    ProgressFixture f;
    f.start();
    // The single exam row opens a review that is a child of the progress window.
    f.doubleClickRow("progressExams", 0);
    auto* review = f.window->findChild<frmExamReview*>(QStringLiteral("frmExamReview"));
    QVERIFY(review);
    QVERIFY(review->isVisible());
    QCOMPARE(review->findChild<QLabel*>(QStringLiteral("reviewVerdict"))->text(),
             QStringLiteral("Not passed"));
    QCOMPARE(review->findChild<QLabel*>(QStringLiteral("reviewScore"))->text(),
             QStringLiteral("1 of 2 correct; the pass mark is 2."));
    auto* list = review->findChild<QListWidget*>(QStringLiteral("reviewList"));
    // Only the missed T2B01 is listed; T1A03 matched.
    QCOMPARE(list->count(), 1);
    // The seeded entry's chosen 2 and right 3 appear as the letters B and C.
    QCOMPARE(list->item(0)->text(),
             QStringLiteral("T2B01 (question 2): Question of T2B01\nYour answer: B. T2B01 answer "
                            "2\nRight answer: C. T2B01 answer 3"));
    // Nothing in it can change the exam: its only button closes it.
    const QList<QPushButton*> buttons = review->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.front()->objectName(), QStringLiteral("reviewClose"));
    QCOMPARE(list->selectionMode(), QAbstractItemView::NoSelection);
}

void ProgressWindowTest::finishedExamIsRecorded()
{
    ProgressFixture f;
    f.start();
    // Starts a Technician exam over the four-question pool.
    f.quiz.control<QAction>("mnuExamTechnician")->trigger();
    frmExam* exam = f.quiz.session.examWindow();
    QVERIFY(exam);
    // One question from each group: T1A and T2B. The first answered rightly, the second
    // left open.
    const QString first = exam->currentExam().question(0).number;
    exam->choose(exam->currentExam().question(0).correct);
    // The queued yes answers the question finishExam may ask before ending with a question left
    // open.
    f.quiz.dialogs.replies = {true};
    QVERIFY(exam->finishExam());
    const progress::History history = f.history();
    // The seeded exam plus this one.
    QCOMPARE(history.exams.size(), std::size_t(2));
    const progress::History::Exam& recorded = history.exams.back();
    // recorded.pool is an index into history.pools.
    QCOMPARE(history.pools.at(std::size_t(recorded.pool)), technician2026());
    QCOMPARE(recorded.questions.size(), std::size_t(2));
    QCOMPARE(recorded.questions[0].question, first);
    QVERIFY(recorded.questions[0].correct());
    QCOMPARE(recorded.questions[1].question, QStringLiteral("T2B01"));
    QCOMPARE(recorded.questions[1].chosen, 0);
    // One right out of two.
    QCOMPARE(recorded.score, 1);
    QCOMPARE(recorded.passMark, pool::passMark(2));
    // Its answers count with the others.
    QCOMPARE(history.answers.back().question, QStringLiteral("T2B01"));
    QCOMPARE(history.answers.back().source, progress::AnswerSource::Exam);
}

void ProgressWindowTest::weakQuestionsAreExplained()
{
    ProgressFixture f;
    f.start();
    // Column 5 holds each question's text from the quiz database.
    QCOMPARE(f.column("progressWeak", 5), (QStringList{"Question of T1A02", "Question of T2B01"}));
    auto* table = f.control<QTableWidget>("progressWeak");
    auto* explanation = f.control<QLabel>("progressWeakExplanation");
    // Selecting a row fills the label with the number, the question, a blank line, and the
    // explanation or its fallback.
    table->setCurrentCell(0, 0);
    QCOMPARE(explanation->text(), QStringLiteral("T1A02: Question of T1A02\n\nWhy T1A02 is so."));
    table->setCurrentCell(1, 0);
    QCOMPARE(explanation->text(),
             QStringLiteral("T2B01: Question of T2B01\n\nNo explanation yet."));
    // An older pool's questions are not in the database in use.
    f.window->choosePool(1);
    // The older pool's single row has no question text.
    QCOMPARE(f.column("progressWeak", 5), (QStringList{""}));
    table->setCurrentCell(0, 0);
    QCOMPARE(explanation->text(), QStringLiteral("T2B01 is not in the question database in use."));
}

void ProgressWindowTest::passChanceOfTheClass()
{
    ProgressFixture f;
    f.start();
    auto* classes = f.control<QComboBox>("progressClass");
    QCOMPARE(classes->count(), 1);
    QCOMPARE(classes->currentText(), QStringLiteral("Technician"));
    QCOMPARE(f.window->shownClass(), QChar(u'T'));
    // Two groups, T1A and T2B: an exam of two questions, both needed.
    const std::optional<progress::PassEstimate>& estimate = f.window->estimate();
    QVERIFY(estimate.has_value());
    // Two groups, T1A and T2B, give a two-question exam with pass mark 2, so both are needed.
    QCOMPARE(estimate->today.questionCount, 2);
    QCOMPARE(estimate->today.passMark, 2);
    // The same 6 answers the summary counts for the pool in use.
    QCOMPARE(estimate->answers, 6);
    const QString shown = f.control<QLabel>("progressPassChance")->text();
    QVERIFY2(shown.startsWith(QStringLiteral("Technician \u2013 Pass chance today: %1")
                                  .arg(progress::percentText(estimate->passChance()))),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("of 2 \u00b7 pass mark 2")), qPrintable(shown));
    // The accessible name repeats the visible text, so a screen reader reads the same thing.
    QCOMPARE(f.control<QLabel>("progressPassChance")->accessibleName(), shown);
    // The weaker group first, named with its subelement's topic.
    const QString next = f.control<QLabel>("progressStudyNext")->accessibleName();
    QVERIFY2(
        next.startsWith(
            QStringLiteral("Study next: %1").arg(estimate->studyNext().join(QStringLiteral(", ")))),
        qPrintable(next));
    // T2B has one question, T2B01, still to learn, and is named first as the weaker group.
    QVERIFY2(
        next.contains(QStringLiteral("T2B Operating Procedures: 1 of 1 question still to learn")),
        qPrintable(next));
    // An older pool's questions are not in the database: no estimate for them.
    f.window->choosePool(1);
    // With the older pool chosen there is no estimate, and the label says only the pools in use
    // get one.
    QVERIFY(!f.window->estimate().has_value());
    QVERIFY(
        f.control<QLabel>("progressPassChance")->text().contains(QStringLiteral("in use only")));
}

void ProgressWindowTest::noAnswersNoPassChance()
{
    ProgressFixture f;
    f.start(false);
    // With an empty store: the no-estimate text, study-next hidden, the class combo empty and
    // disabled, and no series in the shares chart.
    QCOMPARE(f.control<QLabel>("progressPassChance")->text(), progress::noEstimateText());
    QVERIFY(f.control<QLabel>("progressStudyNext")->isHidden());
    QCOMPARE(f.control<QComboBox>("progressClass")->count(), 0);
    QVERIFY(!f.control<QComboBox>("progressClass")->isEnabled());
    QVERIFY(f.control<QChartView>("progressShares")->chart()->series().isEmpty());
    // The first answer brings the estimate when the window reads the store again.
    f.quiz.clickLabel("Label8");
    // Flushed before the reload, so the store holds the answer when the window reads it.
    f.recorder->flush();
    f.window->reload();
    QVERIFY(f.window->estimate().has_value());
    QCOMPARE(f.window->estimate()->answers, 1);
}

void ProgressWindowTest::scoresByExamNumber()
{
    ProgressFixture f;
    f.start();
    f.quiz.control<QAction>("mnuExamTechnician")->trigger();
    frmExam* exam = f.quiz.session.examWindow();
    QVERIFY(exam);
    // Both right, a moment after the first exam.
    for (int q = 0; q < exam->currentExam().questionCount(); ++q) {
        // Picks the right choice of whichever question is current, then moves on, so both answers
        // are right.
        exam->choose(exam->currentExam().question(exam->currentExam().current()).correct);
        exam->nextQuestion();
    }
    f.quiz.dialogs.replies = {true};
    QVERIFY(exam->finishExam());
    f.recorder->flush();
    f.window->reload();
    const QList<QAbstractSeries*> series =
        f.control<QChartView>("progressScores")->chart()->series();
    QCOMPARE(series.size(), 2);
    auto* scores = qobject_cast<QLineSeries*>(series[0]);
    auto* passLine = qobject_cast<QLineSeries*>(series[1]);
    QVERIFY(scores && passLine);
    // Exams one and two, however close in time.
    QCOMPARE(scores->points(), (QList<QPointF>{{1, 1}, {2, 2}}));
    QCOMPARE(passLine->name(), QStringLiteral("Technician pass mark (2)"));
    QCOMPARE(passLine->points().front().y(), 2.0);
    QCOMPARE(passLine->pen().style(), Qt::DashLine);
    auto* axis = qobject_cast<QValueAxis*>(scores->attachedAxes().front());
    QVERIFY(axis);
    // Half an exam of padding on each side: 1 − 0.5 and 2 + 0.5.
    QCOMPARE(axis->min(), 0.5);
    QCOMPARE(axis->max(), 2.5);
}

void ProgressWindowTest::subelementsOfTheChosenClass()
{
    ProgressFixture f;
    f.start();
    const QList<QAbstractSeries*> series =
        f.control<QChartView>("progressShares")->chart()->series();
    QCOMPARE(series.size(), 1);
    QBarCategoryAxis* axis = nullptr;
    // Picks out the category axis from among all the axes attached to the series.
    for (QAbstractAxis* attached : series.front()->attachedAxes()) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(attached))
            axis = categories;
    }
    QVERIFY(axis);
    // Top to bottom in the pool's order: the chart lists them from the bottom up.
    const QStringList categories = axis->categories();
    QCOMPARE(categories.size(), 2);
    // The 5 for T1 matches its answers in the pool in use: two for T1A01, one for T1A02 and two
    // for T1A03 counting the exam. T2 has only the exam's T2B01, hence 1.
    QVERIFY2(categories[1].startsWith(QStringLiteral("T1 Commission's Rules (5 \u00b7 ")),
             qPrintable(categories[1]));
    QVERIFY2(categories[1].endsWith(QStringLiteral(" of 1)")), qPrintable(categories[1]));
    QVERIFY2(categories[0].startsWith(QStringLiteral("T2 Operating Procedures (1 \u00b7 ")),
             qPrintable(categories[0]));
}

void ProgressWindowTest::fitsALowScreen_data()
{
    QTest::addColumn<QSize>("room");
    // A screen of 1024 x 600 leaves about 570 pixels for a window's inside.
    QTest::addRow("1024 x 600") << QSize(1024, 570);
    // Lower than the pass chance and the figures need together: the pass chance scrolls, the
    // figures and the buttons stay.
    QTest::addRow("lower still") << QSize(1024, 420);
}

void ProgressWindowTest::fitsALowScreen()
{
    QFETCH(QSize, room);
    ProgressFixture f;
    f.start();
    f.window->resize(room);
    // Lets the layout apply the resize before the sizes are read.
    QCoreApplication::processEvents();
    // Fails if the window's minimum height is above the room it was given.
    QVERIFY2(f.window->height() <= room.height(),
             qPrintable(QStringLiteral("%1 high").arg(f.window->height())));
    // Every button shows whole without the learner resizing the window.
    for (const char* name : {"progressClose", "progressForget"}) {
        auto* button = f.control<QPushButton>(name);
        // Maps the button's top-left corner into window coordinates and requires its whole
        // rectangle inside the window.
        const QRect place(button->mapTo(f.window, QPoint(0, 0)), button->size());
        QVERIFY2(f.window->rect().contains(place), name);
    }
}

void ProgressWindowTest::examResultShowsTheChanceBefore()
{
    ProgressFixture f;
    f.start();
    // Taken by value, unlike the reference in passChanceOfTheClass, so it keeps the estimate from
    // before the exam.
    const std::optional<progress::PassEstimate> before = f.window->estimate();
    QVERIFY(before.has_value());
    f.quiz.control<QAction>("mnuExamTechnician")->trigger();
    frmExam* exam = f.quiz.session.examWindow();
    QVERIFY(exam);
    auto* shown = exam->findChild<QLabel*>(QStringLiteral("examEstimateBefore"));
    QVERIFY(shown);
    for (int q = 0; q < exam->currentExam().questionCount(); ++q) {
        exam->choose(exam->currentExam().question(exam->currentExam().current()).correct);
        exam->nextQuestion();
    }
    f.quiz.dialogs.replies = {true};
    QVERIFY(exam->finishExam());
    // The estimate as the exam began: the exam's own answers are not in it.
    QVERIFY(shown->isVisible());
    // Compared with the text made from that earlier copy.
    QCOMPARE(shown->text(), progress::passChanceText(
                                *before, QStringLiteral("Your pass chance before this exam")));
    QCOMPARE(shown->accessibleName(), shown->text());
}

void ProgressWindowTest::examDateIsKept()
{
    ProgressFixture f;
    f.start();
    auto* set = f.control<QCheckBox>("progressExamDateSet");
    auto* plan = f.control<QLabel>("progressExamDatePlan");
    QVERIFY(set->isVisible());
    QVERIFY(!set->isChecked());
    QVERIFY(plan->text().isEmpty());

    // Every question of the little pool is answered already.
    const QDate inTenDays = QDate::currentDate().addDays(10);
    // Checks the box and sets the date in one call.
    f.window->setExamDate(true, inTenDays);
    QCOMPARE(plan->text(),
             QStringLiteral("10 days left: you have seen every question of the pool."));
    QCOMPARE(plan->accessibleName(), plan->text());
    f.recorder->flush();
    f.window->reload();
    // After flush and reload the date comes back from the store, not from widget state alone.
    QVERIFY(set->isChecked());
    QCOMPARE(f.control<QDateEdit>("progressExamDate")->date(), inTenDays);

    // After the pool's period, the window says that another pool will be asked.
    f.window->setExamDate(true, QDate(2030, 7, 1));
    QVERIFY2(plan->text().endsWith(QStringLiteral("On that day another pool will be in use: this "
                                                  "one ends on 30 June 2030.")),
             qPrintable(plan->text()));

    // Cleared, it stays cleared.
    QTest::mouseClick(set, Qt::LeftButton);
    QVERIFY(!set->isChecked());
    QVERIFY(plan->text().isEmpty());
    f.recorder->flush();
    f.window->reload();
    QVERIFY(!set->isChecked());
}

void ProgressWindowTest::studyNextGroupsStartsASession()
{
    ProgressFixture f;
    f.start();
    f.quiz.show();
    const std::optional<progress::PassEstimate>& estimate = f.window->estimate();
    QVERIFY(estimate.has_value());
    QVERIFY(!estimate->studyNext().isEmpty());
    auto* button = f.control<QPushButton>("progressStudyNextGroups");
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    frmStudy* study = f.quiz.session.studyWindow();
    QVERIFY(study);
    QVERIFY(QTest::qWaitForWindowActive(study));
    // The session holds the questions that questionsToStudyNext derives from the same estimate and
    // the window's learner.
    QCOMPARE(study->scheduler().sessionNumbers(),
             progress::questionsToStudyNext(*estimate, *f.window->learner()));
    QCOMPARE(study->findChild<QLabel*>(QStringLiteral("studySessionTitle"))->text(),
             progress::studyNextTitle(*estimate));
    study->close();
}

void ProgressWindowTest::accessKeysAreUnique()
{
    ProgressFixture f;
    f.start();
    // Each Alt key leads to one place: a second would only take the focus, not act.
    QMap<QKeySequence, QString> taken;
    auto take = [&](const QString& text) {
        // Gives the key marked with & in the text, or an empty sequence when there is none.
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            return;
        QVERIFY2(
            !taken.contains(key),
            qPrintable(QStringLiteral("%1 and %2 share %3")
                           .arg(taken.value(key), text, key.toString(QKeySequence::NativeText))));
        taken.insert(key, text);
    };
    for (const QAbstractButton* button : f.window->findChildren<QAbstractButton*>())
        take(button->text());
    for (const QLabel* label : f.window->findChildren<QLabel*>()) {
        // Only labels with a buddy count, since a label without one has nothing to move the focus
        // to.
        if (label->buddy())
            take(label->text());
    }
    for (const QTabBar* tabs : f.window->findChildren<QTabBar*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            take(tabs->tabText(i));
    }
    // A floor of 10 keys keeps the test from passing when the walk finds almost nothing.
    QVERIFY(taken.size() >= 10);
}

// Creates the application the widgets need and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ProgressWindowTest)
#include "tst_progresswindow.moc"
