// SPDX-License-Identifier: GPL-3.0-or-later
// The study window's Today view as a start opens it over the quiz window: a greeting for a
// newcomer, the day's study for a learner, a practice exam kept, and the setting that turns
// it off.
#include "exam/examwindow.h"
#include "progress/progresstest.h"
#include "progress/recorder.h"
#include "quiz/quiztest.h"
#include "study/studywindow.h"
#include "text/text.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using namespace quiztest;
using fixtures::poolRow;

namespace {

const QString kPoolsSql = QStringLiteral(
    "CREATE TABLE Pools (element, title, validFrom, validTo);"
    "INSERT INTO Pools VALUES ('T', '2026-2030 Technician Class Question Pool', '2026-07-01', "
    "'2030-06-30');");

std::vector<fixtures::PoolRow> pool()
{
    std::vector<fixtures::PoolRow> rows;
    for (const char* group : {"T1A", "T1B", "T2A", "T0A"}) {
        for (int serial = 1; serial <= 2; ++serial)
            rows.push_back(poolRow(
                QStringLiteral("%1%2").arg(QLatin1String(group)).arg(serial, 2, 10, QChar(u'0')),
                serial));
    }
    return rows;
}

// A start of the program on the data folder: the quiz window shown, the Today view let open.
struct Start {
    Quiz quiz;
    std::unique_ptr<progress::Recorder> recorder;

    explicit Start(const QString& data)
    {
        recorder = std::make_unique<progress::Recorder>(data);
        fixtures::writeSqlitePool(quiz.databasePath(), pool(), {}, noFigures());
        fixtures::execSql(quiz.databasePath(), kPoolsSql);
        quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
        quiz.window->setSession(&quiz.session);
        quiz.session.setRecorder(recorder.get());
        quiz.session.setTodayAtStart(true);
        quiz.show();
    }
    frmStudy* study() const { return quiz.session.studyWindow(); }
    template <typename T = QWidget> T* part(const char* name) const
    {
        T* found = study()->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
};

void record(const QString& data, const std::vector<progress::AnswerRecord>& answers)
{
    std::unique_ptr<progress::Store> store = progresstest::openStore(data);
    QVERIFY(store);
    QVERIFY(!store->addAnswers(answers));
}

} // namespace

class TodayTest : public QObject {
    Q_OBJECT
private slots:
    void greetsANewcomer();
    void showsTheDaysStudy();
    void offersAKeptExam();
    void canBeTurnedOff();
};

void TodayTest::greetsANewcomer()
{
    QTemporaryDir data;
    Start start(data.path());
    QTRY_VERIFY(start.study() && start.study()->isVisible());
    QVERIFY(start.study()->isOnToday());
    QCOMPARE(start.part<QLabel>("studyTodayTitle")->text(), QStringLiteral("Welcome to Vorpella"));
    QVERIFY2(start.part<QLabel>("studyTodayText")
                 ->text()
                 .contains(QStringLiteral("Technician: 8 questions")),
             qPrintable(start.part<QLabel>("studyTodayText")->text()));
    QCOMPARE(start.part<QPushButton>("studyTodayStart")->text(), QStringLiteral("&Start studying"));
    QVERIFY(start.part<QPushButton>("studyTodayExam")->isVisible());
    // Nothing modal: the quiz window is there behind it, as it was.
    QVERIFY(start.quiz.window->isVisible());
    QVERIFY(start.quiz.dialogs.questions.isEmpty());
    // A practice exam from the greeting.
    QTest::mouseClick(start.part("studyTodayExam"), Qt::LeftButton);
    QVERIFY(start.quiz.session.examWindow());
    QCOMPARE(start.quiz.session.examWindow()->element(), QChar(u'T'));
    start.quiz.dialogs.choices = {1};
    start.quiz.session.examWindow()->close();
    // Enter starts studying.
    start.study()->activateWindow();
    QTest::keyClick(start.study(), Qt::Key_Return);
    QVERIFY(!start.study()->isOnToday());
    QVERIFY(start.study()->scheduler().current().has_value());
}

void TodayTest::showsTheDaysStudy()
{
    QTemporaryDir data;
    // Five questions met two days ago: due again today.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::vector<progress::AnswerRecord> answers;
    for (const char* number : {"T1A01", "T1A02", "T1B01", "T2A01", "T0A01"}) {
        answers.push_back({progresstest::technician2026(), QString::fromLatin1(number), true,
                           QDateTime::fromSecsSinceEpoch(now - 2 * 86400, Qt::UTC),
                           progress::AnswerSource::Study});
    }
    record(data.path(), answers);
    Start start(data.path());
    QTRY_VERIFY(start.study() && start.study()->isVisible());
    QVERIFY(start.study()->isOnToday());
    QCOMPARE(start.part<QLabel>("studyTodayTitle")->text(), QStringLiteral("Today"));
    const QString shown = start.part<QLabel>("studyTodayText")->text();
    const study::Scheduler::SessionCounts counts = start.study()->scheduler().sessionCounts();
    QVERIFY(counts.dueLeft > 0);
    QVERIFY2(shown.startsWith(QStringLiteral("Technician: %1 due now, 3 new questions.")
                                  .arg(text::counted(counts.dueLeft, u"question", u"questions"))),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Pass chance today: ")), qPrintable(shown));
    QVERIFY(!start.part<QPushButton>("studyTodayExam")->isVisible());
    QTest::mouseClick(start.part("studyTodayStart"), Qt::LeftButton);
    QVERIFY(!start.study()->isOnToday());
    QCOMPARE(start.study()->scheduler().currentReason(), study::Reason::Due);
}

void TodayTest::offersAKeptExam()
{
    QTemporaryDir data;
    {
        std::unique_ptr<progress::Store> store = progresstest::openStore(data.path());
        QVERIFY(store);
        const exam::KeptExam kept{u'T',
                                  {"T1A01", "T1B02", "T2A01", "T0A02"},
                                  {2, 0, 1, 0},
                                  2,
                                  QDateTime::currentDateTimeUtc().addSecs(-3600)};
        QVERIFY(!store->setSetting(exam::keptExamSetting(u'T'), exam::keptExamText(kept)));
    }
    Start start(data.path());
    QTRY_VERIFY(start.study() && start.study()->isVisible());
    QVERIFY(start.part("studyTodayKept")->isVisible());
    QVERIFY2(start.part<QLabel>("studyTodayKeptText")
                 ->text()
                 .startsWith(QStringLiteral("Go on with the Technician exam you started ")),
             qPrintable(start.part<QLabel>("studyTodayKeptText")->text()));
    QVERIFY(start.part<QLabel>("studyTodayKeptText")
                ->text()
                .endsWith(QStringLiteral("2 of 4 answered?")));
    QTest::mouseClick(start.part("studyTodayKeptGoOn"), Qt::LeftButton);
    frmExam* exam = start.quiz.session.examWindow();
    QVERIFY(exam);
    QCOMPARE(exam->currentExam().numbers(), (QStringList{"T1A01", "T1B02", "T2A01", "T0A02"}));
    QCOMPARE(exam->currentExam().answer(0), 2);
    QCOMPARE(exam->currentExam().current(), 2);
    start.quiz.dialogs.choices = {0};
    exam->close();
}

void TodayTest::canBeTurnedOff()
{
    QTemporaryDir data;
    {
        Start first(data.path());
        QTRY_VERIFY(first.study() && first.study()->isVisible());
        auto* atStart = first.part<QCheckBox>("studyTodayAtStart");
        QVERIFY(atStart->isChecked());
        atStart->click();
    }
    {
        std::unique_ptr<progress::Store> store = progresstest::openStore(data.path());
        const exam::KeptExam kept{u'T',
                                  {"T1A01", "T1B02", "T2A01", "T0A02"},
                                  {2, 0, 0, 0},
                                  0,
                                  QDateTime::currentDateTimeUtc()};
        QVERIFY(!store->setSetting(exam::keptExamSetting(u'T'), exam::keptExamText(kept)));
    }
    Start second(data.path());
    // Off: no study window; the kept exam is still offered, once, by a question.
    QTRY_COMPARE(second.quiz.dialogs.questions.size(), 1);
    QVERIFY(!second.study());
    QVERIFY(second.quiz.dialogs.questions.front().startsWith(
        QStringLiteral("Go on with the Technician exam")));
}

QTEST_MAIN(TodayTest)
#include "tst_today.moc"
