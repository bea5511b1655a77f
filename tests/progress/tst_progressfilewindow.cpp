// SPDX-License-Identifier: GPL-3.0-or-later
// The Progress window's export and import of progress, with file choosers the test answers.
#include "progress/faultteller.h"
#include "progress/progresswindow.h"
#include "progress/recorder.h"
#include "progress/transfer.h"
#include "progresstest.h"
#include "quiz/quiztest.h"

#include <QPushButton>
#include <QTableWidget>

using namespace progresstest;
using progress::Fault;

namespace {

// The Progress window over a store holding 3 answers and an exam of 2 questions.
struct Fixture {
    // Folder of the progress store that the Recorder uses.
    QTemporaryDir data;
    // Folder for the pool database and for the files the tests export, import or copy.
    QTemporaryDir files;
    // Fake dialogs: `files` holds what each chooser returns in turn, and `fileCaptions` and
    // `messages` record what was shown.
    quiztest::FakeDialogs dialogs;
    std::unique_ptr<progress::Recorder> recorder;
    std::unique_ptr<progress::FaultTeller> faults;
    std::unique_ptr<frmProgress> window;

    void start()
    {
        QVERIFY(data.isValid() && files.isValid());
        {
            // The inner block closes this store before the Recorder opens the same folder.
            std::unique_ptr<progress::Store> store = openStore(data.path());
            QVERIFY(store);
            // addAnswers and addExam give back nothing on success, hence the negation.
            QVERIFY(!store->addAnswers({
                answer(technician2026(), QStringLiteral("T1A01"), false, 200),
                answer(technician2026(), QStringLiteral("T1A01"), true, 300),
                answer(technician2026(), QStringLiteral("T1A02"), false, 400),
            }));
            // One finished exam of two questions. The window counts both as answers, so the
            // history starts at 3 + 2 = 5.
            QVERIFY(
                !store->addExam({technician2026(),
                                 testTime(600),
                                 {{QStringLiteral("T1A03"), 1, 1}, {QStringLiteral("T2B01"), 2, 3}},
                                 2}));
        }
        const QString database = files.filePath(QStringLiteral("Vask2.mdb"));
        fixtures::writeSqlitePool(database,
                                  {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                   fixtures::poolRow(QStringLiteral("T1A02"), 2),
                                   fixtures::poolRow(QStringLiteral("T1A03"), 3),
                                   fixtures::poolRow(QStringLiteral("T2B01"), 3)},
                                  {}, quiztest::noFigures());
        // The Pools table names the T pool and its dates.
        fixtures::execSql(database,
                          QStringLiteral("CREATE TABLE Pools (element, title, validFrom, validTo);"
                                         "INSERT INTO Pools VALUES ('T', '2026-2030 Technician "
                                         "Class Question Pool', '2026-07-01', '2030-06-30');"));
        recorder = std::make_unique<progress::Recorder>(data.path());
        faults = std::make_unique<progress::FaultTeller>(dialogs, nullptr);
        // The recorder is started before the window is built over it.
        recorder->start();
        window = std::make_unique<frmProgress>(dialogs, *recorder, *faults,
                                               fixtures::openDatabase(database));
        window->show();
    }

    void click(const char* button) const
    {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }

    // Counts the window's history, which includes each finished exam's questions as answers.
    std::size_t answersShown() const { return window->history().answers.size(); }
};

// Another computer's progress file: `answers` answers of its own and an exam of one question.
QString otherComputersFile(const QString& folder, int answers)
{
    // A separate store in its own subfolder, whose records arrive here only through the exported
    // file.
    std::unique_ptr<progress::Store> store =
        openStore(QDir(folder).filePath(QStringLiteral("other")));
    if (!store)
        return {};
    std::vector<progress::AnswerRecord> records;
    // Answers alternate right and wrong, at times 1000, 1001, and so on.
    for (int i = 0; i < answers; ++i)
        records.push_back(answer(technician2026(), QStringLiteral("T1A03"), i % 2 == 0, 1000 + i));
    // Any failure gives an empty path, which callers check before use.
    if (store->addAnswers(records) ||
        store->addExam({technician2026(), testTime(2000), {{QStringLiteral("T1A02"), 2, 2}}, 1}))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("other.jsonl"));
    // exportProgress returns the summary lines on success; anything else counts as failure here.
    if (!std::holds_alternative<QStringList>(progress::exportProgress(*store, path)))
        return {};
    return path;
}

} // namespace

class ProgressFileWindowTest : public QObject {
    Q_OBJECT
private slots:
    void exportWritesEverything();
    void importAddsWhatIsNew();
    void cancelledChooserDoesNothing_data();
    void cancelledChooserDoesNothing();
    void refusedFileIsExplained();
    void syncFolderIsChosenAndUsed();
};

void ProgressFileWindowTest::exportWritesEverything()
{
    Fixture f;
    f.start();
    const QString path = f.files.filePath(QStringLiteral("backup.jsonl"));
    // The chooser will return this one path.
    f.dialogs.files = {path};
    f.click("progressExport");
    QCOMPARE(f.dialogs.fileCaptions, QStringList{QStringLiteral("Export Progress")});
    // The summary counts only the 3 answers; the exam's questions are not counted as answers here.
    QCOMPARE(f.dialogs.messages,
             QStringList{QStringLiteral("Your progress was written to \"%1\":\n3 answers "
                                        "written\n1 finished exam written")
                             .arg(path)});
    // The file brings all of it into an empty store.
    QTemporaryDir empty;
    std::unique_ptr<progress::Store> store = openStore(empty.path());
    QVERIFY(store);
    // Every record is new to an empty store.
    QCOMPARE(std::get<QStringList>(progress::importProgress(*store, path, {nowLimits()})),
             (QStringList{QStringLiteral("3 answers read, 3 new"),
                          QStringLiteral("1 finished exam read, 1 new")}));
    // The fresh store's history, with the exam's questions, matches the window's 5, so the exam
    // travels whole.
    QCOMPARE(std::get<progress::History>(store->history()).answers.size(), f.answersShown());
}

void ProgressFileWindowTest::importAddsWhatIsNew()
{
    Fixture f;
    f.start();
    // 4 answers plus an exam of one question.
    const QString path = otherComputersFile(f.files.path(), 4);
    QVERIFY(!path.isEmpty());
    QCOMPARE(f.answersShown(), std::size_t(5));
    const int examsBefore =
        f.window->findChild<QTableWidget*>(QStringLiteral("progressExams"))->rowCount();

    // One path for each of the two imports below.
    f.dialogs.files = {path, path};
    f.click("progressImport");
    QCOMPARE(f.dialogs.fileCaptions, QStringList{QStringLiteral("Import Progress")});
    QCOMPARE(f.dialogs.messages.value(0),
             QStringLiteral("From \"%1\":\n4 answers read, 4 new\n1 finished exam read, 1 new")
                 .arg(path));
    // The window shows the merged history at once: 4 answers and the exam's one more.
    QCOMPARE(f.answersShown(), std::size_t(10));
    QCOMPARE(f.window->findChild<QTableWidget*>(QStringLiteral("progressExams"))->rowCount(),
             examsBefore + 1);

    // A second import of the same file finds nothing new and leaves the count at 10.
    f.click("progressImport");
    QCOMPARE(f.dialogs.messages.value(1),
             QStringLiteral("From \"%1\":\n4 answers read, 0 new\n1 finished exam read, 0 new")
                 .arg(path));
    QCOMPARE(f.answersShown(), std::size_t(10));
}

void ProgressFileWindowTest::cancelledChooserDoesNothing_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addRow("export") << QByteArray("progressExport");
    QTest::addRow("import") << QByteArray("progressImport");
}

void ProgressFileWindowTest::cancelledChooserDoesNothing()
{
    QFETCH(QByteArray, button);
    Fixture f;
    // dialogs.files stays empty, so the chooser returns nothing, as if cancelled.
    f.start();
    f.click(button.constData());
    // The chooser is shown once, and nothing further happens.
    QCOMPARE(f.dialogs.fileCaptions.size(), 1);
    QVERIFY(f.dialogs.messages.isEmpty());
    // Only the pool file is in the folder, so no export file was written.
    QCOMPARE(QDir(f.files.path()).entryList(QDir::Files), QStringList{QStringLiteral("Vask2.mdb")});
    QCOMPARE(f.answersShown(), std::size_t(5));
}

void ProgressFileWindowTest::refusedFileIsExplained()
{
    Fixture f;
    f.start();
    const QString path = f.files.filePath(QStringLiteral("later.jsonl"));
    {
        QFile later(path);
        QVERIFY(later.open(QIODevice::WriteOnly));
        // A one-line file whose header gives format 3, above the format 1 this build reads.
        later.write("{\"format\":\"vorpella-progress\",\"version\":3,\"computer\":\"x\"}\n");
    }
    f.dialogs.files = {path};
    f.click("progressImport");
    QCOMPARE(f.dialogs.messages,
             QStringList{QStringLiteral("Nothing was imported. \"%1\" cannot be imported: it was "
                                        "written by a newer version of Vorpella (its format is 3; "
                                        "this version reads formats up to 1).")
                             .arg(path)});
    // The refused file leaves the store unchanged.
    QCOMPARE(f.answersShown(), std::size_t(5));
}

void ProgressFileWindowTest::syncFolderIsChosenAndUsed()
{
    Fixture f;
    f.start();
    QTemporaryDir folder;
    // Another computer shares through the folder already.
    const QString other = otherComputersFile(f.files.path(), 2);
    // The other computer's file is placed in the folder under the
    // vorpella-progress-<computer>.jsonl name.
    QVERIFY(QFile::copy(other, folder.filePath(QStringLiteral("vorpella-progress-other.jsonl"))));

    f.dialogs.files = {folder.path()};
    f.click("progressSyncFolder");
    QCOMPARE(f.dialogs.fileCaptions, QStringList{QStringLiteral("Sync Folder")});
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages.at(0).startsWith(
                 QStringLiteral("Your progress is shared through \"%1\"").arg(folder.path())),
             qPrintable(f.dialogs.messages.at(0)));
    // Waits for the recorder's work before its state and files are read.
    f.recorder->flush();
    QCOMPARE(f.recorder->syncFolder(), folder.path());
    // This computer's file holds its answers and exam; the other's answers are in the store.
    QString computer;
    f.recorder->withStore([&](progress::Store& store) {
        // The store's computer name builds this computer's file name in the folder.
        computer = std::get<QString>(store.computer());
        return std::optional<Fault>();
    });
    const QString own = folder.filePath(QStringLiteral("vorpella-progress-%1.jsonl").arg(computer));
    const std::variant<progress::ProgressFile, QString> read =
        progress::readProgressFile(own, nowLimits());
    QVERIFY(std::holds_alternative<progress::ProgressFile>(read));
    // This computer's file holds only its own 3 answers and 1 exam, not what it read from the
    // other file.
    QCOMPARE(std::get<progress::ProgressFile>(read).lines.records.answers.size(), std::size_t(3));
    QCOMPARE(std::get<progress::ProgressFile>(read).lines.records.exams.size(), std::size_t(1));
    f.window->reload();
    // The 5 own answers, the other's 2 answers and its exam's one question.
    QCOMPARE(f.answersShown(), std::size_t(5 + 2 + 1));

    // Choosing the same folder again changes nothing and says nothing.
    f.dialogs.files = {folder.path()};
    f.click("progressSyncFolder");
    // Still the one message from the first choice.
    QCOMPARE(f.dialogs.messages.size(), 1);
}

QTEST_MAIN(ProgressFileWindowTest)
#include "tst_progressfilewindow.moc"
