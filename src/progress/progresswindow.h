// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readiness.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class frmExamReview;

class QChartView;

namespace pool {
class Database;
}

namespace window {
class Dialogs;
}

namespace progress {
class FaultTeller;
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
    // What the window asks of the quiz window.
    struct QuizLink {
        // Appends numbers to the missed list, as wrong answers do.
        std::function<void(const QStringList&)> appendMissed;
        // Shows the question, as a search does.
        std::function<void(const QString&)> showQuestion;
    };

    frmProgress(window::Dialogs& dialogs, progress::Recorder& recorder,
                progress::FaultTeller& faults, std::shared_ptr<const pool::Database> database,
                QuizLink quiz, QWidget* parent = nullptr);
    ~frmProgress() override;

    // Reads the history again and shows it.
    void reload();
    void choosePool(int index);
    void studyWeakQuestions();
    void showWeakQuestion(int row);
    // Opens the review of the exam on that row of the history, read only.
    frmExamReview* reviewExam(int row);
    // Asks, then empties the store.
    void forgetProgress();

private:
    void createControls();
    void showFigures();
    void showScoreChart(const std::vector<progress::ExamResult>& results);
    void showShareChart(const std::vector<progress::SubelementShare>& shares);
    void showWeakQuestions();
    void showExamHistory(const std::vector<progress::ExamResult>& results);

    window::Dialogs& m_dialogs;
    progress::Recorder& m_recorder;
    progress::FaultTeller& m_faults;
    std::shared_ptr<const pool::Database> m_database;
    QuizLink m_quiz;
    progress::History m_history;
    std::vector<progress::PoolChoice> m_choices;
    progress::PoolSet m_pools;
    std::vector<progress::WeakQuestion> m_weak;
    std::vector<progress::ExamResult> m_exams;

    QComboBox* m_poolChoice = nullptr;
    QLabel* m_summary = nullptr;
    QTabWidget* m_tabs = nullptr;
    QChartView* m_scores = nullptr;
    QChartView* m_shares = nullptr;
    QTableWidget* m_weakTable = nullptr;
    QPushButton* m_studyThese = nullptr;
    QTableWidget* m_examTable = nullptr;
    QPushButton* m_forget = nullptr;
};
