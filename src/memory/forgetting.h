// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// How a memory of one question fades and how each review changes it: the FSRS family of
// memory models (version 5 of its formulas and default parameters, as published by the Open
// Spaced Repetition project). Every function here is pure: no clock, no state of its own.
//
// A memory has a stability S, the days after which the chance of recalling it has fallen to
// 90%, and a difficulty D from 1 to 10. The chance of recall t days after the last review is
// R = (1 + F t / S)^(-d) with F = 0.9^(-1/d) - 1, so that R(S) = 0.9: FSRS-5 takes d = 1/2;
// here d is the learner's own (fitted with the forgetting scale), as in later versions of FSRS.
namespace memory {

struct MemoryState {
    double stability = 0.0; // days
    double difficulty = 0.0;
    friend bool operator==(const MemoryState&, const MemoryState&) = default;
};

struct Parameters {
    // The model's weights, w0 to w18 (FSRS-5 defaults).
    std::array<double, 19> w = {0.40255, 1.18385, 3.173,  15.69105, 7.1949, 0.5345, 1.4604,
                                0.0046,  1.54575, 0.1192, 1.01925,  1.9395, 0.11,   0.29605,
                                2.2698,  0.2315,  2.9898, 0.51655,  0.6621};
    // How much longer this learner's memories last than the model's: every stability is
    // counted this many times over. Fitted to the learner's answers (fit.h).
    double forgettingScale = 1.0;
    // The chance that a question not recalled is answered right all the same: one of four,
    // more where a wrong answer is plainly wrong. Fitted too.
    double guessRate = 0.27;
    // The power d of the forgetting curve: how much faster memories fade long after a review
    // than soon after it. Fitted too.
    double decay = 0.5;
    // How much a recall after a pause strengthens this learner's memories, as a factor on the
    // model's growth of stability. Fitted too.
    double recallGrowth = 1.0;
    // Reviews closer together than this are one sitting: the later ones change the memory
    // only as the same day's reviews do, a little.
    double shortTermDays = 4.0 / 24.0;
};

// The chance of recall `days` after the last review of a memory of this stability.
double retrievability(double days, double stability, double decay = 0.5);
// The days until the chance of recall falls to `retention`.
double intervalDays(double stability, double retention, double decay = 0.5);

// The memory after the first time a question's answer is seen, recalled or not.
MemoryState firstState(bool recalled, const Parameters& parameters);
// The memory after a review `days` after the one before, whose chance of recall was
// `recall` (retrievability at that moment).
MemoryState reviewedState(const MemoryState& state, double days, double recall, bool recalled,
                          const Parameters& parameters);

// The formulas one by one, for those who want them.
double initialStability(bool recalled, const Parameters& parameters);
double initialDifficulty(bool recalled, const Parameters& parameters);
double nextDifficulty(double difficulty, bool recalled, const Parameters& parameters);
double stabilityAfterRecall(const MemoryState& state, double recall, const Parameters& parameters);
double stabilityAfterLapse(const MemoryState& state, double recall, const Parameters& parameters);
double stabilitySameSitting(double stability, bool recalled, const Parameters& parameters);

} // namespace memory
