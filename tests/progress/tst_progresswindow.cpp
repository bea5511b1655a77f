// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/progresswindow.h"
#include "progress/recorder.h"
#include "progresstest.h"
#include "quiz/quiztest.h"

#include <QChartView>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

using namespace progresstest;

namespace {

const QString kPoolsSql = QStringLiteral(
    "CREATE TABLE Pools (element, title, validFrom, validTo);"
    "INSERT INTO Pools VALUES ('T', '2026-2030 Technician Class Question Pool', '2026-07-01', "
    "'2030-06-30');");

// A quiz window over T1A01 to T1A03 and T2B01, recording into a store that already holds a
// history: in the pool in use T1A02 and T2B01 are weak; in the older pool T2B01 is.
struct ProgressFixture {
    QTemporaryDir data;
    std::unique_ptr<progress::Recorder> recorder;
    quiztest::Quiz quiz;
    frmProgress* window = nullptr;

    void start()
    {
        QVERIFY(data.isValid() && quiz.dir.isValid());
        {
            std::unique_ptr<progress::Store> store = openStore(data.path());
            QVERIFY(store);
            QVERIFY(!store->addAnswers({
                answer(technician2022(), QStringLiteral("T2B01"), false, 100),
                answer(technician2026(), QStringLiteral("T1A01"), false, 200),
                answer(technician2026(), QStringLiteral("T1A01"), true, 300),
                answer(technician2026(), QStringLiteral("T1A02"), false, 400),
                answer(technician2026(), QStringLiteral("T1A03"), true, 500),
            }));
            QVERIFY(
                !store->addExam({technician2026(),
                                 QDateTime::fromSecsSinceEpoch(600, Qt::UTC),
                                 {{QStringLiteral("T1A03"), 1, 1}, {QStringLiteral("T2B01"), 2, 3}},
                                 2}));
        }
        fixtures::writeSqlitePool(quiz.databasePath(),
                                  {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                   fixtures::poolRow(QStringLiteral("T1A02"), 2),
                                   fixtures::poolRow(QStringLiteral("T1A03"), 3),
                                   fixtures::poolRow(QStringLiteral("T2B01"), 3)},
                                  {}, quiztest::noFigures());
        fixtures::execSql(quiz.databasePath(), kPoolsSql);
        recorder = std::make_unique<progress::Recorder>(data.path());
        quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
        quiz.window->setProgressRecorder(recorder.get());
        quiz.window->openCursors();
        window = quiz.window->openProgress();
        QVERIFY(window);
    }

    template <typename T> T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    QStringList column(const char* table, int column) const
    {
        QStringList cells;
        const auto* widget = control<QTableWidget>(table);
        for (int row = 0; row < widget->rowCount(); ++row)
            cells << widget->item(row, column)->text();
        return cells;
    }

    QStringList missedList() const
    {
        QStringList entries;
        window::ChoiceCombo* missed = quiz.combo("Combo2");
        for (int i = 0; i < missed->count(); ++i)
            entries << missed->itemText(i);
        return entries;
    }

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

class ProgressWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsThePoolInUse();
    void studyTheseFillsTheMissedList();
    void doubleClickShowsTheQuestion_data();
    void doubleClickShowsTheQuestion();
    void olderPoolIsShownApart();
};

void ProgressWindowTest::showsThePoolInUse()
{
    ProgressFixture f;
    f.start();
    QCOMPARE(f.control<QComboBox>("progressPool")->currentText(), QStringLiteral("Pools in use"));
    QCOMPARE(f.column("progressWeak", 0), (QStringList{"T1A02", "T2B01"}));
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

void ProgressWindowTest::doubleClickShowsTheQuestion()
{
    QFETCH(int, row);
    QFETCH(QString, shown);
    ProgressFixture f;
    f.start();
    QCOMPARE(f.quiz.number(), QStringLiteral("T1A01"));
    f.doubleClickRow("progressWeak", row);
    QCOMPARE(f.quiz.number(), shown);
    QCOMPARE(f.quiz.shownNumber(), shown);
    QVERIFY(f.quiz.dialogs.messages.isEmpty());
}

void ProgressWindowTest::olderPoolIsShownApart()
{
    ProgressFixture f;
    f.start();
    auto* pools = f.control<QComboBox>("progressPool");
    QCOMPARE(pools->count(), 2);
    QCOMPARE(pools->itemText(1), technician2022().title);
    f.window->choosePool(1);
    QCOMPARE(f.column("progressWeak", 0), (QStringList{"T2B01"}));
    QCOMPARE(f.column("progressExams", 0), QStringList());
    // Its questions are not those of the quiz window: nothing goes there.
    QVERIFY(!f.control<QPushButton>("progressStudyThese")->isEnabled());
    f.doubleClickRow("progressWeak", 0);
    QCOMPARE(f.quiz.number(), QStringLiteral("T1A01"));
    QVERIFY(f.missedList().isEmpty());
}

QTEST_MAIN(ProgressWindowTest)
#include "tst_progresswindow.moc"
