// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "passchance.h"
#include "readiness.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

class QChartView;

namespace pool {
class Database;
}

namespace window {
class Dialogs;
}

namespace progress {
class FaultTeller;
class LearnerFits;
class Recorder;
} // namespace progress

// frmProgress: what the recorded history says about the learner's readiness, over the pools
// of the question database in use (or, chosen by the learner, over an older pool): exam
// scores and the share of right answers per subelement as charts, the weak questions, and
// the exam history. It reads the history once when opened; the figures come from the
// widget-free rules in readiness.h.
class frmProgress : public QWidget {
    Q_OBJECT
public:
    frmProgress(window::Dialogs& dialogs, progress::Recorder& recorder,
                progress::FaultTeller& faults, std::shared_ptr<const pool::Database> database,
                QWidget* parent = nullptr);
    // The learner's fitted parameters, which the pass chance takes; without them the usual
    // ones.
    void setLearnerFits(progress::LearnerFits* fits);
    ~frmProgress() override;

    // Reads the history again and shows it.
    void reload();
    void choosePool(int index);
    // Shows the pass chance and the subelements of the class at this index of the class
    // chooser.
    void chooseClass(int index);
    // The class whose pass chance is shown; null when no class has answers.
    QChar shownClass() const { return m_class; }
    // Sets or clears the date of the shown class's exam, kept in the progress store.
    void setExamDate(bool set, QDate date);
    // The pass chance shown; nothing without answers or for an older pool.
    const std::optional<progress::PassEstimate>& estimate() const { return m_estimate; }
    // The learner model the pass chance comes from.
    const std::optional<memory::Learner>& learner() const { return m_learner; }
    // Adds the weak questions to the quiz window's missed list.
    void studyWeakQuestions();
    // Asks for a study session over the weak questions (of the first one's class).
    void studyWeak();
    void showWeakQuestion(int row);
    // Asks for a study session over the groups the pass chance names to study next.
    void studyNextGroups();
    // Asks for the review of the exam on that row of the history (examReviewRequested).
    void reviewExam(int row);
    // The recorded history as last read.
    const progress::History& history() const { return m_history; }
    // Asks, then empties the store.
    void forgetProgress();
    // Asks for a file, writes every answer and exam to it, and says how many.
    void exportProgress();
    // Asks for a progress file, adds what the store does not hold yet, and says what it read
    // and added.
    void importProgress();
    // Asks for the folder to share progress through with the learner's other computers.
    void chooseSyncFolder();

signals:
    // The learner asked to add these numbers to the quiz window's missed list.
    void missedListRequested(const QStringList& numbers);
    // The learner asked to study these questions; `title` says what they are.
    void studyRequested(const QStringList& numbers, const QString& title);
    // The learner asked to see again the exam at this index of history().exams.
    void examReviewRequested(std::size_t examIndex);

private:
    void createControls();
    void showFigures();
    void showClassFigures();
    void showPassChance();
    // The shown class's exam date as the store keeps it, and what it leaves to do.
    void showExamDate();
    void showExamDatePlan();
    void showScoreChart(const std::vector<progress::ExamResult>& results);
    void showShareChart(const std::vector<progress::SubelementShare>& shares);
    void showWeakQuestions();
    // The question's text in the database in use; empty for a question it does not hold.
    QString questionTextOf(const QString& number) const;
    void explainWeakQuestion(int row);
    void showExamHistory(const std::vector<progress::ExamResult>& results);

    window::Dialogs& m_dialogs;
    progress::Recorder& m_recorder;
    progress::FaultTeller& m_faults;
    std::shared_ptr<const pool::Database> m_database;
    progress::History m_history;
    std::vector<progress::PoolChoice> m_choices;
    progress::PoolSet m_pools;
    std::vector<progress::WeakQuestion> m_weak;
    std::vector<progress::ExamResult> m_exams;
    std::vector<QChar> m_classes;
    QChar m_class;
    std::optional<progress::PassEstimate> m_estimate;
    // The learner model of the class shown, from its answers.
    std::optional<memory::Learner> m_learner;
    progress::LearnerFits* m_fits = nullptr;

    QComboBox* m_poolChoice = nullptr;
    QLabel* m_summary = nullptr;
    QComboBox* m_classChoice = nullptr;
    QLabel* m_passChance = nullptr;
    QLabel* m_studyNext = nullptr;
    QPushButton* m_studyNextGroups = nullptr;
    QWidget* m_examDateRow = nullptr;
    QCheckBox* m_examDateSet = nullptr;
    QDateEdit* m_examDate = nullptr;
    QLabel* m_examDatePlan = nullptr;
    QLabel* m_carryOver = nullptr;
    QTabWidget* m_tabs = nullptr;
    QChartView* m_scores = nullptr;
    QChartView* m_shares = nullptr;
    QTableWidget* m_weakTable = nullptr;
    QLabel* m_weakExplanation = nullptr;
    QPushButton* m_studyThese = nullptr;
    QPushButton* m_studyWeak = nullptr;
    QTableWidget* m_examTable = nullptr;
    QPushButton* m_forget = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_syncFolder = nullptr;
};
