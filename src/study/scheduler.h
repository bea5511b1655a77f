// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/learner.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Study sessions over one class: which question to ask next. When a question comes back is
// the learner model's (memory/learner.h): it is due when its chance of recall falls to the
// target retention, counted in the learner's calendar days. No widgets here; the study window
// shows what this decides.
namespace study {

// The boxes the windows speak of, read from the model.
inline constexpr int kNewBox = memory::kNewBox;
inline constexpr int kTopBox = memory::kTopBox;
// Questions in these boxes and above are learned.
inline constexpr int kWellKnownBox = memory::kLearnedBox;

// Why a question is asked.
enum class Reason {
    Due,   // its box's interval has passed
    New,   // never answered
    Again, // answered wrongly earlier in this session
    Early, // not due yet; the learner chose to go on
};

// The questions of one class and their learning states, and one study session over them.
class Scheduler {
public:
    using Clock = std::function<QDateTime()>;
    // A pseudo-random r with 0 <= r < 1; the window hands in the program's random source.
    using RandomDraw = std::function<float()>;

    // `numbers`: the class's questions in the pool's order, each once, all new.
    Scheduler(QStringList numbers, Clock clock, RandomDraw random);

    int questionCount() const { return int(m_questions.size()); }
    const QString& number(int index) const { return m_questions.at(std::size_t(index)).number; }
    // -1 for a number that is not one of the class.
    int indexOf(const QString& number) const { return m_learner.indexOf(number); }
    // What the learner knows, from every answer taken.
    const memory::Learner& learner() const { return m_learner; }
    // The learner's own parameters (memory/fit.h), once fitted.
    void setParameters(const memory::Parameters& parameters);
    // The chance of recall the questions are kept above.
    void setRetention(double retention) { m_retention = retention; }
    double retention() const { return m_retention; }
    // New questions a day, for an exam date; 0 for no limit. Those answered today count.
    void setNewPerDay(int count) { m_newPerDay = count; }
    int newPerDay() const { return m_newPerDay; }
    // New questions seen today, the learner's calendar day.
    int newToday() const;

    // The question's box now (kNewBox, 1 … kTopBox), and whether it is new.
    int box(int index) const;
    bool isNew(int index) const { return m_learner.question(index).isNew(); }
    // When it comes due: the start of the learner's day on which its chance of recall falls to
    // the retention (never the day of a right answer), at once after a wrong one; 0 while new.
    qint64 dueAtMs(int index) const;
    bool isDue(int index, qint64 nowMs) const;
    // Whole calendar days from today until the question comes due; 0 when it is due today.
    int daysUntilDue(int index) const;
    // The subelements of the class ("T1"), in the pool's order.
    const QStringList& subelements() const { return m_subelements; }

    // An answer recorded earlier or given in another window: it moves the question's state,
    // and one answered right leaves the session's questions to ask again. Answers come
    // oldest first; numbers of other classes are ignored.
    void applyAnswer(const QString& number, bool correct, qint64 atMs);

    // A new session over the questions of these subelements, all of them when empty. New
    // questions come in an order that mixes groups, drawn afresh for every session.
    void startSession(const QStringList& subelements = {});
    // A new session over exactly these questions (numbers of other classes are left out):
    // each is asked once, due or not, and again after a wrong answer.
    void startSessionOf(const QStringList& numbers);
    // Narrows or widens the running session to these subelements (all of the class when
    // empty): its counts go on, the question on screen stays until it is answered, and the
    // next questions come from the new choice.
    void chooseSubelements(const QStringList& subelements);
    const QStringList& sessionSubelements() const { return m_sessionSubelements; }
    // The questions of a session over a list; empty for a session over subelements.
    const QStringList& sessionNumbers() const { return m_sessionNumbers; }

    // Chooses the question to ask now and makes it current: a question answered wrongly
    // once three to five others have been answered since, then the due questions, the
    // longest overdue first, then new ones. Nothing when none is left. While the current
    // question is unanswered, it stays the one to ask.
    std::optional<int> next();
    std::optional<int> current() const { return m_current; }
    Reason currentReason() const { return m_currentReason; }
    bool isCurrentAnswered() const { return m_currentAnswered; }
    // The answer to the current question; false (and nothing changes) when there is none or
    // it has been answered already.
    bool answer(bool correct);

    // After the due and new questions: go on with those not due yet, the soonest due first.
    void includeNotDue() { m_includeNotDue = true; }
    bool includesNotDue() const { return m_includeNotDue; }
    // Whether going on would find a question: one of the session's subelements, not due
    // yet and not asked in this session.
    bool hasNotDue() const;

    struct SessionCounts {
        int answered = 0;
        int right = 0;
        // Due questions not yet asked, and those waiting to be asked again.
        int dueLeft = 0;
        int newLeft = 0;
        friend bool operator==(const SessionCounts&, const SessionCounts&) = default;
    };
    SessionCounts sessionCounts() const;

    struct Totals {
        int questions = 0;
        int seen = 0;      // answered at least once
        int wellKnown = 0; // learned (memory::Learner::isLearned)
        friend bool operator==(const Totals&, const Totals&) = default;
    };
    // Over the whole class, or over the session's subelements only.
    Totals classTotals() const { return totals(false); }
    Totals sessionTotals() const { return totals(true); }

    // What an empty queue says: "Nothing due; 120 of 409 seen, 45 learned", and that today's
    // new questions are seen where an exam date sets their pace.
    QString emptyQueueText() const;

private:
    struct Question {
        QString number;
        QString group;
        QString subelement;
    };
    struct Again {
        int index = 0;
        int askAt = 0; // asked once this many answers of the session have been given
    };

    qint64 nowMs(int* utcOffsetSeconds) const;
    bool newAllowed() const;
    void resetSession();
    // Puts the questions that `inSession` takes into the session, new ones dealt from their
    // groups in turn.
    void dealQuestions(const std::function<bool(const Question&)>& inSession);
    bool isOpen(int index) const;
    std::optional<int> pickDue(qint64 now) const;
    std::optional<int> pickNew();
    std::optional<int> pickNotDue() const;
    void askAgain(int index);
    void dropAgain(int index);
    Totals totals(bool sessionOnly) const;
    void shuffle(std::vector<int>& items);

    Clock m_clock;
    RandomDraw m_random;
    std::vector<Question> m_questions;
    QStringList m_subelements;
    memory::Learner m_learner;
    double m_retention = memory::kTargetRetention;
    int m_newPerDay = 0;
    // The learner's offset from UTC when the clock was last read.
    int m_utcOffset = 0;

    QStringList m_sessionSubelements;
    QStringList m_sessionNumbers;
    std::vector<bool> m_inSession;
    std::vector<bool> m_asked;
    std::vector<int> m_newOrder;
    std::size_t m_newCursor = 0;
    std::vector<Again> m_again;
    bool m_includeNotDue = false;
    int m_answered = 0;
    int m_right = 0;
    std::optional<int> m_current;
    Reason m_currentReason = Reason::New;
    bool m_currentAnswered = false;
};

} // namespace study
