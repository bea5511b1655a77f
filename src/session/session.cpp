// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include "exam/examreview.h"
#include "exam/examwindow.h"
#include "pool/database.h"
#include "pool/datafolder.h"
#include "pool/question.h"
#include "poolimporter.h"
#include "progress/carryover.h"
#include "progress/faultteller.h"
#include "progress/learnerfits.h"
#include "progress/passchance.h"
#include "progress/progresswindow.h"
#include "progress/recorder.h"
#include "progress/setaside.h"
#include "study/classquestions.h"
#include "study/studywindow.h"
#include "text/text.h"
#include "window/dialogs.h"
#include "window/events.h"
#include "window/labels.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QWidget>

namespace session {

namespace {

// The elements of the Exam menu's practice exams, in their order.
constexpr std::array<QChar, 3> kExamElements = {u'T', u'G', u'E'};

template <typename Object> Object* named(Object* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

void bringForward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

progress::ExamRecord progressRecordOf(const exam::ExamRecord& finished)
{
    progress::ExamRecord record{
        {finished.element, finished.poolTitle, finished.poolValidFrom, finished.poolValidTo},
        finished.finishedAt,
        {},
        finished.score.passMark};
    for (qsizetype i = 0; i < finished.numbers.size(); ++i) {
        const auto at = std::size_t(i);
        record.questions.push_back({finished.numbers.at(i),
                                    at < finished.given.size() ? finished.given[at] : 0,
                                    at < finished.correct.size() ? finished.correct[at] : 0});
    }
    return record;
}

Session::Session(window::Dialogs& dialogs, window::RandomSource& random, Clock clock,
                 QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_random(random)
    , m_clock(std::move(clock))
    , m_fits(new progress::LearnerFits(this))
{
}

Session::~Session() = default;

void Session::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

void Session::setRecorder(progress::Recorder* recorder)
{
    m_recorder = recorder;
    m_fits->setRecorder(recorder);
    if (m_progressAction)
        m_progressAction->setEnabled(recorder != nullptr);
    if (!recorder)
        return;
    if (!m_faults) {
        m_faults = new progress::FaultTeller(m_dialogs, m_mainWindow);
        if (!m_mainWindow)
            m_faults->setParent(this);
    }
    connect(recorder, &progress::Recorder::faultFound, m_faults, &progress::FaultTeller::tell,
            Qt::UniqueConnection);
    connect(recorder, &progress::Recorder::writingResumed, m_faults,
            &progress::FaultTeller::writingResumed, Qt::UniqueConnection);
    // The recorder says it once until the folder works again.
    connect(recorder, &progress::Recorder::syncTrouble, this, &Session::tellSyncTrouble,
            Qt::UniqueConnection);
    connect(recorder, &progress::Recorder::setAsideFound, this, &Session::offerSetAside,
            Qt::UniqueConnection);
    if (m_started)
        startRecorder();
}

void Session::tellSyncTrouble(const QString& message)
{
    m_dialogs.message(m_mainWindow, message);
}

void Session::offerSetAside(const QString& path, const QDateTime& movedAt, qint64 answers,
                            qint64 exams)
{
    if (!m_recorder)
        return;
    QStringList held;
    if (answers > 0)
        held << text::counted(answers, u"answer", u"answers");
    if (exams > 0)
        held << text::counted(exams, u"finished exam", u"finished exams");
    const bool wanted = m_dialogs.ask(
        m_mainWindow,
        QStringLiteral("A progress file that was moved aside on %1, \"%2\", holds %3 that your "
                       "progress does not have. Bring them back into your progress?")
            .arg(QLocale().toString(movedAt, QLocale::LongFormat), QDir::toNativeSeparators(path),
                 held.join(QStringLiteral(" and "))));
    std::variant<progress::Store::MergeCounts, QString> outcome = QString();
    const std::optional<progress::Fault> fault =
        m_recorder->withStore([&](progress::Store& store) -> std::optional<progress::Fault> {
            if (wanted)
                outcome = progress::bringBack(store, path);
            else
                return progress::markOffered(store, path);
            return std::nullopt;
        });
    if (fault)
        return m_faults->tell(*fault);
    if (!wanted)
        return;
    if (const auto* failure = std::get_if<QString>(&outcome)) {
        m_dialogs.message(m_mainWindow,
                          QStringLiteral("The records of \"%1\" could not be brought back: %2")
                              .arg(QDir::toNativeSeparators(path), *failure));
        return;
    }
    const auto& added = std::get<progress::Store::MergeCounts>(outcome);
    if (m_progress)
        m_progress->reload();
    m_dialogs.message(m_mainWindow,
                      QStringLiteral("Brought back into your progress: %1 and %2.")
                          .arg(text::counted(added.answersNew, u"answer", u"answers"),
                               text::counted(added.examsNew, u"finished exam", u"finished exams")));
}

void Session::started()
{
    if (m_started)
        return;
    m_started = true;
    if (m_recorder)
        startRecorder();
}

void Session::startRecorder()
{
    // After the window's first question is on the screen: the store's thread does not
    // compete with the first painting, and a fault found on opening the file is told over
    // the window, as the database's messages are.
    window::afterFirstPicture(m_mainWindow, this, [this] {
        if (m_recorder)
            m_recorder->start();
        if (m_todayAtStart)
            QMetaObject::invokeMethod(this, &Session::openToday, Qt::QueuedConnection);
    });
}

void Session::openToday()
{
    if (!m_database || study::classesOf(*m_database).empty())
        return;
    frmStudy::TodayOffer offer;
    for (QChar element : kExamElements) {
        if (const std::optional<exam::KeptExam> kept = keptExam(element)) {
            offer = {element, exam::keptExamDescription(*kept, m_clock())};
            break;
        }
    }
    study::Records records = this->records();
    if (!records.todayAtStart()) {
        // Without the Today view a kept exam is still offered, once.
        if (!offer.keptExamClass.isNull() &&
            m_dialogs.ask(m_mainWindow, QStringLiteral("Go on with %1?").arg(offer.keptExam)))
            openExam(offer.keptExamClass);
        return;
    }
    frmStudy* study = openStudy();
    if (study)
        study->showToday(offer);
}

void Session::setDatabase(std::shared_ptr<const pool::Database> database)
{
    m_database = std::move(database);
    enableExamMenu();
}

QMenu* Session::examMenu(QWidget* parent)
{
    if (m_examMenu)
        return m_examMenu;
    m_examMenu = named(new QMenu(QStringLiteral("&Exam"), parent), "mnuExam");
    m_studyAction =
        named(m_examMenu->addAction(QStringLiteral("&Study Session\u2026")), "mnuExamStudy");
    // The menu item studies now: from the Today view too.
    connect(m_studyAction, &QAction::triggered, this, [this] {
        if (frmStudy* study = openStudy(); study && study->isOnToday())
            study->startFromToday();
    });
    m_examMenu->addSeparator();
    const std::array<std::pair<const char*, const char*>, 3> items = {{
        {"&Technician Practice Exam", "mnuExamTechnician"},
        {"&General Practice Exam", "mnuExamGeneral"},
        {"E&xtra Practice Exam", "mnuExamExtra"},
    }};
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action =
            named(m_examMenu->addAction(QString::fromUtf8(items[i].first)), items[i].second);
        connect(action, &QAction::triggered, this,
                [this, element = kExamElements[i]] { openExam(element); });
        m_examActions[i] = action;
    }
    m_examMenu->addSeparator();
    m_progressAction =
        named(m_examMenu->addAction(QStringLiteral("&Progress\u2026")), "mnuExamProgress");
    // Enabled once answers are recorded.
    m_progressAction->setEnabled(m_recorder != nullptr);
    connect(m_progressAction, &QAction::triggered, this, &Session::openProgress);
    m_examMenu->addSeparator();
    m_importAction =
        named(m_examMenu->addAction(QStringLiteral("&Import Pool\u2026")), "mnuExamImportPool");
    connect(m_importAction, &QAction::triggered, this, &Session::importPool);
    enableExamMenu();
    return m_examMenu;
}

void Session::enableExamMenu()
{
    if (!m_examMenu)
        return;
    // Until the question database is read, no class is known to be there.
    m_studyAction->setEnabled(m_database && !study::classesOf(*m_database).empty());
    for (std::size_t i = 0; i < kExamElements.size(); ++i)
        m_examActions[i]->setEnabled(m_database && m_database->holdsClass(kExamElements[i]));
}

study::Records Session::records()
{
    return study::Records(m_recorder, m_memory);
}

void Session::recordAnswer(const progress::AnswerRecord& answer)
{
    // Queued for the recording thread: no window waits for the disk.
    records().record(answer);
    emit answerRecorded(answer);
}

void Session::quizAnswered(const QString& number, bool correct)
{
    const QString trimmed = text::trimSpaces(number);
    if (trimmed.isEmpty())
        return;
    recordAnswer({progress::poolKeyFor(m_database.get(), trimmed), trimmed, correct,
                  m_clock().toUTC(), progress::AnswerSource::Quiz});
}

std::optional<exam::KeptExam> Session::keptExam(QChar element)
{
    if (!m_recorder)
        return std::nullopt;
    QString text;
    m_recorder->withStore([&](progress::Store& store) -> std::optional<progress::Fault> {
        const auto read = store.setting(exam::keptExamSetting(element));
        if (const auto* value = std::get_if<QString>(&read))
            text = *value;
        return std::nullopt;
    });
    const std::optional<exam::KeptExam> kept = exam::keptExamFrom(text);
    // One that this database cannot ask any more is no exam to go on with.
    if (!kept || kept->element != element || !m_database || !m_database->holdsClass(element) ||
        !exam::questionsOf(*kept, m_database->pool()))
        return std::nullopt;
    return kept;
}

void Session::forgetKeptExam(QChar element)
{
    if (m_recorder)
        m_recorder->keepSetting(exam::keptExamSetting(element), QString());
}

void Session::recordExam(const exam::ExamRecord& finished)
{
    // Finished: it is no exam under way any more.
    forgetKeptExam(finished.element);
    const progress::ExamRecord record = progressRecordOf(finished);
    // The store keeps the exam with its answers; this run keeps the answers for study.
    if (m_recorder)
        m_recorder->record(record);
    for (const progress::ExamQuestion& question : record.questions) {
        const progress::AnswerRecord answer{record.pool, question.question, question.correct(),
                                            record.finishedAt, progress::AnswerSource::Exam};
        m_memory.answers.push_back(answer);
        emit answerRecorded(answer);
    }
    emit examFinished(finished);
}

frmExam* Session::openExam(QChar element)
{
    if (!m_database || !m_database->holdsClass(element))
        return nullptr;
    if (m_exam && !m_exam->currentExam().isFinished()) {
        // One exam at a time: the running one comes forward.
        m_exam->raise();
        m_exam->activateWindow();
        return m_exam;
    }
    // A finished exam's window gives way to the new one; a kept exam of the class is taken up
    // where the learner left it.
    delete m_exam.data();
    const std::optional<exam::KeptExam> kept = keptExam(element);
    std::optional<std::vector<exam::Question>> keptQuestions;
    if (kept)
        keptQuestions = exam::questionsOf(*kept, m_database->pool());
    m_exam = keptQuestions
                 ? new frmExam(m_dialogs, m_random, m_database, *kept, std::move(*keptQuestions),
                               m_drawHistory, m_clock, m_mainWindow)
                 : new frmExam(m_dialogs, m_random, m_database, element, m_drawHistory, m_clock,
                               m_mainWindow);
    connect(m_exam, &frmExam::examKept, this, [this](const exam::KeptExam& exam) {
        if (m_recorder)
            m_recorder->keepSetting(exam::keptExamSetting(exam.element), exam::keptExamText(exam));
    });
    connect(m_exam, &frmExam::examDiscarded, this, [this, element] { forgetKeptExam(element); });
    connect(m_exam, &frmExam::missedListRequested, this, &Session::missedListRequested);
    connect(m_exam, &frmExam::examFinished, this, &Session::recordExam);
    connect(m_exam, &frmExam::studyRequested, this, &Session::studyQuestions);
    m_exam->setEstimateBefore([this, element] { return passChanceBefore(element); });
    m_exam->show();
    m_exam->activateWindow();
    return m_exam;
}

QString Session::passChanceBefore(QChar element)
{
    const progress::PoolKey pool = progress::poolKeyFor(m_database.get(), QString(element));
    // Counted as the Progress and study windows count them: with an earlier edition's.
    const std::vector<progress::Store::PoolAnswer> answers =
        progress::carriedAnswersOf(pool, *m_database, [this](const progress::PoolKey& key) {
            return records().answersOf(key);
        });
    const memory::Fit fit = m_fits->fitOf(element);
    const memory::Learner learner = progress::learnerOf(
        pool::questionsOf(*m_database, element).numbers, answers, fit.parameters);
    const QDateTime now = m_clock();
    progress::EstimateRequest request;
    request.nowMs = now.toMSecsSinceEpoch();
    request.utcOffsetSeconds = now.offsetFromUtc();
    request.scaleError = fit.scaleError;
    request.guessError = fit.guessError;
    const std::optional<progress::PassEstimate> estimate = progress::estimatePass(learner, request);
    return estimate ? progress::passChanceText(*estimate,
                                               QStringLiteral("Your pass chance before this exam"))
                    : QStringLiteral("Before this exam there were no answers yet to estimate a "
                                     "pass chance from.");
}

frmStudy* Session::openStudy()
{
    if (!m_database || study::classesOf(*m_database).empty())
        return nullptr;
    if (!m_study) {
        m_study = new frmStudy(m_random, m_database, records(), m_clock, m_mainWindow);
        m_study->setLearnerFits(m_fits);
        connect(m_study, &frmStudy::examRequested, this, &Session::openExam);
        connect(m_study, &frmStudy::keptExamDiscarded, this, &Session::forgetKeptExam);
        connect(this, &Session::answerRecorded, m_study, &frmStudy::takeAnswer);
    }
    bringForward(m_study);
    return m_study;
}

frmProgress* Session::openProgress()
{
    if (!m_recorder)
        return nullptr;
    if (!m_progress) {
        m_progress = new frmProgress(m_dialogs, *m_recorder, *m_faults, m_database, m_mainWindow);
        m_progress->setLearnerFits(m_fits);
        connect(m_progress, &frmProgress::missedListRequested, this, &Session::missedListRequested);
        connect(m_progress, &frmProgress::studyRequested, this, &Session::studyQuestions);
        connect(m_progress, &frmProgress::examReviewRequested, this, &Session::openExamReview);
        // What another computer shared shows while the window is open.
        connect(m_recorder, &progress::Recorder::syncRecordsAdded, m_progress,
                &frmProgress::reload);
    }
    bringForward(m_progress);
    return m_progress;
}

frmStudy* Session::studyQuestions(const QStringList& numbers, const QString& title)
{
    frmStudy* study = openStudy();
    if (!study)
        return nullptr;
    study->studyQuestions(numbers, title);
    bringForward(study);
    return study;
}

namespace {
// A few lines of what went wrong are enough to tell; the rest is the same kind.
QString firstProblems(const QString& problems)
{
    return text::firstLines(problems.split(u'\n', Qt::SkipEmptyParts), 8).join(u'\n');
}
} // namespace

bool Session::importPool()
{
    const QString source =
        m_dialogs.openFileName(m_mainWindow, QStringLiteral("Import Pool"),
                               QStringLiteral("Question pools (*.pdf *.txt);;All files (*)"));
    if (source.isEmpty())
        return false;
    const QString folder = m_dataFolder.isEmpty() ? pool::userDataFolder() : m_dataFolder;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        m_dialogs.message(m_mainWindow,
                          QStringLiteral("The pool cannot be imported: the data folder %1 cannot "
                                         "be written. The question database in use is "
                                         "unchanged.")
                              .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    poolimport::ImportRequest request;
    request.output = QDir(folder).filePath(pool::kDatabaseFileName);
    request.sources = {source};
    request.inUse = m_database
                        ? QFileInfo(m_database->path()).absoluteFilePath()
                        : poolimport::databaseInUse(
                              request.output,
                              pool::databaseSearchFolders(QCoreApplication::applicationDirPath()));
    // Without a database in use the pool is written alone.

    QProgressDialog progress(QString(), QStringLiteral("Cancel"), 0, 0, m_mainWindow);
    progress.setObjectName(QStringLiteral("importProgress"));
    // The file's name is the user's, shown as it is written, never as markup.
    progress.setLabel(
        window::plainLabel(&progress, "importProgressText",
                           QStringLiteral("Importing %1\u2026").arg(QFileInfo(source).fileName())));
    progress.setWindowTitle(QString::fromLatin1(window::kApplicationTitle));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    request.stage = [&progress](const QString& stage) {
        progress.setLabelText(stage + QStringLiteral("\u2026"));
        QCoreApplication::processEvents();
    };
    request.cancelled = [&progress] {
        QCoreApplication::processEvents();
        return progress.wasCanceled();
    };
    poolimport::ImportOutcome outcome = poolimport::importPool(request);
    if (!outcome.written && outcome.laterInUse) {
        progress.hide();
        if (!m_dialogs.ask(m_mainWindow, outcome.problemsInWords() +
                                             QStringLiteral("\n\nReplace it all the same?")))
            return false;
        progress.show();
        request.force = true;
        outcome = poolimport::importPool(request);
    }
    progress.close();
    if (!outcome.written) {
        m_dialogs.message(
            m_mainWindow,
            QStringLiteral("The pool in %1 was not imported; the question "
                           "database in use is unchanged.\n\n%2")
                .arg(QFileInfo(source).fileName(), firstProblems(outcome.problemsInWords())));
        return false;
    }
    auto opened = pool::Database::open(request.output);
    if (auto* error = std::get_if<pool::StoreError>(&opened)) {
        m_dialogs.message(m_mainWindow, error->message());
        return false;
    }
    // Figures are read from the working folder, beside the database.
    if (!QDir::setCurrent(folder))
        m_dialogs.message(m_mainWindow,
                          QStringLiteral("The pool was imported, but its figures cannot be read "
                                         "from \"%1\" until Vorpella starts again.")
                              .arg(folder));
    const bool studyOpen = m_study && m_study->isVisible();
    const bool progressOpen = m_progress && m_progress->isVisible();
    // They read the old database; they open again on the new one.
    delete m_study.data();
    delete m_progress.data();
    setDatabase(std::get<std::shared_ptr<const pool::Database>>(std::move(opened)));
    emit databaseReplaced(m_database);
    if (studyOpen)
        openStudy();
    if (progressOpen)
        openProgress();
    QStringList report;
    for (const poolimport::ImportedPool& imported : outcome.pools)
        report << poolimport::describeImport(imported).join(u'\n');
    if (const QString kept = poolimport::describeKept(outcome); !kept.isEmpty())
        report << kept;
    // What was left out or is missing (a figure whose image could not be read) is told too.
    if (const QString notes = outcome.problemsInWords(); !notes.isEmpty())
        report << firstProblems(notes);
    m_dialogs.message(m_mainWindow, report.join(QStringLiteral("\n\n")));
    return true;
}

bool Session::mayEnd()
{
    if (!m_exam || !m_exam->isUnfinished())
        return true;
    if (!m_dialogs.ask(m_mainWindow,
                       QStringLiteral("A practice exam is not finished. It is kept with the "
                                      "answers given so far, and you can go on with it when "
                                      "Vorpella starts again. End now?")))
        return false;
    // Kept as it stands: its window does not ask again as the program ends.
    delete m_exam.data();
    return true;
}

frmExam* Session::examWindow() const
{
    return m_exam.data();
}

frmStudy* Session::studyWindow() const
{
    return m_study.data();
}

frmProgress* Session::progressWindow() const
{
    return m_progress.data();
}

void Session::openExamReview(std::size_t examIndex)
{
    if (!m_progress)
        return;
    const progress::History& history = m_progress->history();
    if (examIndex >= history.exams.size())
        return;
    auto* review = new frmExamReview(exam::examForReview(history, examIndex, m_database.get()),
                                     history.exams[examIndex].finishedAtMs, m_progress);
    bringForward(review);
}

} // namespace session
