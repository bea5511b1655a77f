// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exam/exammodel.h"
#include "progress/records.h"
#include "study/records.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class frmExam;
class frmProgress;
class frmStudy;

namespace pool {
class Database;
}

namespace progress {
class FaultTeller;
class LearnerFits;
class Recorder;
} // namespace progress

namespace window {
class Dialogs;
class RandomSource;
} // namespace window

namespace session {

// What a progress file keeps of a finished practice exam.
progress::ExamRecord progressRecordOf(const exam::ExamRecord& finished);

// The learner's session: owns the progress recorder's fault reporting, the answers of this
// run and the windows beside the quiz window (practice exam, study, progress). Every answer,
// from any window, comes in by recordAnswer() and goes out to the store and to the windows
// that follow answers; the windows talk to the session and to each other by signals.
class Session : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    Session(window::Dialogs& dialogs, window::RandomSource& random,
            Clock clock = QDateTime::currentDateTime, QObject* parent = nullptr);
    ~Session() override;

    // The window the others belong to and stand over: the quiz window.
    void setMainWindow(QWidget* window);
    // Answers are recorded there from now on; trouble with the progress file is told once
    // per kind. The file is opened once the main window has shown its first question
    // (started()), so that it never holds up the first painting. Without a recorder nothing
    // is recorded and "Progress…" stays disabled.
    void setRecorder(progress::Recorder* recorder);
    progress::Recorder* recorder() const { return m_recorder; }
    // The main window has shown its first question, or its start-up message.
    void started();
    // At start, the study window opens on its Today view (unless the learner turned that
    // off), over the main window; off unless set (the program sets it).
    void setTodayAtStart(bool open) { m_todayAtStart = open; }
    // The Today view, in front: what is due, the pass chance, a practice exam kept.
    void openToday();
    // The question database as read at start-up; the Exam menu offers what it holds.
    void setDatabase(std::shared_ptr<const pool::Database> database);
    const std::shared_ptr<const pool::Database>& database() const { return m_database; }

    // Where "Import Pool…" writes the question database: the user's data folder unless a test
    // says otherwise.
    void setDataFolder(const QString& folder) { m_dataFolder = folder; }

    // The Exam menu: study session, practice exams, progress, pool import. Made once.
    QMenu* examMenu(QWidget* parent);

    // Every answer of every window comes in here.
    void recordAnswer(const progress::AnswerRecord& answer);
    // An answer of the quiz window to the question `number`.
    void quizAnswered(const QString& number, bool correct);
    // A practice exam was finished: recorded once, its answers counted with the others.
    void recordExam(const exam::ExamRecord& finished);

    // Opens a practice exam of the element ('T', 'G' or 'E'); while one runs, brings it to
    // the front instead.
    frmExam* openExam(QChar element);
    // Opens a study session, or brings the open one to the front; null when the database
    // holds no class to study.
    frmStudy* openStudy();
    // Opens the Progress window over the recorded history, or brings the open one to the
    // front; null without a recorder.
    frmProgress* openProgress();
    // A study session over exactly these questions, its header saying what they are; the
    // study window comes to the front with the keyboard.
    frmStudy* studyQuestions(const QStringList& numbers, const QString& title);
    // Asks for a pool (the committee's PDF or its text) and imports it into the user's data
    // folder in place of its class's pool, the other classes kept; then the database is read
    // again and every window follows. True when a pool was imported.
    bool importPool();
    // Whether the program may end now: a practice exam under way is kept, and the learner is
    // asked first.
    bool mayEnd();
    // The class's practice exam under way that the store keeps, when this database can still
    // ask it.
    std::optional<exam::KeptExam> keptExam(QChar element);
    void forgetKeptExam(QChar element);
    // The windows now open, or null.
    frmExam* examWindow() const;
    frmStudy* studyWindow() const;
    frmProgress* progressWindow() const;

signals:
    // A window asked to add these numbers to the quiz window's missed list.
    void missedListRequested(const QStringList& numbers);
    // An answer has been recorded (or kept for this run).
    void answerRecorded(const progress::AnswerRecord& answer);
    // A practice exam has been finished (its window may still show the result).
    void examFinished(const exam::ExamRecord& record);
    // An imported pool took its place: this is the question database from now on.
    void databaseReplaced(std::shared_ptr<const pool::Database> database);

private:
    void enableExamMenu();
    void startRecorder();
    void tellSyncTrouble(const QString& message);
    // Offers the records of a progress file moved aside that the store lacks.
    void offerSetAside(const QString& path, const QDateTime& movedAt, qint64 answers, qint64 exams);
    void openExamReview(std::size_t examIndex);
    // What the pass chance of the class is as an exam of it begins, in words.
    QString passChanceBefore(QChar element);
    // The run's memory and the recorder, as study sessions and the answer route use them.
    study::Records records();

    window::Dialogs& m_dialogs;
    window::RandomSource& m_random;
    Clock m_clock;
    QPointer<QWidget> m_mainWindow;
    progress::Recorder* m_recorder = nullptr;
    progress::FaultTeller* m_faults = nullptr;
    // The learner's parameters, fitted on the recorder's thread, for every window.
    progress::LearnerFits* m_fits = nullptr;
    bool m_started = false;
    bool m_todayAtStart = false;
    std::shared_ptr<const pool::Database> m_database;
    study::RunMemory m_memory;
    exam::DrawHistory m_drawHistory;

    QMenu* m_examMenu = nullptr;
    QAction* m_studyAction = nullptr;
    // Technician, General, Extra.
    std::array<QAction*, 3> m_examActions{};
    QAction* m_progressAction = nullptr;
    QAction* m_importAction = nullptr;
    QString m_dataFolder;

    QPointer<frmExam> m_exam;
    QPointer<frmStudy> m_study;
    QPointer<frmProgress> m_progress;
};

} // namespace session
