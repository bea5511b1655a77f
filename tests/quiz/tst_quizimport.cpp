// SPDX-License-Identifier: GPL-3.0-or-later
// "Import Pool…" in the Exam menu: a pool file chosen in the file dialog takes the place of
// its class's pool, and the windows follow.
#include "poolimporter.h"
#include "progress/progresswindow.h"
#include "progress/recorder.h"
#include "progress/store.h"
#include "quiztest.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

using quiztest::Quiz;

namespace {

using fixtures::fileHash;
using fixtures::writeFile;

QByteArray poolText(const QByteArray& title, const QByteArray& effective,
                    const QList<QByteArray>& numbers)
{
    QByteArray text = title + "\nEffective " + effective + "\n\n";
    for (const QByteArray& number : numbers)
        text += number + " (A)\nWhat is question " + number + "?\nA. right " + number +
                "\nB. wrong\nC. wrong too\nD. none\n~~\n\n";
    return text;
}

// A quiz window over an installed database of Technician and General, importing into a data
// folder of the test's own.
struct Importing {
    Quiz quiz;
    QString dataFolder;

    void start()
    {
        QVERIFY(quiz.dir.isValid());
        const QString t = quiz.dir.filePath(QStringLiteral("t.txt"));
        const QString g = quiz.dir.filePath(QStringLiteral("g.txt"));
        writeFile(
            t, poolText("2026-2030 Technician Class", "7/01/2026 - 6/30/2030", {"T1A01", "T1A02"}));
        writeFile(g, poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027",
                              {"G1A01", "G1A02", "G2A01"}));
        poolimport::ImportRequest request;
        request.output = quiz.databasePath();
        request.sources = {t, g};
        const poolimport::ImportOutcome made = poolimport::importPool(request);
        QVERIFY2(made.written, qPrintable(made.problems()));
        dataFolder = quiz.dir.filePath(QStringLiteral("data"));
        quiz.session.setDataFolder(dataFolder);
        quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
        quiz.window->setSession(&quiz.session);
        quiz.window->openCursors();
    }

    QString chosen(const QString& name, const QByteArray& text)
    {
        const QString path = quiz.dir.filePath(name);
        writeFile(path, text);
        quiz.dialogs.files.push_back(path);
        return path;
    }

    void trigger() { quiz.control<QAction>("mnuExamImportPool")->trigger(); }
};

} // namespace

class TestQuizImport : public QObject {
    Q_OBJECT
private slots:
    void importedClassJoinsTheOthers();
    void importReplacesTheClassAndTheWindowFollows();
    void cancelledDialogChangesNothing();
    void fileWithoutPoolIsTold();
    void notesAreToldInPlainWords();
    void laterPoolInUseAsksFirst();
    void unwritableDataFolderIsTold();
    void progressCountsTheOldEdition();
};

void TestQuizImport::importedClassJoinsTheOthers()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    QVERIFY(!quiz.control<QAction>("mnuExamExtra")->isEnabled());
    importing.chosen(
        QStringLiteral("extra.txt"),
        poolText("2024-2028 Extra Class", "7/01/2024 - 6/30/2028", {"E1A01", "E2A01"}));
    importing.trigger();
    QCOMPARE(quiz.dialogs.fileCaptions, QStringList{QStringLiteral("Import Pool")});
    QCOMPARE(quiz.dialogs.messages.size(), 1);
    QCOMPARE(quiz.dialogs.messages.front(),
             QStringLiteral("Extra 2024-2028, 2 questions, 0 figures, valid 2024-07-01 to "
                            "2028-06-30\n\nThe Technician 2026-2030 and General 2023-2027 pools "
                            "in use are kept as they were, and so is your progress: every answer "
                            "recorded stays."));
    for (const char* name : {"mnuExamTechnician", "mnuExamGeneral", "mnuExamExtra"})
        QVERIFY2(quiz.control<QAction>(name)->isEnabled(), name);
    QCOMPARE(quiz.window->database()->pool().rowCount(), 7);
    QCOMPARE(quiz.window->database()->path(),
             QDir(importing.dataFolder).filePath(QStringLiteral("Vask2.mdb")));
}

void TestQuizImport::importReplacesTheClassAndTheWindowFollows()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    const QByteArray installed = fileHash(quiz.databasePath());
    // The quiz window stands on a General question when the new General pool comes.
    quiz.box("Text1")->setText(QStringLiteral("G1A02"));
    importing.chosen(QStringLiteral("general.txt"),
                     poolText("2027-2031 General Class", "7/01/2027 - 6/30/2031",
                              {"G1A01", "G3A05", "G4A01", "G5A01"}));
    importing.trigger();
    QCOMPARE(quiz.dialogs.messages.size(), 1);
    QVERIFY2(quiz.dialogs.messages.front().startsWith(QStringLiteral(
                 "General 2027-2031, 4 questions, 0 figures, valid 2027-07-01 to 2031-06-30\n")),
             qPrintable(quiz.dialogs.messages.front()));
    QVERIFY2(quiz.dialogs.messages.front().contains(QStringLiteral(
                 "\n\nThe Technician 2026-2030 pool in use is kept as it was, and so is your "
                 "progress: every answer recorded stays, those given to the pool replaced "
                 "included.")),
             qPrintable(quiz.dialogs.messages.front()));
    QVERIFY2(quiz.dialogs.messages.front().contains(
                 QStringLiteral("carried over from the 2023-2027 pool")),
             qPrintable(quiz.dialogs.messages.front()));
    const auto database = quiz.window->database();
    QCOMPARE(database->pool().rowCount(), 6);
    QCOMPARE(database->poolOf(u'G')->validFrom, QDate(2027, 7, 1));
    QCOMPARE(database->poolOf(u'T')->validFrom, QDate(2026, 7, 1));
    // The window shows the new pool from its first record on.
    QCOMPARE(quiz.number(), QStringLiteral("T1A01"));
    QCOMPARE(quiz.session.database(), database);
    // The installed database is left as it was.
    QCOMPARE(fileHash(quiz.databasePath()), installed);
}

void TestQuizImport::cancelledDialogChangesNothing()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    const auto before = quiz.window->database();
    importing.trigger();
    QCOMPARE(quiz.dialogs.fileCaptions.size(), 1);
    QVERIFY(quiz.dialogs.messages.isEmpty());
    QCOMPARE(quiz.window->database(), before);
    QVERIFY(!QFile::exists(QDir(importing.dataFolder).filePath(QStringLiteral("Vask2.mdb"))));
}

void TestQuizImport::fileWithoutPoolIsTold()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    const auto before = quiz.window->database();
    importing.chosen(QStringLiteral("minutes.txt"), "Minutes of the committee meeting\n");
    importing.trigger();
    QCOMPARE(quiz.dialogs.messages.size(), 1);
    QVERIFY2(quiz.dialogs.messages.front().contains(QStringLiteral("minutes.txt was not imported")),
             qPrintable(quiz.dialogs.messages.front()));
    QVERIFY2(quiz.dialogs.messages.front().contains(QStringLiteral("no questions found")),
             qPrintable(quiz.dialogs.messages.front()));
    // The window speaks in its own words, not in the command line's.
    for (const char* commandLine : {"vorpella-pool", "--skip-bad", "--force"})
        QVERIFY2(!quiz.dialogs.messages.front().contains(QLatin1String(commandLine)),
                 qPrintable(quiz.dialogs.messages.front()));
    QCOMPARE(quiz.window->database(), before);
}

// What the import noted (here a figure it has no image of) is told with the report, in the
// window's words: no command-line option.
void TestQuizImport::notesAreToldInPlainWords()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    importing.chosen(QStringLiteral("extra.txt"),
                     "2024-2028 Extra Class\nEffective 7/01/2024 - 6/30/2028\n\nE6A01 (A)\n"
                     "What is component 1 in figure E6-1?\nA. a diode\nB. b\nC. c\nD. d\n~~\n");
    importing.trigger();
    QCOMPARE(quiz.dialogs.messages.size(), 1);
    const QString message = quiz.dialogs.messages.front();
    QVERIFY2(message.endsWith(QStringLiteral("\n\nnote: no image for figure E6-1 (E6A01)")),
             qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("--")), qPrintable(message));
    QCOMPARE(quiz.window->database()->pool().rowCount(), 6);
}

void TestQuizImport::laterPoolInUseAsksFirst()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    const QByteArray older =
        poolText("2019-2023 General Class", "7/01/2019 - 6/30/2023", {"G1A01"});
    importing.chosen(QStringLiteral("old.txt"), older);
    importing.trigger();
    QCOMPARE(quiz.dialogs.questions.size(), 1);
    QVERIFY2(quiz.dialogs.questions.front().contains(
                 QStringLiteral("the General pool in use, 2023-2027, is later")),
             qPrintable(quiz.dialogs.questions.front()));
    QVERIFY2(!quiz.dialogs.questions.front().contains(QStringLiteral("--force")),
             qPrintable(quiz.dialogs.questions.front()));
    QCOMPARE(quiz.window->database()->poolOf(u'G')->validFrom, QDate(2023, 7, 1));

    importing.chosen(QStringLiteral("old.txt"), older);
    quiz.dialogs.replies.push_back(true);
    importing.trigger();
    QCOMPARE(quiz.dialogs.questions.size(), 2);
    QCOMPARE(quiz.window->database()->poolOf(u'G')->validFrom, QDate(2019, 7, 1));
}

// A data folder that cannot be made (here a file stands in its place; the superuser that
// runs CI would write into a read-only folder) is told, and nothing changes.
void TestQuizImport::unwritableDataFolderIsTold()
{
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    writeFile(importing.dataFolder, "not a folder");
    const auto before = quiz.window->database();
    importing.chosen(QStringLiteral("extra.txt"),
                     poolText("2024-2028 Extra Class", "7/01/2024 - 6/30/2028", {"E1A01"}));
    importing.trigger();
    QCOMPARE(quiz.dialogs.messages.size(), 1);
    QVERIFY2(quiz.dialogs.messages.front().contains(QStringLiteral("cannot be written")),
             qPrintable(quiz.dialogs.messages.front()));
    QVERIFY(quiz.dialogs.messages.front().contains(QDir::toNativeSeparators(importing.dataFolder)));
    QCOMPARE(quiz.window->database(), before);
}

// A wrong answer to G1A01 of 2023-2027 makes G1A01 of 2027-2031 weak; the store is unchanged.
void TestQuizImport::progressCountsTheOldEdition()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const progress::PoolKey old{u'G', QStringLiteral("2023-2027 General Class Question Pool"),
                                QDate(2023, 7, 1), QDate(2027, 6, 30)};
    {
        auto opened = progress::Store::open(data.path());
        QVERIFY(std::holds_alternative<progress::Store::Opened>(opened));
        auto& store = std::get<progress::Store::Opened>(opened).store;
        QVERIFY(!store->addAnswers(
            {{old, QStringLiteral("G1A01"), false, QDateTime::fromSecsSinceEpoch(100, Qt::UTC),
              progress::AnswerSource::Quiz}}));
    }
    progress::Recorder recorder(data.path());
    Importing importing;
    importing.start();
    Quiz& quiz = importing.quiz;
    quiz.session.setRecorder(&recorder);
    importing.chosen(QStringLiteral("general.txt"),
                     poolText("2027-2031 General Class", "7/01/2027 - 6/30/2031",
                              {"G1A01", "G3A05", "G4A01", "G5A01"}));
    importing.trigger();
    quiz.control<QAction>("mnuExamProgress")->trigger();
    auto* window = quiz.window->findChild<frmProgress*>(QStringLiteral("frmProgress"));
    QVERIFY(window);
    auto* carried = window->findChild<QLabel*>(QStringLiteral("progressCarryOver"));
    QVERIFY(carried);
    QVERIFY(carried->isVisible());
    QCOMPARE(carried->text(),
             QStringLiteral("1 of 4 General questions carried over from the 2023\u20132027 pool"));
    auto* weak = window->findChild<QTableWidget*>(QStringLiteral("progressWeak"));
    QVERIFY(weak);
    QCOMPARE(weak->rowCount(), 1);
    QCOMPARE(weak->item(0, 0)->text(), QStringLiteral("G1A01"));
    // The store keeps the old answer where it was, and nothing under the new edition.
    progress::History stored;
    recorder.withStore([&](progress::Store& store) {
        stored = std::get<progress::History>(store.history());
        return std::optional<progress::Fault>();
    });
    QCOMPARE(stored.answers.size(), std::size_t(1));
    QCOMPARE(stored.pools.at(std::size_t(stored.answers.front().pool)), old);
}

QTEST_MAIN(TestQuizImport)
#include "tst_quizimport.moc"
