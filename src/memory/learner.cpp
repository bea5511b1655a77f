// SPDX-License-Identifier: GPL-3.0-or-later
#include "learner.h"

#include "pool/questionnumber.h"

#include <algorithm>
#include <cmath>

namespace memory {

namespace {

// Fractional days, negative when toMs is earlier than fromMs.
double days(qint64 fromMs, qint64 toMs)
{
    return double(toMs - fromMs) / double(kDayMs);
}

// Between two memories, by the chance of the first: stabilities on a logarithmic scale, as
// they grow by factors.
MemoryState blend(const MemoryState& a, const MemoryState& b, double shareOfA)
{
    // The ends return a memory whole. For example, a share of 0.5 between stabilities 10 and 0.4
    // gives √(10 × 0.4) = 2.
    if (shareOfA >= 1.0)
        return a;
    if (shareOfA <= 0.0)
        return b;
    return {std::exp(shareOfA * std::log(a.stability) + (1.0 - shareOfA) * std::log(b.stability)),
            shareOfA * a.difficulty + (1.0 - shareOfA) * b.difficulty};
}

// A question known before it was ever studied: recalled at once, as FSRS's easy first answer.
MemoryState knownBefore(const Parameters& p)
{
    // Uses the easy grade's stability w3 and difficulty (grade 4). With the default weights, that
    // is 15.69 days and a difficulty of about 3.22.
    return {p.w[3], std::clamp(p.w[4] - std::exp(p.w[5] * 3.0) + 1.0, 1.0, 10.0)};
}

} // namespace

Learner::Learner(const QStringList& numbers, const Parameters& parameters)
    : m_parameters(parameters)
{
    // A repeated number is skipped, so indices are dense and unique. Subelements are numbered in
    // first-met order, and m_subelementOf runs parallel to m_numbers.
    for (const QString& number : numbers) {
        if (m_index.contains(number))
            continue;
        m_index.insert(number, int(m_numbers.size()));
        m_numbers << number;
        const QString subelement = pool::subelementOf(number);
        int at = int(m_subelements.indexOf(subelement));
        if (at < 0) {
            at = int(m_subelements.size());
            m_subelements << subelement;
        }
        m_subelementOf.push_back(at);
    }
    m_questions.resize(std::size_t(m_numbers.size()));
    m_first.resize(std::size_t(m_subelements.size()));
}

void Learner::setParameters(const Parameters& parameters)
{
    // Memories are derived from the answers under the parameters, so every one is rebuilt now from
    // the kept history.
    m_parameters = parameters;
    m_needsReplay = true;
    settle();
}

// The method is const because the memories act as a cache of the history. They are rebuilt oldest
// answer first, since each answer builds on the memory left by the ones before.
void Learner::settle() const
{
    if (!m_needsReplay)
        return;
    m_needsReplay = false;
    std::fill(m_questions.begin(), m_questions.end(), QuestionMemory{});
    std::fill(m_first.begin(), m_first.end(), FirstAnswers{});
    m_allFirst = {};
    for (const Answer& answer : m_history)
        take(answer.question, answer.correct, answer.atMs);
}

void Learner::apply(const QString& number, bool correct, qint64 atMs)
{
    // A number not in the pool is ignored.
    const int q = indexOf(number);
    if (q >= 0)
        apply(q, correct, atMs);
}

Learner Learner::emptyLike(const Parameters& parameters) const
{
    // The copy keeps the questions, index and subelements but no answers. With history off, later
    // answers are taken at once in the order given, so callers must give them oldest first.
    Learner empty(*this);
    empty.m_parameters = parameters;
    std::fill(empty.m_questions.begin(), empty.m_questions.end(), QuestionMemory{});
    std::fill(empty.m_first.begin(), empty.m_first.end(), FirstAnswers{});
    empty.m_allFirst = {};
    empty.m_history.clear();
    empty.m_history.shrink_to_fit();
    empty.m_keepsHistory = false;
    empty.m_needsReplay = false;
    empty.m_answerCount = 0;
    return empty;
}

void Learner::apply(int q, bool correct, qint64 atMs)
{
    ++m_answerCount;
    if (!m_keepsHistory) {
        // Replayed oldest first.
        take(q, correct, atMs);
        return;
    }
    const Answer answer{q, correct, atMs};
    if (m_history.empty() || atMs >= m_history.back().atMs) {
        m_history.push_back(answer);
    } else {
        // upper_bound places an answer after any with the same time, so answers at one moment keep
        // their arrival order.
        m_history.insert(
            std::upper_bound(m_history.begin(), m_history.end(), answer,
                             [](const Answer& a, const Answer& b) { return a.atMs < b.atMs; }),
            answer);
    }
    if (m_needsReplay)
        return;
    const QuestionMemory& memory = m_questions[std::size_t(q)];
    // An answer older than the question's latest (or any other's: the first answers of a
    // subelement count in their order) is taken with all others again when next asked.
    if (m_history.back().atMs != atMs || (memory.answers > 0 && atMs < memory.lastAnswerMs))
        m_needsReplay = true;
    else
        take(q, correct, atMs);
}

// Updates the memory from one answer without replay. Callers must give a question's answers in
// time order.
void Learner::take(int q, bool correct, qint64 atMs) const
{
    const Parameters& p = m_parameters;
    QuestionMemory& memory = m_questions[std::size_t(q)];
    const double guess = std::clamp(p.guessRate, 0.0, 0.99);
    if (memory.isNew()) {
        // Known before it was studied, or not: a right first answer may be a guess.
        const double chanceRight = unseenChance(q);
        // The share known before study is the first-answer chance with guessing taken out, and the
        // chance of knowing given a right answer follows by Bayes. For example, an unseen chance
        // of 0.5 with guess 0.27 gives known ≈ 0.315 and knownIfRight ≈ 0.63. A wrong answer gives
        // the plain first meeting.
        const double known = std::clamp((chanceRight - guess) / (1.0 - guess), 0.0, 1.0);
        const double knownIfRight =
            known + (1.0 - known) * guess > 0.0 ? known / (known + (1.0 - known) * guess) : 0.0;
        // Guessed or not, the answer was then shown: a first meeting with it.
        memory.state = blend(knownBefore(p), firstState(false, p), correct ? knownIfRight : 0.0);
        // The subelement's tallies are updated after the blend, so this answer does not feed into
        // its own prior.
        FirstAnswers& first = m_first[std::size_t(m_subelementOf[std::size_t(q)])];
        first.right += correct ? 1 : 0;
        ++first.count;
        m_allFirst.right += correct ? 1 : 0;
        ++m_allFirst.count;
        memory.firstCorrect = correct;
    } else {
        // Retrievability uses the scaled stability, while reviewedState is given the unscaled
        // state. For example, recalled 0.8 with guess 0.27 gives recalledIfRight = 0.8 / 0.854 ≈
        // 0.94.
        const double elapsed = days(memory.lastAnswerMs, atMs);
        const double recalled =
            retrievability(elapsed, memory.state.stability * p.forgettingScale, p.decay);
        // A right answer was recalled, or guessed while forgotten.
        const double recalledIfRight = recalled / (recalled + (1.0 - recalled) * guess);
        memory.state = blend(reviewedState(memory.state, elapsed, recalled, true, p),
                             reviewedState(memory.state, elapsed, recalled, false, p),
                             correct ? recalledIfRight : 0.0);
    }
    ++memory.answers;
    memory.wrong += correct ? 0 : 1;
    memory.lastCorrect = correct;
    memory.lastAnswerMs = std::max(memory.lastAnswerMs, atMs);
}

// Blends by the expected outcome instead of a real answer. It leaves the history, the first-answer
// tallies and the wrong count untouched, so simulated study never shifts the priors for unseen
// questions.
void Learner::applyExpected(int q, qint64 atMs)
{
    settle();
    const Parameters& p = m_parameters;
    QuestionMemory& memory = m_questions[std::size_t(q)];
    const double guess = std::clamp(p.guessRate, 0.0, 0.99);
    if (memory.isNew()) {
        const double known = std::clamp((unseenChance(q) - guess) / (1.0 - guess), 0.0, 1.0);
        memory.state = blend(knownBefore(p), firstState(false, p), known);
        memory.lastCorrect = known >= 0.5;
    } else {
        const double elapsed = days(memory.lastAnswerMs, atMs);
        const double recalled =
            retrievability(elapsed, memory.state.stability * p.forgettingScale, p.decay);
        memory.state = blend(reviewedState(memory.state, elapsed, recalled, true, p),
                             reviewedState(memory.state, elapsed, recalled, false, p), recalled);
        memory.lastCorrect = recalled >= 0.5;
    }
    ++memory.answers;
    memory.lastAnswerMs = std::max(memory.lastAnswerMs, atMs);
}

double Learner::effectiveStability(int q) const
{
    return m_questions[std::size_t(q)].state.stability * m_parameters.forgettingScale;
}

double Learner::recall(int q, qint64 atMs) const
{
    settle();
    const QuestionMemory& memory = m_questions[std::size_t(q)];
    if (memory.isNew())
        return 0.0;
    return retrievability(days(memory.lastAnswerMs, atMs), effectiveStability(q),
                          m_parameters.decay);
}

// An unseen question gets its subelement's first-answer rate. A seen one is recalled, or else
// guessed right at guessRate.
double Learner::chance(int q, qint64 atMs) const
{
    settle();
    if (m_questions[std::size_t(q)].isNew())
        return unseenChance(q);
    const double recalled = recall(q, atMs);
    return recalled + (1.0 - recalled) * m_parameters.guessRate;
}

std::pair<double, double> Learner::unseenBelief(int subelement) const
{
    settle();
    const double guess = m_parameters.guessRate;
    // The class rate is smoothed toward guessRate by kClassPriorAnswers pseudo-answers. The
    // subelement's right and wrong counts add kSubelementPriorAnswers pseudo-answers at that rate,
    // giving Beta parameters. at() throws if the subelement index is out of range.
    const double classRate =
        (kClassPriorAnswers * guess + m_allFirst.right) / (kClassPriorAnswers + m_allFirst.count);
    const FirstAnswers& first = m_first.at(std::size_t(subelement));
    return {kSubelementPriorAnswers * classRate + first.right,
            kSubelementPriorAnswers * (1.0 - classRate) + (first.count - first.right)};
}

double Learner::unseenChance(int q) const
{
    const auto [right, wrong] = unseenBelief(m_subelementOf[std::size_t(q)]);
    return right / (right + wrong);
}

double Learner::lastingDays(int q, double retention) const
{
    settle();
    return intervalDays(effectiveStability(q), retention, m_parameters.decay);
}

// An unseen question reports 0, which is due at once. The interval is truncated to whole
// milliseconds.
qint64 Learner::dueAtMs(int q, double retention) const
{
    settle();
    const QuestionMemory& memory = m_questions[std::size_t(q)];
    if (memory.isNew())
        return 0;
    return memory.lastAnswerMs + qint64(lastingDays(q, retention) * double(kDayMs));
}

bool Learner::isLearned(int q, qint64 atMs, double retention) const
{
    settle();
    const QuestionMemory& memory = m_questions[std::size_t(q)];
    if (memory.isNew())
        return false;
    // A question counts as learned only if its recall will still meet the retention
    // kLearnedAfterDays after atMs.
    return retrievability(days(memory.lastAnswerMs, atMs) + kLearnedAfterDays,
                          effectiveStability(q), m_parameters.decay) >= retention;
}

// Checks run in order: new, then last answer wrong, then stability under 3 days, then not learned.
// A learned question is split at a stability of 21 days.
int Learner::box(int q, qint64 atMs, double retention) const
{
    settle();
    const QuestionMemory& memory = m_questions[std::size_t(q)];
    if (memory.isNew())
        return kNewBox;
    const double lasting = effectiveStability(q);
    if (!memory.lastCorrect)
        return 1;
    if (lasting < 3.0)
        return 2;
    if (!isLearned(q, atMs, retention))
        return 3;
    return lasting < 21.0 ? kLearnedBox : kTopBox;
}

} // namespace memory
