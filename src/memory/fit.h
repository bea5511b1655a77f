// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "learner.h"

#include <functional>

// This learner's own parameters: how fast they forget and how often a guess is right,
// found as those that make their answers most likely (with a weak pull towards the usual
// values, so that a short history cannot give extreme ones).
namespace memory {

struct Fit {
    Parameters parameters;
    // How sure the fit is: the standard error of the logarithm of the forgetting scale and of
    // the guessing rate, from the likelihood's curvature.
    double scaleError = 0.0;
    double guessError = 0.0;
    // The answers the fit rested on (answers after a question's first); below
    // kAnswersToFit the usual parameters are kept.
    int reviews = 0;
    bool fitted = false;
};

inline constexpr int kAnswersToFit = 60;

// The log-likelihood of the learner's answers under these parameters (each answer's chance
// taken from the memory before it), with the pull towards the usual values.
double logLikelihood(const Learner& learner, const Parameters& parameters);

// Fits the forgetting scale and guessing rate to the learner's history, starting from
// `start`; `goOn` is asked between trials and may stop the search early (the best found so
// far is kept).
Fit fitLearner(const Learner& learner, const Parameters& start = {},
               const std::function<bool()>& goOn = {});

// The usual uncertainty of parameters not fitted yet.
inline constexpr double kUsualScaleError = 0.6;
inline constexpr double kUsualGuessError = 0.06;

} // namespace memory
