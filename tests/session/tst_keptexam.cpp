// SPDX-License-Identifier: GPL-3.0-or-later
// A practice exam under way is kept in the progress store as the learner answers: through a
// closed window, a new start of the program, and a SIGTERM at logout.
//   tst_keptexam --answer-and-wait DATA DATABASE   (a second program, ended with SIGTERM)
#include "exam/examwindow.h"
#include "progress/recorder.h"
#include "quiz/quiztest.h"
#include "window/events.h"

#include <QAction>
#include <QProcess>
#include <cstdio>

using namespace quiztest;
using fixtures::poolRow;

namespace {

std::vector<fixtures::PoolRow> technicianPool()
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

// A run of the program: its quiz window over the pool and its recorder on `data`.
struct Run {
    Quiz quiz;
    std::unique_ptr<progress::Recorder> recorder;

    Run(const QString& data, const QString& database = {})
    {
        recorder = std::make_unique<progress::Recorder>(data);
        if (database.isEmpty()) {
            quiz.create(technicianPool());
        } else {
            quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, database);
            quiz.window->setSession(&quiz.session);
        }
        quiz.session.setRecorder(recorder.get());
        quiz.window->openCursors();
        recorder->start();
    }
    frmExam* openExam()
    {
        quiz.control<QAction>("mnuExamTechnician")->trigger();
        return quiz.session.examWindow();
    }
    QString kept()
    {
        QString text;
        recorder->withStore([&](progress::Store& store) -> std::optional<progress::Fault> {
            const auto read = store.setting(exam::keptExamSetting(u'T'));
            text = std::get<QString>(read);
            return std::nullopt;
        });
        return text;
    }
};

int answerAndWait(int argc, char** argv)
{
    QApplication app(argc, argv);
    window::endOnTerminationSignals();
    Run run(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    frmExam* exam = run.openExam();
    if (!exam)
        return 3;
    for (int answer : {1, 2, 2}) {
        exam->choose(answer);
        exam->nextQuestion();
    }
    std::printf("answered\n");
    std::fflush(stdout);
    // Ended by the signal: the event loop is left, and the recorder writes as it goes.
    return app.exec() == 0 ? 0 : 4;
}

} // namespace

class KeptExamTest : public QObject {
    Q_OBJECT
private slots:
    void keptThroughANewStart_data();
    void keptThroughANewStart();
    void keptThroughASigterm();
};

void KeptExamTest::keptThroughANewStart_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("takenUp");
    QTest::addRow("closed and kept") << 0 << true;
    QTest::addRow("closed and discarded") << 1 << false;
    QTest::addRow("the program ended") << -1 << true;
}

void KeptExamTest::keptThroughANewStart()
{
    QFETCH(int, choice);
    QFETCH(bool, takenUp);
    QTemporaryDir data;
    QStringList numbers;
    {
        Run first(data.path());
        frmExam* exam = first.openExam();
        QVERIFY(exam);
        numbers = exam->currentExam().numbers();
        exam->choose(3);
        exam->nextQuestion();
        exam->choose(1);
        exam->nextQuestion();
        if (choice >= 0) {
            first.quiz.dialogs.choices = {choice};
            QVERIFY(exam->close());
        } else {
            // File, Exit: kept, and said so.
            first.quiz.dialogs.replies = {true};
            QVERIFY(first.quiz.session.mayEnd());
            QVERIFY(first.quiz.dialogs.questions.back().contains(QStringLiteral("It is kept")));
        }
    }
    Run second(data.path());
    frmExam* exam = second.openExam();
    QVERIFY(exam);
    if (takenUp) {
        QCOMPARE(exam->currentExam().numbers(), numbers);
        QCOMPARE(exam->currentExam().answer(0), 3);
        QCOMPARE(exam->currentExam().answer(1), 1);
        QCOMPARE(exam->currentExam().current(), 2);
        QCOMPARE(second.quiz.session.keptExam(u'T')->answeredCount(), 2);
        // Finished, it is recorded and no longer kept.
        second.quiz.dialogs.replies = {true};
        QVERIFY(exam->finishExam());
        QVERIFY(second.kept().isEmpty());
    } else {
        QCOMPARE(exam->currentExam().unansweredCount(), exam->currentExam().questionCount());
    }
    second.quiz.dialogs.choices = {1};
    exam->close();
}

void KeptExamTest::keptThroughASigterm()
{
    QTemporaryDir data;
    QTemporaryDir pool;
    const QString database = pool.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(database, technicianPool(), {}, noFigures());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--answer-and-wait"), data.path(), database});
    QVERIFY(program.waitForStarted(30000));
    while (!program.canReadLine())
        QVERIFY(program.waitForReadyRead(60000));
    QCOMPARE(program.readLine().trimmed(), QByteArray("answered"));
    program.terminate(); // SIGTERM
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    Run next(data.path(), database);
    const std::optional<exam::KeptExam> kept = next.quiz.session.keptExam(u'T');
    QVERIFY(kept.has_value());
    QCOMPARE(kept->answers, (std::vector<int>{1, 2, 2, 0}));
    QCOMPARE(kept->current, 3);
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--answer-and-wait") == 0)
        return answerAndWait(argc, argv);
    QApplication app(argc, argv);
    KeptExamTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keptexam.moc"
