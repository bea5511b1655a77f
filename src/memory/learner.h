// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forgetting.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// What one learner knows of one class's questions, from every answer they gave: a memory for
// each question answered (forgetting.h), and for a question never answered the chance of
// knowing it all the same, from the learner's first answers in the same subelement, pooled
// with the others. Answering right is recalling, or guessing when not recalling. One model
// for the study scheduler, the pass chance and the windows: "learned" is defined here once.
// Times are UTC milliseconds, passed in; nothing here reads a clock.
namespace memory {

inline constexpr qint64 kDayMs = 86'400'000;

// The chance of recall that the scheduler keeps questions above, unless the learner chooses
// another.
inline constexpr double kTargetRetention = 0.9;
// A question is learned when its chance of recall a week from now is still the target.
inline constexpr double kLearnedAfterDays = 7.0;

// The five boxes the windows speak of, read from the memory: box 1 while the last answer was
// wrong, 2 while the memory lasts less than 3 days, 3 until learned, 4 learned, 5 learned with
// a memory of three weeks and more.
inline constexpr int kNewBox = 0;
inline constexpr int kTopBox = 5;
inline constexpr int kLearnedBox = 4;

struct QuestionMemory {
    MemoryState state;
    qint64 lastAnswerMs = 0;
    int answers = 0;
    int wrong = 0;
    bool lastCorrect = false;
    bool firstCorrect = false;
    bool isNew() const { return answers == 0; }
};

// The first answers of questions never seen before, in a subelement or in the whole class:
// how the learner does on what they have not studied yet.
struct FirstAnswers {
    int right = 0;
    int count = 0;
};

class Learner {
public:
    // `numbers`: the class's live questions in the pool's order; others are ignored.
    explicit Learner(const QStringList& numbers, const Parameters& parameters = {});

    const Parameters& parameters() const { return m_parameters; }
    // A learner of the same questions with no answers yet, who keeps no history: for
    // replaying this one's answers under other parameters, quickly.
    Learner emptyLike(const Parameters& parameters) const;
    // The same answers, seen through other parameters.
    void setParameters(const Parameters& parameters);

    // An answer, in any order: an answer older than the question's latest is put in its place.
    void apply(const QString& number, bool correct, qint64 atMs);
    // The same by the question's index.
    void apply(int q, bool correct, qint64 atMs);
    // A review whose outcome is not known, for a forecast of study to come: the memory
    // becomes the expected one, between recalled and forgotten by the chance of recall (or
    // of knowing it, for a question never seen). Not part of the history.
    void applyExpected(int q, qint64 atMs);

    int questionCount() const { return int(m_numbers.size()); }
    const QString& number(int q) const { return m_numbers.at(q); }
    const QStringList& numbers() const { return m_numbers; }
    int indexOf(const QString& number) const { return m_index.value(number, -1); }
    const QString& subelementOf(int q) const { return m_subelements.at(subelementIndex(q)); }
    int subelementIndex(int q) const { return m_subelementOf.at(std::size_t(q)); }
    // The subelements ("T1"), in the order of their first question.
    const QStringList& subelements() const { return m_subelements; }
    const QuestionMemory& question(int q) const
    {
        settle();
        return m_questions.at(std::size_t(q));
    }
    int answerCount() const { return m_answerCount; }

    // The chance of recalling the question's answer at `atMs`; 0 for a question never seen.
    double recall(int q, qint64 atMs) const;
    // The chance of answering it right at `atMs`: recalled, or guessed right.
    double chance(int q, qint64 atMs) const;
    // The chance of answering right a question never seen: the subelement's first answers,
    // leaning on the class's while they are few, and those on the guessing rate.
    double unseenChance(int q) const;
    // The same as a Beta distribution's two counts (for the range of a forecast).
    std::pair<double, double> unseenBelief(int subelement) const;
    const FirstAnswers& firstAnswers(int subelement) const
    {
        settle();
        return m_first.at(std::size_t(subelement));
    }
    const FirstAnswers& firstAnswers() const
    {
        settle();
        return m_allFirst;
    }

    // Days the memory takes to fade to the chance of recall `retention`, for this learner.
    double lastingDays(int q, double retention) const;
    // When the chance of recall falls to `retention`; 0 for a question never seen.
    qint64 dueAtMs(int q, double retention = kTargetRetention) const;
    // Recall a week after `atMs` at least the target.
    bool isLearned(int q, qint64 atMs, double retention = kTargetRetention) const;
    int box(int q, qint64 atMs, double retention = kTargetRetention) const;

    // Every answer taken, oldest first, with the question's index.
    struct Answer {
        int question = 0;
        bool correct = false;
        qint64 atMs = 0;
    };
    const std::vector<Answer>& history() const { return m_history; }

private:
    // Takes every answer again from the start, when one came out of its time's order: the
    // model does not depend on the order answers arrive in.
    void settle() const;
    void take(int q, bool correct, qint64 atMs) const;
    double effectiveStability(int q) const;

    Parameters m_parameters;
    QStringList m_numbers;
    QHash<QString, int> m_index;
    QStringList m_subelements;
    std::vector<int> m_subelementOf;
    // What the answers taken say; worked out anew when an answer came out of order.
    mutable std::vector<QuestionMemory> m_questions;
    mutable std::vector<FirstAnswers> m_first;
    mutable FirstAnswers m_allFirst;
    mutable bool m_needsReplay = false;
    std::vector<Answer> m_history; // oldest first
    bool m_keepsHistory = true;
    int m_answerCount = 0;
};

// How strongly a subelement's first answers lean on the class's, and the class's on the
// guessing rate, counted as answers.
inline constexpr double kClassPriorAnswers = 10.0;
inline constexpr double kSubelementPriorAnswers = 8.0;

} // namespace memory
