// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/passchance.h"
#include "records.h"
#include "scheduler.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QToolButton;

namespace pool {
class Database;
}

namespace progress {
class LearnerFits;
}

namespace questionpanel {
class QuestionPanel;
}

namespace window {
class RandomSource;
}

// frmStudy: a study session over one class. The scheduler decides which question comes
// next; the window shows it with its figure and four answers, judges the answer in place
// with the question's hint, and keeps the learner's states through `records`. Modeless.
class frmStudy : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Opens on the class last studied (or the first the database holds) and shows the first
    // question. The database must hold a class (study::classesOf).
    frmStudy(window::RandomSource& random, std::shared_ptr<const pool::Database> database,
             study::Records records, Clock clock = QDateTime::currentDateTime,
             QWidget* parent = nullptr);
    ~frmStudy() override;

    const study::Scheduler& scheduler() const { return *m_scheduler; }
    // The learner's fitted parameters, which the schedule and the pass chance take; without
    // them the usual ones.
    void setLearnerFits(progress::LearnerFits* fits);
    QChar studiedClass() const { return m_class; }

    // The controls of the window.
    void chooseClass(QChar element);
    // Narrows the session to these subelements ("T1"); all of the class when empty. The
    // choice is kept for the class, and the session's counts go on.
    void chooseSubelements(const QStringList& subelements);
    // A session over exactly these questions (of one class; the class of the first), its
    // header saying what it is ("3 questions you missed in the exam of 14 December").
    void studyQuestions(const QStringList& numbers, const QString& title);
    // Answer 1 to 4 (A to D); nothing after the verdict.
    void choose(int answer);
    // After the verdict, the next question; nothing before it.
    void nextQuestion();
    // After an empty queue: on with the questions that are not due yet.
    void goOnNotDue();
    // After a list session: back to the class's due questions.
    void backToDue();

    // What the Today view offers beside the study of the class: a practice exam under way.
    struct TodayOffer {
        QChar keptExamClass; // null for none
        QString keptExam;    // "the Technician exam you started today at 14:05, 10 of 35 answered"
    };
    // The short view a day starts on: what is due, what is new today, the pass chance, and one
    // button to start; for a learner with no answers yet, a greeting with the classes. Enter
    // starts.
    void showToday(const TodayOffer& offer = {});
    bool isOnToday() const;
    // Starts the session the Today view offers.
    void startFromToday();

    // An answer given in another window moves the states of this one.
    void takeAnswer(const progress::AnswerRecord& answer);
    // A session over the questions still to learn of the groups the pass chance names to
    // study next.
    void studyWeakGroups();

signals:
    // The learner asked for a practice exam of the class (from the greeting), to go on with
    // the one kept, or to discard it.
    void examRequested(QChar element);
    void keptExamDiscarded(QChar element);

protected:
    void keyPressEvent(QKeyEvent* event) override;

public:
    // The class's pass chance now, and when the window opened on the class; nothing
    // before its first answer.
    const std::optional<progress::PassEstimate>& passChance() const { return m_passChance; }
    const std::optional<progress::PassEstimate>& passChanceAtStart() const
    {
        return m_passChanceAtStart;
    }

private:
    void createControls();
    void createQuestionPage();
    void createEmptyPage();
    void createTodayPage();
    void createStatus();
    void createKeys();
    void loadClass(QChar element);
    void rebuildSubelements();
    void subelementClicked(QToolButton* button);
    // The buttons pressed as the session's choice is, and the header of a list session.
    void showSubelementChoice();
    void showNext();
    void showQuestion(int index);
    void showVerdict(int given);
    void showEmptyQueue();
    void updateStatus();
    // The class's answers changed: its pass chance again.
    void updatePassChance();
    // New questions a day, from the exam date the learner set.
    void applyExamPace();
    // Lets the window grow until every text shows whole.
    void fitContents();

    window::RandomSource& m_random;
    std::shared_ptr<const pool::Database> m_database;
    study::Records m_records;
    Clock m_clock;
    std::vector<QChar> m_classes;
    QChar m_class;
    progress::PoolKey m_pool;
    std::vector<qsizetype> m_rows; // the pool record of each of the scheduler's questions
    std::unique_ptr<study::Scheduler> m_scheduler;
    QStringList m_liveQuestions; // of the class studied, in the pool's order
    // The class's answers, oldest first, for its pass chance.
    progress::LearnerFits* m_fits = nullptr;
    std::optional<progress::PassEstimate> m_passChance;
    std::optional<progress::PassEstimate> m_passChanceAtStart;

    QComboBox* m_classChoice = nullptr;
    QToolButton* m_allSubelements = nullptr;
    QWidget* m_subelementBar = nullptr;
    QLabel* m_sessionTitle = nullptr;
    QLabel* m_periodNotice = nullptr;
    std::vector<QToolButton*> m_subelementButtons;
    QLabel* m_notice = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_questionPage = nullptr;
    questionpanel::QuestionPanel* m_panel = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_next = nullptr;
    QShortcut* m_spaceNext = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_goOn = nullptr;
    QPushButton* m_backToDue = nullptr;
    QWidget* m_todayPage = nullptr;
    QLabel* m_todayTitle = nullptr;
    QLabel* m_todayText = nullptr;
    QPushButton* m_todayStart = nullptr;
    QPushButton* m_todayExam = nullptr;
    QWidget* m_todayKept = nullptr;
    QLabel* m_todayKeptText = nullptr;
    QPushButton* m_todayKeptGoOn = nullptr;
    QPushButton* m_todayKeptDiscard = nullptr;
    QCheckBox* m_todayAtStart = nullptr;
    TodayOffer m_todayOffer;
    QLabel* m_session = nullptr;
    QProgressBar* m_seen = nullptr;
    QProgressBar* m_wellKnown = nullptr;
    QLabel* m_passChanceLabel = nullptr;
    QPushButton* m_weakGroups = nullptr;
};
