// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exammodel.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace pool {
class Database;
}

namespace questionpanel {
class QuestionPanel;
}

namespace window {
class Dialogs;
class RandomSource;
} // namespace window

// frmExam: one practice exam over the loaded question database. It shows what the exam
// model decides: the question, its figure, the four answers, a map of all questions, and
// after the finish the score and the review. Modeless; closes itself when discarded.
class frmExam : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Draws an exam of `element` (which the database must hold) and shows its first
    // question. `history` outlives the window and keeps two exams in a row apart.
    frmExam(window::Dialogs& dialogs, window::RandomSource& random,
            std::shared_ptr<const pool::Database> database, QChar element,
            exam::DrawHistory& history, Clock clock = QDateTime::currentDateTime,
            QWidget* parent = nullptr);
    // Takes up a kept exam where the learner left it; its questions must be in the database
    // (exam::questionsOf).
    frmExam(window::Dialogs& dialogs, window::RandomSource& random,
            std::shared_ptr<const pool::Database> database, const exam::KeptExam& kept,
            std::vector<exam::Question> questions, exam::DrawHistory& history,
            Clock clock = QDateTime::currentDateTime, QWidget* parent = nullptr);
    ~frmExam() override;

    const exam::Exam& currentExam() const { return *m_exam; }
    QChar element() const { return m_element; }

    // Buttons and keys of the window.
    void choose(int answer);
    void showQuestion(int index);
    void previousQuestion();
    void nextQuestion();
    // Asks first when questions are unanswered; false when the learner goes back.
    bool finishExam();
    void newExam();
    void addToMissedList();
    // After the finish: asks for a study session over the questions missed.
    void studyMissed();
    // Whether an exam is under way, which closing the window would lose.
    bool isUnfinished() const;
    // After the finish: the question with its right answer marked, and the map coloured.
    void reviewQuestion(int index);
    // What the learner's pass chance was before an exam, in words; the result shows it. Asked
    // as the exam ends, before its answers are recorded.
    void setEstimateBefore(std::function<QString()> estimate);

signals:
    // The learner asked to add these numbers to the quiz window's missed list.
    void missedListRequested(const QStringList& numbers);
    void examFinished(const exam::ExamRecord& record);
    // The exam under way changed (an answer, a move): it is kept as it stands now.
    void examKept(const exam::KeptExam& kept);
    // The learner discarded the exam under way.
    void examDiscarded();
    // The learner asked to study these questions; `title` says what they are.
    void studyRequested(const QStringList& numbers, const QString& title);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createExamPage();
    void createResultPage();
    void createKeys();
    void startExam();
    // The map and the first question of the exam in m_exam.
    void showExam();
    void keep();
    void showCurrent();
    // What a screen reader says after the question: where it is, and the answer given.
    void describeCurrent();
    void updateMap();
    void showResult();

    window::Dialogs& m_dialogs;
    window::RandomSource& m_random;
    std::shared_ptr<const pool::Database> m_database;
    QChar m_element;
    exam::DrawHistory& m_history;
    Clock m_clock;
    std::unique_ptr<exam::Exam> m_exam;
    QDateTime m_startedAt;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_examPage = nullptr;
    QLabel* m_notice = nullptr;
    questionpanel::QuestionPanel* m_panel = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QWidget* m_map = nullptr;
    std::vector<QToolButton*> m_mapButtons;

    QWidget* m_resultPage = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_score = nullptr;
    QTableWidget* m_subelements = nullptr;
    QListWidget* m_review = nullptr;
    QPushButton* m_addMissed = nullptr;
    QPushButton* m_reviewQuestions = nullptr;
    QPushButton* m_newExam = nullptr;
    QPushButton* m_studyMissed = nullptr;
    QDateTime m_finishedAt;
    std::function<QString()> m_estimate;
    QLabel* m_estimateBefore = nullptr;
};
