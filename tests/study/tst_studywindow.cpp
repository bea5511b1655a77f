// SPDX-License-Identifier: GPL-3.0-or-later
// The study window as a learner uses it: answers by keys and clicks, the verdict in place,
// a wrong answer coming back, the figure, an empty queue, states kept across runs (or in
// memory when the progress file cannot be used), and answers given in the quiz window.
#include "progress/passchance.h"
#include "progress/recorder.h"
#include "quiz/quiztest.h"
#include "study/studywindow.h"
#include "window/answerbutton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using quiztest::FixedRandom;

namespace {

// The right answer of each question: groups T1A (three questions), T1B, T2A (one, with a
// figure) and T0A; two General questions.
const std::vector<std::pair<QString, int>> kQuestions = {
    {"T1A01", 1}, {"T1A02", 2}, {"T1A03", 3}, {"T1B01", 4}, {"T1B02", 1},
    {"T2A01", 2}, {"T0A01", 3}, {"T0A02", 4}, {"G1A01", 2}, {"G2A01", 3},
};

int rightAnswer(const QString& number)
{
    for (const auto& [n, answer] : kQuestions) {
        if (n == number)
            return answer;
    }
    return 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A question database with hints and one figure, written into a folder of its own.
struct Pool {
    QTemporaryDir dir;
    std::shared_ptr<const pool::Database> database;

    explicit Pool(const std::vector<fixtures::ExplanationRow>& explanations = {})
    {
        std::vector<fixtures::PoolRow> rows;
        std::vector<fixtures::HintRow> hints;
        for (const auto& [number, answer] : kQuestions) {
            rows.push_back(fixtures::poolRow(number, answer));
            hints.push_back({number, QStringLiteral("Rule of %1").arg(number)});
        }
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(dir.filePath(QStringLiteral("t2a01.png")));
        fixtures::writeSqlitePool(
            path(), rows, hints,
            {{QStringLiteral("T2A01"), QStringLiteral("t2a01.png"), QStringLiteral("corner")}});
        if (!explanations.empty())
            fixtures::addExplanations(path(), explanations);
        database = fixtures::openDatabase(path());
    }
    QString path() const { return dir.filePath(QStringLiteral("Vask2.mdb")); }
};

// A study window over the pool, its clock set by the test.
struct Study {
    FixedRandom random{0.4f};
    QDateTime now = QDateTime(QDate(2027, 1, 15), QTime(9, 0), Qt::UTC);
    study::RunMemory memory;
    std::unique_ptr<frmStudy> window;

    void open(const Pool& pool, progress::Recorder* recorder)
    {
        QVERIFY(pool.database);
        window = std::make_unique<frmStudy>(random, pool.database, study::Records(recorder, memory),
                                            [this] { return now; });
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T = QWidget> T* part(const QString& name) const
    {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QString text(const char* name) const { return part<QLabel>(name)->text(); }
    QString number() const { return text("studyNumber"); }
    const study::Scheduler& scheduler() const { return window->scheduler(); }
    int box(const QString& number) const { return scheduler().box(scheduler().indexOf(number)); }
    void key(int key) const
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->window(), window.get());
        QTest::keyClick(focus, Qt::Key(key));
    }
    // Answers the question shown right or wrong, by clicking, and moves on.
    void answer(bool correct)
    {
        const int right = rightAnswer(number());
        QTest::mouseClick(
            part(QStringLiteral("studyAnswer%1").arg(correct ? right : right % 4 + 1)),
            Qt::LeftButton);
        QTest::mouseClick(part("studyNext"), Qt::LeftButton);
    }
    bool onEmptyQueue() const
    {
        return part<QStackedWidget>("studyPages")->currentWidget() == part("studyEmptyPage");
    }
};

} // namespace

class StudyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void answerAndMoveOn_data();
    void answerAndMoveOn();
    void wrongAnswerComesBack();
    void figureAndTextsShowWhole();
    void emptyQueueOffersToGoOn();
    void restartResumesStates();
    void unusableStoreKeepsStatesInMemory();
    void failedWriteKeepsAnswersOfTheRun();
    void quizAnswersFeedStudy();
    void explanationFollowsTheAnswer();
    void oneClickChoosesASubelement();
    void studiesExactlyTheGivenQuestions();
    void warnsAboutAnEndedPool();
    void spokenByFocusAlone();
    void passChanceFollowsTheAnswers();
    void studiesTheWeakestGroups();
    void escapeCloses();
};

void StudyWindowTest::answerAndMoveOn_data()
{
    QTest::addColumn<QString>("by"); // "letter", "digit" or "click"
    QTest::addColumn<bool>("correct");
    QTest::addColumn<int>("moveOn"); // a key, or 0 for a click on studyNext

    QTest::addRow("letter, right, Enter") << "letter" << true << int(Qt::Key_Return);
    QTest::addRow("digit, wrong, Space") << "digit" << false << int(Qt::Key_Space);
    QTest::addRow("click, wrong, Next") << "click" << false << 0;
    QTest::addRow("click, right, Enter") << "click" << true << int(Qt::Key_Enter);
}

void StudyWindowTest::answerAndMoveOn()
{
    QFETCH(QString, by);
    QFETCH(bool, correct);
    QFETCH(int, moveOn);
    Pool pool;
    Study s;
    s.open(pool, nullptr);
    const QString first = s.number();
    const int right = rightAnswer(first);
    QVERIFY(right > 0);
    QVERIFY(s.part("studyVerdict")->isHidden());
    QVERIFY(!s.part("studyNext")->isEnabled());
    // Before the verdict, moving on does nothing.
    s.key(Qt::Key_Return);
    QCOMPARE(s.number(), first);

    const int given = correct ? right : right % 4 + 1;
    if (by == QLatin1String("letter"))
        s.key(Qt::Key_A + given - 1);
    else if (by == QLatin1String("digit"))
        s.key(Qt::Key_1 + given - 1);
    else
        QTest::mouseClick(s.part(QStringLiteral("studyAnswer%1").arg(given)), Qt::LeftButton);

    // The verdict in place: no dialog, the answers marked, the hint shown.
    QVERIFY(s.part("studyVerdict")->isVisible());
    QCOMPARE(s.text("studyVerdict"), correct ? QStringLiteral("Correct") : QStringLiteral("Wrong"));
    QCOMPARE(s.text("studyHint"), QStringLiteral("Rule of %1").arg(first));
    using Verdict = window::AnswerButton::Verdict;
    for (int answer = 1; answer <= 4; ++answer) {
        auto* button = s.part<window::AnswerButton>(QStringLiteral("studyAnswer%1").arg(answer));
        const Verdict expected = answer == right   ? Verdict::Right
                                 : answer == given ? Verdict::Wrong
                                                   : Verdict::None;
        QCOMPARE(button->verdict(), expected);
        QCOMPARE(button->accessibleName().contains(QStringLiteral("(")), expected != Verdict::None);
    }
    QCOMPARE(s.box(first), correct ? 2 : 1);
    QCOMPARE(s.scheduler().sessionCounts().answered, 1);

    // Answering again after the verdict changes nothing.
    s.key(Qt::Key_1 + (given % 4));
    QTest::mouseClick(s.part(QStringLiteral("studyAnswer%1").arg(right)), Qt::LeftButton);
    QCOMPARE(s.text("studyVerdict"), correct ? QStringLiteral("Correct") : QStringLiteral("Wrong"));
    QCOMPARE(s.box(first), correct ? 2 : 1);
    QCOMPARE(s.scheduler().sessionCounts().answered, 1);
    QCOMPARE(s.scheduler().sessionCounts().right, correct ? 1 : 0);
    QVERIFY(s.text("studySession")
                .contains(QStringLiteral("1 answered, %1 right").arg(correct ? 1 : 0)));

    if (moveOn == 0)
        QTest::mouseClick(s.part("studyNext"), Qt::LeftButton);
    else
        s.key(moveOn);
    QVERIFY(s.number() != first);
    QVERIFY(s.part("studyVerdict")->isHidden());
    QVERIFY(s.part("studyHint")->isHidden());
}

void StudyWindowTest::wrongAnswerComesBack()
{
    Pool pool;
    Study s;
    s.open(pool, nullptr);
    const QString missed = s.number();
    s.answer(false);
    QStringList between;
    while (s.number() != missed && between.size() < 6) {
        between << s.number();
        s.answer(true);
    }
    QVERIFY2(between.size() >= 3 && between.size() <= 5, qPrintable(between.join(u' ')));
    QVERIFY(s.text("studyState").startsWith(QStringLiteral("Again")));
    // Wrong again: back again; right at last: it stays away.
    s.answer(false);
    between.clear();
    while (s.number() != missed && between.size() < 6 && !s.onEmptyQueue()) {
        between << s.number();
        s.answer(true);
    }
    QCOMPARE(s.number(), missed);
    s.answer(true);
    while (!s.onEmptyQueue()) {
        QVERIFY(s.number() != missed);
        s.answer(true);
    }
    QCOMPARE(s.box(missed), 2);
}

void StudyWindowTest::figureAndTextsShowWhole()
{
    Pool pool;
    Study s;
    s.open(pool, nullptr);
    // Subelement T2 holds the figure question alone; one click studies it alone.
    QTest::mouseClick(s.part("studySubelementT2"), Qt::LeftButton);
    QVERIFY(s.part<QToolButton>("studySubelementT2")->isChecked());
    QVERIFY(!s.part<QToolButton>("studySubelementT1")->isChecked());
    QCOMPARE(s.number(), QStringLiteral("T2A01"));
    auto* figure = s.part<QLabel>("studyFigure");
    QVERIFY(figure->isVisible());
    QCOMPARE(figure->pixmap().size(), QSize(120, 80));
    QVERIFY(!figure->accessibleName().isEmpty());
    QCOMPARE(s.part<window::AnswerButton>("studyAnswer2")->answerText(),
             QStringLiteral("B. T2A01 answer 2"));

    s.answer(false);
    for (QLabel* label : s.window->findChildren<QLabel*>()) {
        if (label->isVisible() && label->wordWrap()) {
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->objectName()));
        }
    }
    for (QWidget* control : s.window->findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus && control->isVisible()) {
            const auto* button = qobject_cast<QAbstractButton*>(control);
            const bool named =
                !control->accessibleName().isEmpty() || (button && !button->text().isEmpty());
            QVERIFY2(named, qPrintable(control->objectName()));
        }
    }
}

void StudyWindowTest::emptyQueueOffersToGoOn()
{
    Pool pool;
    Study s;
    s.open(pool, nullptr);
    auto* classes = s.part<QComboBox>("studyClass");
    QCOMPARE(classes->count(), 2);
    QCOMPARE(classes->itemText(1), QStringLiteral("General"));
    s.window->chooseClass(u'G');
    s.answer(true);
    s.answer(true);
    QVERIFY(s.onEmptyQueue());
    QCOMPARE(s.text("studyEmpty"), QStringLiteral("Nothing due; 2 of 2 seen, 0 learned"));
    // Both were asked in this session: nothing to go on with.
    QVERIFY(s.part("studyGoOn")->isHidden());
    // A later session of the same day finds nothing due either, and may go on.
    s.window->chooseClass(u'T');
    s.window->chooseClass(u'G');
    QVERIFY(s.onEmptyQueue());
    QCOMPARE(s.text("studyEmpty"), QStringLiteral("Nothing due; 2 of 2 seen, 0 learned"));
    auto* goOn = s.part<QPushButton>("studyGoOn");
    QVERIFY(goOn->isVisible());
    QTest::mouseClick(goOn, Qt::LeftButton);
    QVERIFY(!s.onEmptyQueue());
    QVERIFY(s.text("studyState").startsWith(QStringLiteral("Not due yet")));
    s.answer(true);
    s.answer(true);
    QVERIFY(s.onEmptyQueue());
    QVERIFY(s.part("studyGoOn")->isHidden());
    // Answered early, both stay in box 2.
    QCOMPARE(s.box(QStringLiteral("G1A01")), 2);
}

void StudyWindowTest::restartResumesStates()
{
    Pool pool;
    const QByteArray databaseBefore = fileBytes(pool.path());
    QTemporaryDir data;
    QStringList asked;
    {
        progress::Recorder recorder(data.path());
        Study s;
        s.open(pool, &recorder);
        QVERIFY(s.part("studyNotice")->isHidden());
        for (int i = 0; i < 3; ++i) {
            asked << s.number();
            s.answer(i != 1);
        }
        s.window->chooseClass(u'G');
        asked << s.number();
        s.answer(true);
    }
    // The next morning, a new run over the same progress file.
    progress::Recorder recorder(data.path());
    Study s;
    s.now = s.now.addSecs(24 * 3600);
    s.open(pool, &recorder);
    QCOMPARE(s.window->studiedClass(), QChar(u'G'));
    QCOMPARE(s.box(asked[3]), 2);
    QCOMPARE(s.number(), asked[3]);
    QCOMPARE(s.text("studyState"), QStringLiteral("Due again today (getting there)"));
    s.window->chooseClass(u'T');
    QCOMPARE(s.box(asked[0]), 2);
    QCOMPARE(s.box(asked[1]), 1);
    QCOMPARE(s.box(asked[2]), 2);
    // The one answered wrongly has been due the longest.
    QCOMPARE(s.number(), asked[1]);
    QCOMPARE(s.scheduler().classTotals().seen, 3);
    QCOMPARE(fileBytes(pool.path()), databaseBefore);
}

void StudyWindowTest::unusableStoreKeepsStatesInMemory()
{
    Pool pool;
    QTemporaryDir data;
    const QString file = QDir(data.path()).filePath(progress::kProgressFileName);
    fixtures::execSql(
        file, QStringLiteral("PRAGMA user_version = %1;").arg(progress::kSchemaVersion + 1));
    const QByteArray before = fileBytes(file);
    progress::Recorder recorder(data.path());
    Study s;
    s.open(pool, &recorder);
    auto* notice = s.part<QLabel>("studyNotice");
    QVERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("cannot be used")));
    QVERIFY(notice->text().contains(file));
    const QString told = notice->text();
    const QString first = s.number();
    s.answer(false);
    s.window->chooseClass(u'G');
    s.answer(true);
    s.window->chooseClass(u'T');
    // Said once: the same single notice, the states of this run kept.
    QCOMPARE(notice->text(), told);
    QCOMPARE(s.box(first), 1);
    QCOMPARE(s.number(), first);

    // Another window of the same run starts where this one is.
    auto second = std::make_unique<frmStudy>(
        s.random, pool.database, study::Records(&recorder, s.memory), [&s] { return s.now; });
    QCOMPARE(second->studiedClass(), QChar(u'T'));
    QCOMPARE(second->scheduler().box(second->scheduler().indexOf(first)), 1);
    QCOMPARE(fileBytes(file), before);
}

void StudyWindowTest::failedWriteKeepsAnswersOfTheRun()
{
    Pool pool;
    QTemporaryDir data;
    const QString file = QDir(data.path()).filePath(progress::kProgressFileName);
    progress::Recorder recorder(data.path());
    Study s;
    s.open(pool, &recorder);
    const QString first = s.number();
    s.answer(false);
    recorder.flush();
    // From here on the file can be read but takes no answer, as on a full disk.
    fixtures::execSql(file, QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON answers "
                                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    const QString second = s.number();
    QVERIFY(second != first);
    s.answer(true);
    recorder.flush();

    auto* notice = s.part<QLabel>("studyNotice");
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("disk is full")));
    QVERIFY(notice->text().contains(file));

    // Reloading the class reads the file, which lacks the second answer; the run still has it.
    s.window->chooseClass(u'G');
    s.window->chooseClass(u'T');
    QCOMPARE(s.box(first), 1);
    QCOMPARE(s.box(second), 2);
    study::Records records(&recorder, s.memory);
    const auto answers =
        records.answersOf(progress::poolKeyFor(pool.database.get(), QStringLiteral("T")));
    QCOMPARE(answers.size(), std::size_t(2));
    QCOMPARE(answers[0].question, first);
    QCOMPARE(answers[1].question, second);
}

void StudyWindowTest::quizAnswersFeedStudy()
{
    quiztest::Quiz quiz;
    std::vector<fixtures::PoolRow> rows;
    for (const auto& [number, answer] : kQuestions)
        rows.push_back(fixtures::poolRow(number, answer));
    quiz.start(rows);
    QVERIFY(quiz.window);
    auto* item = quiz.control<QAction>("mnuExamStudy");
    QVERIFY(item->isEnabled());
    item->trigger();
    QPointer<frmStudy> study = quiz.session.studyWindow();
    QVERIFY(study);
    QVERIFY(!study->isModal());
    item->trigger();
    QCOMPARE(quiz.session.studyWindow(), study.data());

    // The quiz window shows T1A01 first; its right answer is 1. Answer orders of the quiz
    // shuffle the labels, so the right one is found by its text.
    const QString number = quiz.number();
    QCOMPARE(number, QStringLiteral("T1A01"));
    const study::Scheduler& scheduler = study->scheduler();
    QVERIFY(scheduler.isNew(scheduler.indexOf(number)));
    const QString rightText = QStringLiteral("T1A01 answer 1");
    const char* labels[] = {"Label8", "Label9", "Label10", "Label11"};
    const char* right = nullptr;
    for (const char* label : labels) {
        if (quiz.label(label)->text().contains(rightText))
            right = label;
    }
    QVERIFY(right);
    quiz.clickLabel(right);
    QCOMPARE(scheduler.box(scheduler.indexOf(number)), 2);
}

void StudyWindowTest::explanationFollowsTheAnswer()
{
    // Every Technician question of subelement 1 is explained; T1A02's explanation was
    // written for another wording, and no other question has one.
    std::vector<fixtures::ExplanationRow> explanations;
    for (const auto& [number, answer] : kQuestions) {
        if (number.startsWith(QStringLiteral("T1")))
            explanations.push_back({number, QStringLiteral("Why %1 is so.").arg(number)});
    }
    explanations[1].fingerprint = QStringLiteral("0123456789abcdef");
    Pool pool(explanations);
    Study s;
    s.open(pool, nullptr);
    // The Technician class: its eight questions are new, each asked once.
    QStringList shown;
    for (int i = 0; i < 8; ++i) {
        const QString number = s.number();
        // Before the answer nothing tells it.
        QVERIFY(s.part("studyExplanation")->isHidden());
        QTest::mouseClick(s.part(QStringLiteral("studyAnswer%1").arg(rightAnswer(number))),
                          Qt::LeftButton);
        QVERIFY(s.part("studyExplanation")->isVisible());
        shown << number + u' ' + s.text("studyExplanation");
        QTest::mouseClick(s.part("studyNext"), Qt::LeftButton);
    }
    shown.sort();
    QCOMPARE(shown, (QStringList{
                        "T0A01 No explanation yet.",
                        "T0A02 No explanation yet.",
                        "T1A01 Why T1A01 is so.",
                        "T1A02 No explanation yet.",
                        "T1A03 Why T1A03 is so.",
                        "T1B01 Why T1B01 is so.",
                        "T1B02 Why T1B02 is so.",
                        "T2A01 No explanation yet.",
                    }));
}

void StudyWindowTest::oneClickChoosesASubelement()
{
    Pool pool;
    QTemporaryDir data;
    {
        progress::Recorder recorder(data.path());
        Study s;
        s.open(pool, &recorder);
        QVERIFY(s.part<QToolButton>("studySubelementAll")->isChecked());
        QVERIFY(s.part<QAbstractButton>("studySubelementT1")
                    ->text()
                    .contains(QStringLiteral("Commission's Rules")));
        s.answer(true);
        s.answer(false);
        // One click: T1 alone; the session's counts go on.
        QTest::mouseClick(s.part("studySubelementT1"), Qt::LeftButton);
        QCOMPARE(s.scheduler().sessionSubelements(), QStringList{"T1"});
        QVERIFY(s.part<QToolButton>("studySubelementT1")->isChecked());
        QVERIFY(!s.part<QToolButton>("studySubelementAll")->isChecked());
        QCOMPARE(s.scheduler().sessionCounts().answered, 2);
        QVERIFY(s.number().startsWith(QStringLiteral("T1")));
        // Ctrl and a click adds one.
        QTest::mouseClick(s.part("studySubelementT0"), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(s.scheduler().sessionSubelements(), (QStringList{"T1", "T0"}));
        QCOMPARE(s.scheduler().sessionCounts().answered, 2);
        recorder.flush();
    }
    {
        // The next start remembers the choice of the class.
        progress::Recorder recorder(data.path());
        Study s;
        s.open(pool, &recorder);
        QCOMPARE(s.scheduler().sessionSubelements(), (QStringList{"T1", "T0"}));
        QVERIFY(s.part<QToolButton>("studySubelementT0")->isChecked());
        QTest::mouseClick(s.part("studySubelementAll"), Qt::LeftButton);
        QCOMPARE(s.scheduler().sessionSubelements(), s.scheduler().subelements());
        QVERIFY(!s.part<QToolButton>("studySubelementT0")->isChecked());
    }
}

void StudyWindowTest::studiesExactlyTheGivenQuestions()
{
    Pool pool;
    Study s;
    s.open(pool, nullptr);
    // A General question is asked in a General session.
    s.window->studyQuestions({"G2A01", "G1A01"}, QStringLiteral("2 questions you missed"));
    QCOMPARE(s.window->studiedClass(), QChar(u'G'));
    QVERIFY(s.part("studySessionTitle")->isVisible());
    QCOMPARE(s.text("studySessionTitle"), QStringLiteral("2 questions you missed"));
    // The first answered wrongly, then every one rightly: it comes back once.
    const QString first = s.number();
    QStringList asked{first};
    s.answer(false);
    while (!s.onEmptyQueue() && asked.size() < 10) {
        asked << s.number();
        s.answer(true);
    }
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.count(first), 2);
    QCOMPARE(QSet<QString>(asked.begin(), asked.end()), (QSet<QString>{"G1A01", "G2A01"}));
    // The subelement bar says a list is studied: no subelement, and not "All", is pressed.
    QVERIFY(!s.part<QToolButton>("studySubelementAll")->isChecked());

    // The list has ended; a button leads back to the class's session, due questions first.
    auto* back = s.part<QPushButton>("studyBackToDue");
    QVERIFY(back->isVisible());
    QVERIFY(back->hasFocus());
    QVERIFY2(back->text().startsWith(QStringLiteral("&Go on with the ")), qPrintable(back->text()));
    QTest::keyClick(back, Qt::Key_Space);
    // Both General questions were just answered right: the class has nothing due.
    QVERIFY(s.onEmptyQueue());
    QVERIFY(s.text("studyEmpty").startsWith(QStringLiteral("Nothing due;")));
    QVERIFY(s.part("studyBackToDue")->isHidden());
    QVERIFY(s.part("studySessionTitle")->isHidden());
    QVERIFY(s.scheduler().sessionNumbers().isEmpty());
    QCOMPARE(s.window->studiedClass(), QChar(u'G'));

    // Back to the subelements: the header goes.
    s.window->studyQuestions({"G2A01"}, QStringLiteral("1 question"));
    QTest::mouseClick(s.part("studySubelementAll"), Qt::LeftButton);
    QVERIFY(s.part("studySessionTitle")->isHidden());
}

void StudyWindowTest::escapeCloses()
{
    Pool pool;
    Study s;
    s.open(pool, nullptr);
    QVERIFY(s.window->isVisible());
    QTest::keyClick(s.window.get(), Qt::Key_Escape);
    QVERIFY(!s.window->isVisible());
}

void StudyWindowTest::warnsAboutAnEndedPool()
{
    Pool pool;
    fixtures::execSql(pool.path(),
                      QStringLiteral("CREATE TABLE Pools (element, title, validFrom, validTo);"
                                     "INSERT INTO Pools VALUES ('T', '2022-2026 Technician Class "
                                     "Question Pool', '2022-07-01', '2026-06-30');"));
    pool.database = fixtures::openDatabase(pool.path());
    Study s;
    s.open(pool, nullptr);
    // The study window's clock says 15 January 2027.
    QVERIFY(s.part("studyPeriodNotice")->isVisible());
    QVERIFY2(s.text("studyPeriodNotice")
                 .startsWith(QStringLiteral("This pool was used for exams until June 30, 2026.")),
             qPrintable(s.text("studyPeriodNotice")));
    // The General pool names no period: nothing to warn about.
    s.window->chooseClass(u'G');
    QVERIFY(s.part("studyPeriodNotice")->isHidden());
}

// A screen reader speaks what takes the keyboard: the question with its place, then the
// verdict with the right answer and why, and nothing else between two questions.
void StudyWindowTest::spokenByFocusAlone()
{
    std::vector<fixtures::ExplanationRow> explanations;
    for (const auto& [number, answer] : kQuestions) {
        if (number.startsWith(QStringLiteral("T1")))
            explanations.push_back({number, QStringLiteral("Why %1 is so.").arg(number)});
    }
    Pool pool(explanations);
    Study s;
    s.open(pool, nullptr);
    QSignalSpy moves(qApp, &QApplication::focusChanged);
    for (int asked = 1; asked <= 5; ++asked) {
        const QString number = s.number();
        auto* question = s.part<QLabel>("studyQuestion");
        QCOMPARE(QApplication::focusWidget(), question);
        QCOMPARE(question->accessibleName(), question->text());
        const QString description = question->accessibleDescription();
        QVERIFY2(description.startsWith(QStringLiteral("Question %1 of ").arg(asked)),
                 qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("Keys 1 to 4")), qPrintable(description));
        QCOMPARE(description.contains(QStringLiteral("It needs figure t2a01")),
                 number == QStringLiteral("T2A01"));

        // Right and wrong in turn.
        const int right = rightAnswer(number);
        const bool correct = asked % 2 == 1;
        moves.clear();
        s.key(Qt::Key_1 + (correct ? right : right % 4 + 1) - 1);
        auto* verdict = s.part<QLabel>("studyVerdict");
        QCOMPARE(moves.count(), 1);
        QCOMPARE(QApplication::focusWidget(), verdict);
        const QString rightText =
            s.part<window::AnswerButton>(QStringLiteral("studyAnswer%1").arg(right))->answerText();
        QCOMPARE(
            verdict->accessibleName(),
            QStringLiteral("%1. The right answer is: %2")
                .arg(correct ? QStringLiteral("Correct") : QStringLiteral("Wrong"), rightText));
        const QString why = number.startsWith(QStringLiteral("T1"))
                                ? QStringLiteral("Why %1 is so.").arg(number)
                                : QStringLiteral("Rule of %1").arg(number);
        QVERIFY2(verdict->accessibleDescription().startsWith(why),
                 qPrintable(verdict->accessibleDescription()));

        moves.clear();
        s.key(Qt::Key_Return);
        // Straight back to the question: no stop at a subelement or any other control.
        QCOMPARE(moves.count(), 1);
        QCOMPARE(QApplication::focusWidget(), question);
    }
}

namespace {

// Answers kept in the run's memory before the window opens, a minute apart.
void remember(Study& s, const Pool& pool, const QStringList& given)
{
    QDateTime at = s.now.addDays(-2);
    for (const QString& answer : given) {
        const QString number = answer.chopped(1);
        s.memory.answers.push_back({progress::poolKeyFor(pool.database.get(), number), number,
                                    answer.endsWith(u'+'), at = at.addSecs(60),
                                    progress::AnswerSource::Quiz});
    }
}

} // namespace

void StudyWindowTest::passChanceFollowsTheAnswers()
{
    Pool pool;
    {
        Study fresh;
        fresh.open(pool, nullptr);
        QCOMPARE(fresh.text("studyPassChance"), progress::noEstimateText());
        QVERIFY(!fresh.part("studyWeakGroups")->isEnabled());
    }
    Study s;
    remember(s, pool, {"T1A01-", "T1B01-", "T2A01-", "T0A01+"});
    s.open(pool, nullptr);
    QVERIFY(s.window->passChanceAtStart().has_value());
    const double before = s.window->passChanceAtStart()->passChance();
    QVERIFY2(s.text("studyPassChance")
                 .startsWith(QStringLiteral("Technician pass chance today: %1 \u00b7")
                                 .arg(progress::percentText(before))),
             qPrintable(s.text("studyPassChance")));
    // Every question asked answered right: the chance rises, and the window says from where.
    for (int i = 0; i < 16 && !s.onEmptyQueue(); ++i)
        s.answer(true);
    QVERIFY(s.window->passChance().has_value());
    QVERIFY(s.window->passChance()->passChance() > before);
    QCOMPARE(s.window->passChance()->answers, 4 + s.scheduler().sessionCounts().answered);
    QVERIFY2(
        s.text("studyPassChance")
            .contains(
                QStringLiteral("(%1 when this session began)").arg(progress::percentText(before))),
        qPrintable(s.text("studyPassChance")));
    QCOMPARE(s.part("studyPassChance")->accessibleName(), s.text("studyPassChance"));
}

void StudyWindowTest::studiesTheWeakestGroups()
{
    Pool pool;
    Study s;
    remember(
        s, pool,
        {"T1A01+", "T1A01+", "T1A02+", "T1A02+", "T1A03+", "T1A03+", "T1B01-", "T2A01-", "T0A01-"});
    s.open(pool, nullptr);
    QVERIFY(s.window->passChance().has_value());
    const QStringList groups = s.window->passChance()->studyNext();
    QCOMPARE(groups.size(), 3);
    // T1A, answered right throughout, is not among them.
    QVERIFY(!groups.contains(QStringLiteral("T1A")));
    auto* button = s.part<QPushButton>("studyWeakGroups");
    QVERIFY(button->isEnabled());
    QCOMPARE(button->accessibleName(),
             QStringLiteral("Study the next groups: %1").arg(groups.join(QStringLiteral(", "))));
    QTest::mouseClick(s.part("studyWeakGroups"), Qt::LeftButton);
    QCOMPARE(s.text("studySessionTitle"),
             QStringLiteral("The groups that raise your pass chance most: %1")
                 .arg(groups.join(QStringLiteral(", "))));
    const QStringList numbers = s.scheduler().sessionNumbers();
    QVERIFY(!numbers.isEmpty());
    for (const QString& number : numbers)
        QVERIFY2(groups.contains(pool::groupOf(number)), qPrintable(number));
    QVERIFY(groups.contains(pool::groupOf(s.number())));
}

QTEST_MAIN(StudyWindowTest)
#include "tst_studywindow.moc"
