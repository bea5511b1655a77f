// SPDX-License-Identifier: GPL-3.0-or-later
#include "forgetting.h"

#include <algorithm>
#include <cmath>

namespace memory {

namespace {

constexpr double kFactor = 19.0 / 81.0;

// F for the power d: R(S) = 0.9.
double factorFor(double decay)
{
    return decay == 0.5 ? kFactor : std::pow(0.9, -1.0 / decay) - 1.0;
}
constexpr double kLowestStability = 0.01;
constexpr double kHighestStability = 36500.0;

// The grades of FSRS that a multiple-choice answer can give: forgotten, or recalled.
constexpr double kAgain = 1.0;
constexpr double kGood = 3.0;

double grade(bool recalled)
{
    return recalled ? kGood : kAgain;
}

double clampDifficulty(double difficulty)
{
    return std::clamp(difficulty, 1.0, 10.0);
}

double clampStability(double stability)
{
    return std::clamp(stability, kLowestStability, kHighestStability);
}

// D0 for grade g: w4 - e^(w5 (g - 1)) + 1.
double difficultyForGrade(double g, const Parameters& p)
{
    return p.w[4] - std::exp(p.w[5] * (g - 1.0)) + 1.0;
}

} // namespace

double retrievability(double days, double stability, double decay)
{
    if (stability <= 0.0)
        return 0.0;
    const double base = 1.0 + factorFor(decay) * std::max(days, 0.0) / stability;
    return decay == 0.5 ? 1.0 / std::sqrt(base) : std::pow(base, -decay);
}

double intervalDays(double stability, double retention, double decay)
{
    // R = (1 + F t / S)^-d solved for t.
    const double r = std::clamp(retention, 0.01, 0.99);
    return stability / factorFor(decay) * (std::pow(r, -1.0 / decay) - 1.0);
}

double initialStability(bool recalled, const Parameters& p)
{
    return clampStability(recalled ? p.w[2] : p.w[0]);
}

double initialDifficulty(bool recalled, const Parameters& p)
{
    return clampDifficulty(difficultyForGrade(grade(recalled), p));
}

double nextDifficulty(double difficulty, bool recalled, const Parameters& p)
{
    const double change = -p.w[6] * (grade(recalled) - 3.0);
    // The change shrinks as the difficulty nears its top, then the difficulty drifts back
    // towards that of an easy first answer.
    const double damped = difficulty + change * (10.0 - difficulty) / 9.0;
    const double easy = difficultyForGrade(4.0, p);
    return clampDifficulty(p.w[7] * easy + (1.0 - p.w[7]) * damped);
}

double stabilityAfterRecall(const MemoryState& state, double recall, const Parameters& p)
{
    const double s = state.stability;
    const double growth = p.recallGrowth * std::exp(p.w[8]) * (11.0 - state.difficulty) *
                          std::pow(s, -p.w[9]) * (std::exp(p.w[10] * (1.0 - recall)) - 1.0);
    return clampStability(s * (growth + 1.0));
}

double stabilityAfterLapse(const MemoryState& state, double recall, const Parameters& p)
{
    const double lapse = p.w[11] * std::pow(state.difficulty, -p.w[12]) *
                         (std::pow(state.stability + 1.0, p.w[13]) - 1.0) *
                         std::exp(p.w[14] * (1.0 - recall));
    // A lapse never leaves a memory stronger than it was.
    return clampStability(std::min(lapse, state.stability));
}

double stabilitySameSitting(double stability, bool recalled, const Parameters& p)
{
    return clampStability(stability * std::exp(p.w[17] * (grade(recalled) - 3.0 + p.w[18])));
}

MemoryState firstState(bool recalled, const Parameters& p)
{
    return {initialStability(recalled, p), initialDifficulty(recalled, p)};
}

MemoryState reviewedState(const MemoryState& state, double days, double recall, bool recalled,
                          const Parameters& p)
{
    MemoryState next;
    next.difficulty = nextDifficulty(state.difficulty, recalled, p);
    if (days < p.shortTermDays)
        // Answers minutes apart are one sitting: a right one adds nothing to the memory, a
        // wrong one shows it weaker than thought.
        next.stability =
            recalled ? state.stability
                     : std::min(state.stability, stabilitySameSitting(state.stability, false, p));
    else if (recalled)
        next.stability = stabilityAfterRecall(state, recall, p);
    else
        next.stability = stabilityAfterLapse(state, recall, p);
    return next;
}

} // namespace memory
