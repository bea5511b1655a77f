// SPDX-License-Identifier: GPL-3.0-or-later
// The exam window as a learner uses it, opened from the quiz window's Exam menu: keys,
// clicks, the finish, the result, the missed list, closing, and the database untouched.
#include "exam/examwindow.h"
#include "quiz/quiztest.h"
#include "study/studywindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <array>

using namespace quiztest;
using fixtures::poolRow;

namespace {

// Groups T1A, T1B, T2A and T0A with two questions each, numbers stored with spaces around
// them; right answers vary. One General question.
std::vector<fixtures::PoolRow> technicianPool()
{
    // Builds eight Technician rows, two in each of the groups T1A, T1B, T2A and T0A, in that
    // order. The counter cycles the right answer through 1 to 4, so T1A01 gets 1, T1A02 gets 2,
    // T1B01 gets 3 and T1B02 gets 4, and then T2A01 starts again at 1.
    std::vector<fixtures::PoolRow> rows;
    int answer = 0;
    for (const char* group : {"T1A", "T1B", "T2A", "T0A"}) {
        for (int serial = 1; serial <= 2; ++serial) {
            // The serial is padded to two digits with '0', so group T1A and serial 1 give "T1A01".
            const QString number =
                QStringLiteral("%1%2").arg(QLatin1String(group)).arg(serial, 2, 10, QChar(u'0'));
            // poolRow is built from the bare number. Only afterwards is the stored number replaced
            // by a copy with one space before it and two after, so the exam must cope with padded
            // numbers in the database.
            fixtures::PoolRow row = poolRow(number, answer % 4 + 1);
            row.number = QStringLiteral(" %1  ").arg(number);
            rows.push_back(row);
            ++answer;
        }
    }
    // A single General row is enough for the General exam to count as available in examMenu.
    rows.push_back(poolRow(QStringLiteral("G1A01"), 2));
    return rows;
}

// Returns an empty array when the file cannot be opened, which is why databaseUnchanged first
// checks that the bytes it read are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A quiz window with the technician pool, and the exam opened from its menu.
struct Session : Quiz {
    // A QPointer turns null once the exam window is destroyed. The tests rely on that to see
    // whether a close really destroyed the window.
    QPointer<frmExam> exam;

    // Order matters: the quiz must be started before its menu action can be triggered, and the
    // session only hands out the exam window after the trigger. Waiting until the window is active
    // puts keyboard focus inside the exam, which key() requires.
    void open(const std::vector<fixtures::PoolRow>& pool = technicianPool(),
              const char* item = "mnuExamTechnician")
    {
        start(pool);
        QVERIFY(window);
        control<QAction>(item)->trigger();
        exam = session.examWindow();
        QVERIFY(exam);
        QVERIFY(QTest::qWaitForWindowActive(exam));
    }

    // A missing control aborts the whole run with its name, rather than leaving a null pointer for
    // the test to dereference.
    template <typename T = QWidget> T* part(const QString& name) const
    {
        T* found = exam->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    const exam::Exam& model() const { return exam->currentExam(); }
    // The result is a page of the stacked widget, so "on result" means that page is the current
    // one.
    bool onResult() const
    {
        return part<QStackedWidget>("examPages")->currentWidget() == part("examResult");
    }
    // Keys go to whatever widget has focus, as a learner's keystrokes would. The check that this
    // widget belongs to the exam window keeps a stray focus in the quiz window from passing a key
    // silently.
    void key(Qt::Key key) const
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->window(), exam.data());
        QTest::keyClick(focus, key);
    }
    QString text(const char* name) const { return part<QLabel>(name)->text(); }
    QStringList reviewTexts() const
    {
        QStringList texts;
        auto* review = part<QListWidget>("examReview");
        for (int i = 0; i < review->count(); ++i)
            texts << review->item(i)->text();
        return texts;
    }
};

// The answer that is wrong for a question: the one after the right one.
int wrongAnswer(const exam::Question& question)
{
    // Maps 1→2, 2→3, 3→4 and 4→1, so for any right answer from 1 to 4 the result is another valid
    // answer that is never the right one.
    return question.correct % 4 + 1;
}

// Answer `k` of a question of technicianPool() as the exam window shows it, in the words
// fixtures::poolRow gives it.
QString shownAnswer(const exam::Question& question, int k)
{
    // The letter prefix is chosen by k−1, so k must be 1 to 4; anything else makes at() throw. For
    // example, k = 2 on a question numbered T1A02 gives "B. T1A02 answer 2".
    static const std::array<const char*, 4> kShown = {"A. %1 answer 1", "B. %1 answer 2",
                                                      "C. %1 answer 3", "D. %1 answer 4"};
    return QString::fromLatin1(kShown.at(std::size_t(k - 1))).arg(question.number);
}

} // namespace

class TestExamWindow : public QObject {
    Q_OBJECT

private slots:
    // Closed windows may only be queued for deletion, so deferred deletes are delivered first.
    // Only then can the scan of top-level widgets tell whether an exam window really survived a
    // test.
    void cleanup()
    {
        // Each test closes what it opened; no exam window is left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(window->objectName() != QStringLiteral("frmExam"));
    }

    // Each row pairs a pool with the expected enabled state of the three exam items. The last row
    // replaces the answer poolRow set for its only General question, and that alone leaves General
    // disabled while Technician stays enabled.
    void examMenu_data()
    {
        QTest::addColumn<std::vector<fixtures::PoolRow>>("pool");
        QTest::addColumn<QList<bool>>("enabled"); // Technician, General, Extra

        QTest::addRow("technician and one general")
            << technicianPool() << QList<bool>{true, true, false};
        std::vector<fixtures::PoolRow> extraOnly = {poolRow("E1A01", 1), poolRow("E2A01", 3)};
        QTest::addRow("extra only") << extraOnly << QList<bool>{false, false, true};
        fixtures::PoolRow unscorable = poolRow("G1A01", 1);
        unscorable.answer = QStringLiteral("C");
        QTest::addRow("a general question that cannot be scored")
            << std::vector<fixtures::PoolRow>{poolRow("T1A01", 1), unscorable}
            << QList<bool>{true, false, false};
    }
    // Checks the menu bar order and the Exam menu's items, with separators written as "-".
    // Progress is expected to be disabled for every row.
    void examMenu()
    {
        QFETCH(std::vector<fixtures::PoolRow>, pool);
        QFETCH(QList<bool>, enabled);
        Quiz quiz;
        quiz.start(pool);
        QStringList menus;
        for (QAction* action : quiz.window->menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList{"&File", "&Exam", "&Help"}));

        QStringList items;
        for (QAction* action : quiz.control<QMenu>("mnuExam")->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, (QStringList{"&Study Session\u2026", "-", "&Technician Practice Exam",
                                     "&General Practice Exam", "E&xtra Practice Exam", "-",
                                     "&Progress\u2026", "-", "&Import Pool\u2026"}));
        // A study session needs one class that can be judged.
        QVERIFY(quiz.control<QAction>("mnuExamStudy")->isEnabled());
        // Same order as the "enabled" column: Technician, General, Extra.
        const char* names[] = {"mnuExamTechnician", "mnuExamGeneral", "mnuExamExtra"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(quiz.control<QAction>(names[i])->isEnabled(), enabled.at(i));
        QVERIFY(!quiz.control<QAction>("mnuExamProgress")->isEnabled());
    }

    // Covers a whole exam by keyboard. A wrong letter followed by the right one tests a change of
    // mind; Right and Down both move forward, so Down lands on question 3. Left then Right on the
    // last question moves without answering. With one question open, Return asks once, and a yes
    // finishes. Two right out of four, against a pass mark of 3, gives Not passed.
    void takeExamByKeyboard()
    {
        Session s;
        s.open();
        QSignalSpy finished(&s.session, &session::Session::examFinished);
        QCOMPARE(s.exam->windowTitle(), QStringLiteral("Technician practice exam"));
        QCOMPARE(s.model().questionCount(), 4);
        QCOMPARE(s.text("examPosition"), QStringLiteral("Question 1 of 4"));

        // Letters for the first two (right, wrong), digits for the third (right), the
        // fourth left open; a change of mind on the first.
        const std::array<Qt::Key, 4> letters = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D};
        const std::array<Qt::Key, 4> digits = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
        // 0 stands for "not answered" and is what the finished record is expected to hold for the
        // fourth question.
        const std::vector<int> given = {s.model().question(0).correct,
                                        wrongAnswer(s.model().question(1)),
                                        s.model().question(2).correct, 0};
        // The keys are indexed by answer−1, so answer 3 presses C.
        s.key(letters[std::size_t(wrongAnswer(s.model().question(0)) - 1)]);
        s.key(letters[std::size_t(given[0] - 1)]);
        s.key(Qt::Key_Right);
        s.key(letters[std::size_t(given[1] - 1)]);
        s.key(Qt::Key_Down);
        QCOMPARE(s.text("examPosition"), QStringLiteral("Question 3 of 4"));
        s.key(digits[std::size_t(given[2] - 1)]);
        QCOMPARE(s.part<QPushButton>(QString("examAnswer%1").arg(given[2]))->isChecked(), true);
        // Enter before the last question moves on; on the last it finishes.
        s.key(Qt::Key_Return);
        // current() counts from zero, so 3 is the fourth and last question.
        QCOMPARE(s.model().current(), 3);
        QCOMPARE(s.text("examNumber"), s.model().question(3).number);
        s.key(Qt::Key_Left);
        s.key(Qt::Key_Right);
        QVERIFY(s.dialogs.questions.isEmpty());
        // The reply is queued before Return so the fake dialog answers "yes" to the question about
        // the unanswered one.
        s.dialogs.replies = {true};
        s.key(Qt::Key_Return);
        QCOMPARE(s.dialogs.questions.size(), 1);
        QVERIFY2(s.dialogs.questions.front().startsWith("1 of the 4 questions is not answered"),
                 qPrintable(s.dialogs.questions.front()));
        QVERIFY(s.onResult());

        QCOMPARE(s.text("examVerdict"), QStringLiteral("Not passed"));
        QCOMPARE(s.text("examScore"), QStringLiteral("2 of 4 correct; the pass mark is 3."));
        QCOMPARE(finished.size(), 1);
        // The first emission's first argument carries the record of the finished exam.
        const auto record = finished.front().front().value<exam::ExamRecord>();
        QCOMPARE(record.given, given);
        QCOMPARE(record.numbers, s.model().numbers());
        QCOMPARE(record.score.correct, 2);
        // Emptying the replies makes sure the close after the finish needs no answer from a
        // dialog.
        s.dialogs.replies = {};
        s.exam->close();
    }

    // Moving to the second question first enables Previous, which is disabled on the first
    // question; a disabled button takes no Tab focus. Sixty presses are more than enough to cycle
    // through every control more than once.
    void everyControlByTab()
    {
        Session s;
        s.open();
        s.exam->nextQuestion();
        QStringList reached;
        for (int i = 0; i < 60; ++i) {
            reached << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList controls = {"examAnswer1",  "examAnswer2", "examAnswer3", "examAnswer4",
                                "examPrevious", "examNext",    "examFinish"};
        for (int i = 1; i <= s.model().questionCount(); ++i)
            controls << QString("examMap%1").arg(i);
        for (const QString& control : controls)
            QVERIFY2(reached.contains(control), qPrintable(control));
        // Tab moves the focus and nothing else.
        QCOMPARE(s.model().current(), 1);
        // All four still unanswered shows that Tab never chose an answer.
        QCOMPARE(s.model().unansweredCount(), 4);

        // A screen reader reads each answer with its letter.
        for (int k = 1; k <= 4; ++k)
            QCOMPARE(s.part(QString("examAnswer%1").arg(k))->accessibleName(),
                     shownAnswer(s.model().question(1), k));
        s.dialogs.replies = {true};
        s.exam->close();
    }

    // A screen reader speaks what takes the keyboard: each question with its place and the
    // answer given, the answer chosen, and at the end the result with the score.
    void spokenByFocusAlone()
    {
        // Follows what takes focus, since that is what a screen reader speaks. The question label
        // holds the question text as its name and the place and state as its description. Choosing
        // an answer by key moves focus to that answer's button, and moving on returns it to the
        // question label.
        Session s;
        s.open();
        const int total = s.model().questionCount();
        auto* question = s.part<QLabel>("examQuestion");
        // Reads the description afresh each time, because the same label is reused for every
        // question.
        auto spoken = [&] { return question->accessibleDescription(); };
        QCOMPARE(QApplication::focusWidget(), question);
        QCOMPARE(question->accessibleName(), s.model().question(0).text);
        QVERIFY2(spoken().startsWith(QStringLiteral("Question 1 of %1. Not answered yet. Keys 1 "
                                                    "to 4 or A to D answer; Right or Enter")
                                         .arg(total)),
                 qPrintable(spoken()));

        s.key(Qt::Key_2);
        QCOMPARE(QApplication::focusWidget(), s.part("examAnswer2"));
        QCOMPARE(s.part("examAnswer2")->accessibleName(), shownAnswer(s.model().question(0), 2));
        s.key(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), question);
        QCOMPARE(question->accessibleName(), s.model().question(1).text);
        QVERIFY2(spoken().startsWith(QStringLiteral("Question 2 of %1.").arg(total)),
                 qPrintable(spoken()));
        // Moving without answering reads the new question too.
        s.key(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), question);
        QCOMPARE(question->accessibleName(), s.model().question(2).text);
        s.key(Qt::Key_Left);
        s.key(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), question);
        // Two Lefts from question 3 return to question 1, whose description now reports the answer
        // B chosen earlier.
        QVERIFY2(spoken().startsWith(QStringLiteral("Question 1 of %1. Your answer: %2")
                                         .arg(total)
                                         .arg(shownAnswer(s.model().question(0), 2))),
                 qPrintable(spoken()));

        // Answers every question right, so finishing raises no question about unanswered ones.
        for (int i = 0; i < total; ++i) {
            s.exam->showQuestion(i);
            s.exam->choose(s.model().question(i).correct);
        }
        // With nothing left open, finishExam returns true without a dialog and moves focus to the
        // verdict.
        QVERIFY(s.exam->finishExam());
        auto* verdict = s.part<QLabel>("examVerdict");
        QCOMPARE(QApplication::focusWidget(), verdict);
        // With four questions this reads "Passed: 4 of 4 correct; the pass mark is 3.".
        QCOMPARE(verdict->accessibleName(),
                 QStringLiteral("Passed: %1 of %1 correct; the pass mark is 3.").arg(total));
        QVERIFY2(verdict->accessibleDescription().startsWith(QStringLiteral("Every question")),
                 qPrintable(verdict->accessibleDescription()));

        // The review says how the question was answered.
        s.exam->reviewQuestion(0);
        QCOMPARE(QApplication::focusWidget(), question);
        QVERIFY2(spoken().contains(QStringLiteral("Your answer, right: ")), qPrintable(spoken()));
        s.exam->close();
    }

    // Uses only the mouse. The map jumps to questions 3, 1, 4 and 2 (zero-based 2, 0, 3, 1), and
    // the clicked map button stays checked. A wrong click then the right click leaves only the
    // right button checked, so the answers are exclusive.
    void takeExamByClicks()
    {
        Session s;
        s.open();
        QSignalSpy finished(&s.session, &session::Session::examFinished);
        // Jump around with the map, answer every question right.
        for (int i : {2, 0, 3, 1}) {
            QTest::mouseClick(s.part(QString("examMap%1").arg(i + 1)), Qt::LeftButton);
            QCOMPARE(s.model().current(), i);
            QVERIFY(s.part<QToolButton>(QString("examMap%1").arg(i + 1))->isChecked());
            const int right = s.model().question(i).correct;
            QTest::mouseClick(
                s.part(QString("examAnswer%1").arg(wrongAnswer(s.model().question(i)))),
                Qt::LeftButton);
            QTest::mouseClick(s.part(QString("examAnswer%1").arg(right)), Qt::LeftButton);
            for (int k = 1; k <= 4; ++k)
                QCOMPARE(s.part<QPushButton>(QString("examAnswer%1").arg(k))->isChecked(),
                         k == right);
            // The map button's accessible name tracks each question's state.
            QCOMPARE(s.part(QString("examMap%1").arg(i + 1))->accessibleName(),
                     QString("Question %1, answered").arg(i + 1));
        }
        // From question 2, Previous reaches question 1, where Previous turns disabled; Next then
        // returns to question 2.
        QTest::mouseClick(s.part("examPrevious"), Qt::LeftButton);
        QCOMPARE(s.model().current(), 0);
        QVERIFY(!s.part("examPrevious")->isEnabled());
        QTest::mouseClick(s.part("examNext"), Qt::LeftButton);
        QCOMPARE(s.model().current(), 1);
        // No verdict before the finish.
        QVERIFY(finished.isEmpty());
        QVERIFY(!s.onResult());
        // Everything is answered, so Finish asks nothing and goes straight to the result.
        QTest::mouseClick(s.part("examFinish"), Qt::LeftButton);
        QVERIFY(s.dialogs.questions.isEmpty());
        QVERIFY(s.onResult());
        QCOMPARE(s.text("examVerdict"), QStringLiteral("Passed"));
        QCOMPARE(s.text("examScore"), QStringLiteral("4 of 4 correct; the pass mark is 3."));
        // When all answers are right the review list is empty and there is nothing to add to the
        // missed list.
        QVERIFY(s.reviewTexts().isEmpty());
        QVERIFY(!s.part("examAddMissed")->isEnabled());
        auto* table = s.part<QTableWidget>("examSubelements");
        // Each row's first three cells are joined with '/'. The expected rows put T1 with 2 and 2,
        // then T2 and T0 with 1 and 1, in that order.
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows << QStringList{table->item(row, 0)->text(), table->item(row, 1)->text(),
                                table->item(row, 2)->text()}
                        .join('/');
        QCOMPARE(rows, (QStringList{"T1/2/2", "T2/1/1", "T0/1/1"}));
        QCOMPARE(finished.size(), 1);
        s.exam->close();
    }

    // false means "no, go back to the exam" and true means "finish anyway".
    void finishWithUnanswered_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addRow("go back") << false;
        QTest::addRow("finish anyway") << true;
    }
    // One answer out of four leaves three open, and the text of the question uses the plural. A
    // "no" keeps the exam running, with answers still open to change; a "yes" finishes it.
    void finishWithUnanswered()
    {
        QFETCH(bool, reply);
        Session s;
        s.open();
        QSignalSpy finished(&s.session, &session::Session::examFinished);
        QTest::mouseClick(s.part("examAnswer2"), Qt::LeftButton);
        s.dialogs.replies = {reply};
        QTest::mouseClick(s.part("examFinish"), Qt::LeftButton);
        QCOMPARE(s.dialogs.questions,
                 QStringList("3 of the 4 questions are not answered; they count as wrong.\n\n"
                             "Finish the exam now?"));
        QCOMPARE(s.onResult(), reply);
        QCOMPARE(s.model().isFinished(), reply);
        QCOMPARE(finished.size(), reply ? 1 : 0);
        // Going back keeps the answer given.
        QCOMPARE(s.model().answer(0), 2);
        // Only a running exam takes a new answer, so the change is checked only after going back.
        if (!reply) {
            QTest::mouseClick(s.part("examAnswer3"), Qt::LeftButton);
            QCOMPARE(s.model().answer(0), 3);
        }
        // The "yes" answers whatever the close of the window may ask.
        s.dialogs.replies = {true};
        s.exam->close();
    }

    // Question 1 is right, 2 wrong, 3 and 4 open. The review leaves out right answers and keeps
    // question order, so the wrong second question comes first and an unanswered one follows. Add
    // Missed appends the three missed numbers, trimmed, after the entries already in the list, and
    // then disables itself.
    void reviewAndMissedList()
    {
        Session s;
        s.open();
        // Question 1 right, 2 wrong, 3 and 4 open.
        QVERIFY(s.exam);
        const exam::Question first = s.model().question(0);
        const exam::Question second = s.model().question(1);
        s.exam->choose(first.correct);
        s.exam->nextQuestion();
        s.exam->choose(wrongAnswer(second));
        s.dialogs.replies = {true};
        QTest::mouseClick(s.part("examFinish"), Qt::LeftButton);
        QVERIFY(s.onResult());

        const QStringList review = s.reviewTexts();
        QCOMPARE(review.size(), 3);
        QCOMPARE(
            review.front(),
            QStringLiteral("%1 (question 2): Question of %1\nYour answer: %2\nRight answer: %3")
                .arg(second.number, shownAnswer(second, wrongAnswer(second)),
                     shownAnswer(second, second.correct)));
        QVERIFY(review.at(1).contains("\nYour answer: not answered\n"));

        // The missed list already holds a wrong answer of the quiz.
        s.clickLabel("Label9");
        const QStringList before = s.missedEntries();
        QTest::mouseClick(s.part("examAddMissed"), Qt::LeftButton);
        QStringList expected = before;
        for (int i : {1, 2, 3})
            expected << s.model().question(i).number.trimmed();
        QCOMPARE(s.missedEntries(), expected);
        QCOMPARE(s.combo("Combo2")->text(), QStringLiteral("Missed"));
        QVERIFY(!s.part("examAddMissed")->isEnabled());
        s.exam->close();
    }

    // Only the second question is answered, wrongly, so the review holds all four in question
    // order. Enter on an entry leaves the result and shows that question marked: each answer
    // button carries a "verdict" property. Clicks and keys no longer change the answers, and
    // Finish, now "Show result", returns to the result without asking again.
    void reviewAfterTheFinish()
    {
        Session s;
        s.open();
        const exam::Question second = s.model().question(1);
        s.exam->showQuestion(1);
        s.exam->choose(wrongAnswer(second));
        s.dialogs.replies = {true};
        QVERIFY(s.exam->finishExam());

        // The review lists all four, the unanswered first before the second; Enter on an
        // entry shows its question marked.
        auto* review = s.part<QListWidget>("examReview");
        QCOMPARE(review->count(), 4);
        QVERIFY(review->item(1)->text().startsWith(second.number));
        review->setFocus();
        review->setCurrentRow(1);
        s.key(Qt::Key_Return);
        QVERIFY(!s.onResult());
        QCOMPARE(s.model().current(), 1);
        for (int k = 1; k <= 4; ++k) {
            // With right answer 2, button 3 is "wrong", button 2 "right", and buttons 1 and 4
            // carry an empty verdict.
            const QString verdict = k == second.correct        ? "right"
                                    : k == wrongAnswer(second) ? "wrong"
                                                               : "";
            QCOMPARE(s.part(QString("examAnswer%1").arg(k))->property("verdict").toString(),
                     verdict);
        }
        QCOMPARE(s.part("examMap2")->accessibleName(), QStringLiteral("Question 2, wrong"));
        // Answers stay as they were at the finish.
        QTest::mouseClick(s.part(QString("examAnswer%1").arg(second.correct)), Qt::LeftButton);
        s.key(Qt::Key_A);
        // Neither the click on the right answer nor the key A changed the answer given at the
        // finish.
        QCOMPARE(s.model().answer(1), wrongAnswer(second));
        QCOMPARE(s.part<QPushButton>("examFinish")->text(), QStringLiteral("Show &result"));
        QTest::mouseClick(s.part("examFinish"), Qt::LeftButton);
        QVERIFY(s.onResult());
        // The count is still 1: only the finish itself asked about unanswered questions.
        QCOMPARE(s.dialogs.questions.size(), 1);
        s.exam->close();
    }

    // Numbers are trimmed so each explanation is keyed to the same number the pool stores. The
    // explanations are filled in before open, which starts the quiz with them. While the exam runs
    // the explanation stays hidden even after an answer; only the review shows it.
    void explanationOnlyInTheReview()
    {
        Session s;
        std::vector<fixtures::PoolRow> pool = technicianPool();
        for (fixtures::PoolRow& row : pool) {
            const QString number = row.number.toString().trimmed();
            row.number = number;
            s.explanations.push_back({number, QStringLiteral("Why %1 is so.").arg(number)});
        }
        s.open(pool);
        for (int i = 0; i < s.model().questionCount(); ++i) {
            s.exam->showQuestion(i);
            s.exam->choose(1);
            QVERIFY(s.part("examExplanation")->isHidden());
        }
        s.dialogs.replies = {true};
        QVERIFY(s.exam->finishExam());
        s.exam->reviewQuestion(2);
        const QString third = s.model().question(2).number;
        QVERIFY(s.part("examExplanation")->isVisible());
        QCOMPARE(s.part<QLabel>("examExplanation")->text(),
                 QStringLiteral("Why %1 is so.").arg(third));
        s.exam->close();
    }

    // Only the first question is right, so three are missed. Study Missed opens the study window
    // with exactly those numbers, in the same order, and its first card is one of them.
    void studyTheOnesMissed()
    {
        Session s;
        s.open();
        s.show();
        const exam::Question first = s.model().question(0);
        s.exam->choose(first.correct);
        s.dialogs.replies = {true};
        QVERIFY(s.exam->finishExam());
        const QStringList missed = s.model().missedNumbers();
        QCOMPARE(missed.size(), 3);
        QTest::mouseClick(s.part("examStudyMissed"), Qt::LeftButton);
        frmStudy* study = s.session.studyWindow();
        QVERIFY(study);
        QVERIFY(QTest::qWaitForWindowActive(study));
        QCOMPARE(study->scheduler().sessionNumbers(), missed);
        const QString title =
            study->findChild<QLabel*>(QStringLiteral("studySessionTitle"))->text();
        QVERIFY2(title.startsWith(QStringLiteral("3 questions you missed in the exam of ")),
                 qPrintable(title));
        QVERIFY(missed.contains(study->findChild<QLabel*>(QStringLiteral("studyNumber"))->text()));
        study->close();
        s.exam->close();
    }

    // Closing the quiz window while an exam runs asks first. A "no" keeps everything open, both
    // through the window's close and through File Exit, each asking once. A "yes" asks just once
    // more and destroys the exam window, which nulls the QPointer.
    void endingAsksWhileAnExamIsUnderWay()
    {
        Session s;
        s.open();
        s.show();
        s.exam->choose(1);
        // No: the program goes on with the exam.
        s.dialogs.replies = {false};
        QVERIFY(!s.window->close());
        QCOMPARE(s.dialogs.questions.size(), 1);
        QVERIFY(s.window->isVisible());
        QVERIFY(s.exam && s.exam->isUnfinished());
        s.control<QAction>("mnuFileExit")->trigger();
        QCOMPARE(s.dialogs.questions.size(), 2);
        QVERIFY(s.window->isVisible());
        // Yes: the exam is discarded without a second question, and the program ends.
        s.dialogs.replies = {true};
        QVERIFY(s.window->close());
        QCOMPARE(s.dialogs.questions.size(), 3);
        QVERIFY(!s.exam);
    }

    // Finishing with nothing answered misses all four questions, and Add Missed lists each one.
    // Appending the same numbers again leaves the list unchanged.
    void missedListTakesEachNumberOnce()
    {
        Session s;
        s.open();
        s.dialogs.replies = {true};
        QVERIFY(s.exam->finishExam());
        QTest::mouseClick(s.part("examAddMissed"), Qt::LeftButton);
        const QStringList once = s.missedEntries();
        QCOMPARE(once.size(), s.model().questionCount());
        s.window->appendMissed(s.model().missedNumbers());
        QCOMPARE(s.missedEntries(), once);
        s.exam->close();
    }

    // Takes the exam through finish, Add Missed and New Exam. The database file must then keep its
    // bytes and modification time, with no SQLite journal left beside it.
    void databaseUnchanged()
    {
        Session s;
        const std::vector<fixtures::PoolRow> pool = technicianPool();
        s.open(pool);
        const QByteArray before = fileBytes(s.databasePath());
        QVERIFY(!before.isEmpty());
        const QDateTime modified = QFileInfo(s.databasePath()).lastModified();
        for (int i = 0; i < 4; ++i) {
            s.exam->choose(1);
            s.exam->nextQuestion();
        }
        s.dialogs.replies = {true};
        // The result is not checked here; this test only watches the database file.
        s.exam->finishExam();
        QTest::mouseClick(s.part("examAddMissed"), Qt::LeftButton);
        QTest::mouseClick(s.part("examNewExam"), Qt::LeftButton);
        s.exam->close();
        // Deferred deletes run and the quiz window is destroyed before the file is read, so
        // anything either window writes on the way out is already on disk.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.window.reset();
        QCOMPARE(fileBytes(s.databasePath()), before);
        QCOMPARE(QFileInfo(s.databasePath()).lastModified(), modified);
        QVERIFY(!QFileInfo::exists(s.databasePath() + "-journal"));
    }

    // choice is the button index chosen in the close dialog; no choice queued stands for the box
    // being closed. After the finish nothing is asked and the window simply closes.
    void closing_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::addColumn<int>("choice"); // keep it, discard it, or -1: the box closed
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("discarded");

        QTest::addRow("during the exam, stay") << false << -1 << true << false << false;
        QTest::addRow("during the exam, keep it") << false << 0 << true << true << false;
        QTest::addRow("during the exam, discard it") << false << 1 << true << true << true;
        QTest::addRow("after the finish") << true << -1 << false << true << false;
    }
    // One answer is given before closing, so a question, if asked, mentions "the 1 answer given so
    // far". Only "discard it" emits examDiscarded; "keep it" closes without emitting.
    void closing()
    {
        QFETCH(bool, finish);
        QFETCH(int, choice);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, discarded);
        Session s;
        s.open();
        QSignalSpy discards(s.exam.data(), &frmExam::examDiscarded);
        if (finish) {
            s.dialogs.replies = {true};
            QVERIFY(s.exam->finishExam());
            s.dialogs.questions.clear();
        } else {
            s.exam->choose(2);
        }
        if (choice >= 0)
            s.dialogs.choices = {choice};
        s.exam->close();
        // The window is deleted later, so deferred deletes must run before the QPointer can show
        // whether it closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(s.dialogs.questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(s.dialogs.questions.front().contains(QStringLiteral("with the 1 answer given "
                                                                         "so far")),
                     qPrintable(s.dialogs.questions.front()));
        QCOMPARE(s.exam.isNull(), closed);
        QCOMPARE(discards.size(), discarded ? 1 : 0);
        // A window that stayed open is discarded here so cleanup finds no exam window left.
        if (!closed) {
            QVERIFY(s.exam->isVisible());
            s.dialogs.choices = {1};
            s.exam->close();
        }
    }

    // While an exam is unfinished, the menu brings back the same window: the General item does not
    // switch its element away from T, and the Technician item keeps the same draw. Once finished,
    // the menu replaces the window with a new draw. New Exam in the result redraws within the same
    // window and starts again at question 1.
    void oneExamAtATime()
    {
        Session s;
        s.open();
        frmExam* first = s.exam;
        const QStringList numbers = s.model().numbers();
        s.control<QAction>("mnuExamGeneral")->trigger();
        QCOMPARE(s.session.examWindow(), first);
        QCOMPARE(first->element(), QChar(u'T'));
        s.control<QAction>("mnuExamTechnician")->trigger();
        QCOMPARE(s.model().numbers(), numbers);

        // A finished exam gives way; the next draw of the same element differs.
        s.dialogs.replies = {true};
        QVERIFY(first->finishExam());
        s.control<QAction>("mnuExamTechnician")->trigger();
        // The finished window is replaced through a deferred delete, so deferred deletes run
        // before the new window is fetched.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.exam = s.session.examWindow();
        QVERIFY(s.exam);
        QVERIFY(s.model().numbers() != numbers);
        s.dialogs.replies = {true};
        QTest::mouseClick(s.part("examFinish"), Qt::LeftButton);
        const QStringList second = s.model().numbers();
        QTest::mouseClick(s.part("examNewExam"), Qt::LeftButton);
        QVERIFY(!s.onResult());
        QVERIFY(!s.model().isFinished());
        QVERIFY(s.model().numbers() != second);
        QCOMPARE(s.text("examPosition"), QStringLiteral("Question 1 of 4"));
        s.exam->close();
    }

    // Each row is the SQL value list for one Pools row, with the caption and notice expected from
    // it.
    void poolPeriodShown_data()
    {
        QTest::addColumn<QString>("poolRow");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("notice"); // empty: hidden

        QTest::addRow("in force") << "'T', '2026-2030 Technician', '2026-07-01', '2030-06-30'"
                                  << "Technician practice exam, 2026-2030 pool"
                                  << "";
        QTest::addRow("ended") << "'T', '2022-2026 Technician', '2022-07-01', '2026-06-30'"
                               << "Technician practice exam, 2022-2026 pool"
                               << "This pool was used for exams until June 30, 2026. Exams given "
                                  "today use a newer pool: questions may differ.";
        QTest::addRow("another element named only") << "'G', 'General', '2023-07-01', '2027-06-30'"
                                                    << "Technician practice exam"
                                                    << "";
    }
    // Builds the database and the window directly, so the clock can be fixed. The fixed time falls
    // inside the first row's period and after the end of the second. A Pools row for element G
    // does not apply to a Technician exam, so its caption carries no pool title.
    void poolPeriodShown()
    {
        QFETCH(QString, poolRow);
        QFETCH(QString, caption);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString path = dir.filePath("Vask2.mdb");
        fixtures::writeSqlitePool(path, technicianPool());
        fixtures::execSql(path, "CREATE TABLE Pools (element, title, validFrom, validTo);"
                                "INSERT INTO Pools VALUES (" +
                                    poolRow + ");");
        const auto db = fixtures::openDatabase(path);
        QVERIFY(db);
        FakeDialogs dialogs;
        FixedRandom random(0.5f);
        exam::DrawHistory history;
        frmExam window(dialogs, random, db, u'T', history,
                       [] { return QDateTime(QDate(2027, 1, 15), QTime(9, 0)); });
        window.show();
        QCOMPARE(window.windowTitle(), caption);
        auto* label = window.findChild<QLabel*>("examNotice");
        QCOMPARE(label->isVisible(), !notice.isEmpty());
        QCOMPARE(label->text(), notice);
        // Seen, but never in a message box.
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The cases cover a readable picture, a missing file, a folder and a path that leaves the
    // folder. Each failure shows its text in the figure label rather than in a dialog.
    void figures_data()
    {
        QTest::addColumn<QString>("file");  // as the Figures table names it
        QTest::addColumn<QString>("shown"); // empty: the picture; else the text shown

        QTest::addRow("a picture beside the database") << "fig.png"
                                                       << "";
        QTest::addRow("a missing file")
            << "gone.png"
            << "The figure \"gone.png\" cannot be shown: there is no such file.";
        QTest::addRow("a folder")
            << "sub"
            << "The figure \"sub\" cannot be shown: it is not a regular file but a folder.";
        QTest::addRow("out of the folder")
            << "../fig.png"
            << "The figure \"../fig.png\" cannot be shown: the file name must not lead out of the "
               "program's folder.";
    }
    // The picture and the folder are made before the database names them. The first question shows
    // no figure, and the test expects the second question to be one that names it. Processing
    // events while question 1 is shown lets the figure be read ahead. The file is then removed, so
    // a shown picture must come from what was already read.
    void figures()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        Session s;
        QVERIFY(s.dir.isValid());
        QImage picture(900, 450, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(s.dir.filePath("fig.png")));
        QVERIFY(QDir(s.dir.path()).mkdir("sub"));
        // Only T1B questions name the figure.
        const std::vector<fixtures::FigureRow> figures = {{"T1B01", file, "corner"},
                                                          {"T1B02", file, "corner"}};
        s.create(technicianPool(), {}, figures);
        s.window->openCursors();
        s.control<QAction>("mnuExamTechnician")->trigger();
        s.exam = s.session.examWindow();
        QVERIFY(s.exam);
        auto* figure = s.part<QLabel>("examFigure");
        s.exam->show();
        QVERIFY(!figure->isVisible());
        // Read ahead while the first question is shown: the file is no longer needed.
        QCoreApplication::processEvents();
        QFile::remove(s.dir.filePath("fig.png"));
        s.exam->nextQuestion();
        QVERIFY(figure->isVisible());
        if (shown.isEmpty()) {
            // Scaled into the window, the proportions kept.
            QCOMPARE(figure->pixmap().size(), QSize(588, 294));
        } else {
            QCOMPARE(figure->text(), shown);
        }
        QVERIFY(s.dialogs.messages.isEmpty());
        // The third question names no figure, so the label hides again.
        s.exam->nextQuestion();
        QVERIFY(!figure->isVisible());
        s.dialogs.replies = {true};
        s.exam->close();
    }
};

// Creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestExamWindow)
#include "tst_examwindow.moc"
