// SPDX-License-Identifier: GPL-3.0-or-later
#include "fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace memory {

namespace {

constexpr double kLowestScale = 0.1;
constexpr double kHighestScale = 10.0;
constexpr double kLowestGuess = 0.1;
constexpr double kHighestGuess = 0.6;
constexpr double kLowestDecay = 0.15;
constexpr double kHighestDecay = 1.5;
constexpr double kLowestGrowth = 0.2;
constexpr double kHighestGrowth = 3.0;
// The pull towards the usual values: a normal prior on the scale's logarithm and a Beta
// prior on the guessing rate (mean 0.27, worth 30 answers).
constexpr double kScalePriorSpread = 0.8;
constexpr double kGuessPriorRight = 8.0;
constexpr double kGuessPriorWrong = 22.0;

// And a normal prior on the logarithm of the curve's power, around FSRS-5's 1/2.
constexpr double kDecayPriorSpread = 0.6;

double logPrior(const Parameters& p)
{
    const double z = std::log(p.forgettingScale) / kScalePriorSpread;
    const double y = std::log(p.decay / 0.5) / kDecayPriorSpread;
    const double g = std::log(p.recallGrowth) / kDecayPriorSpread;
    return -0.5 * z * z - 0.5 * y * y - 0.5 * g * g +
           (kGuessPriorRight - 1.0) * std::log(p.guessRate) +
           (kGuessPriorWrong - 1.0) * std::log(1.0 - p.guessRate);
}

// The best point of a function on [low, high] that has one peak there, by golden section.
template <typename F> double goldenMaximum(F f, double low, double high, int steps)
{
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = low;
    double b = high;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double fc = f(c);
    double fd = f(d);
    for (int i = 0; i < steps; ++i) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = f(d);
        }
    }
    return fc > fd ? c : d;
}

} // namespace

namespace {

// The log-likelihood of these answers, oldest first, under the parameters.
double likelihoodOf(const Learner& learner, const std::vector<Learner::Answer>& answers,
                    const Parameters& parameters)
{
    // The learner's answers replayed under these parameters.
    Learner replayed = learner.emptyLike(parameters);
    double sum = 0.0;
    for (const Learner::Answer& answer : answers) {
        const double chance =
            std::clamp(replayed.chance(answer.question, answer.atMs), 1e-6, 1.0 - 1e-6);
        sum += std::log(answer.correct ? chance : 1.0 - chance);
        replayed.apply(answer.question, answer.correct, answer.atMs);
    }
    return sum + logPrior(parameters);
}

// A long history is fitted on the answers of a share of the questions (all of each one's
// answers), which is as telling for four parameters and keeps the fit within a second.
constexpr std::size_t kAnswersFittedAtMost = 30000;

std::vector<Learner::Answer> answersToFit(const Learner& learner)
{
    const std::vector<Learner::Answer>& all = learner.history();
    if (all.size() <= kAnswersFittedAtMost)
        return all;
    const std::size_t every = (all.size() + kAnswersFittedAtMost - 1) / kAnswersFittedAtMost;
    std::vector<Learner::Answer> some;
    some.reserve(kAnswersFittedAtMost + every);
    for (const Learner::Answer& answer : all) {
        if (std::size_t(answer.question) % every == 0)
            some.push_back(answer);
    }
    return some;
}

} // namespace

double logLikelihood(const Learner& learner, const Parameters& parameters)
{
    return likelihoodOf(learner, learner.history(), parameters);
}

Fit fitLearner(const Learner& learner, const Parameters& start, const std::function<bool()>& goOn)
{
    Fit fit;
    fit.parameters = start;
    fit.reviews = int(learner.history().size()) - learner.firstAnswers().count;
    fit.scaleError = kUsualScaleError;
    fit.guessError = kUsualGuessError;
    if (fit.reviews < kAnswersToFit)
        return fit;

    Parameters best = start;
    bool stopped = false;
    const std::vector<Learner::Answer> answers = answersToFit(learner);
    const auto score = [&](const Parameters& p) {
        if (stopped || (goOn && !goOn())) {
            stopped = true;
            return -1e300;
        }
        return likelihoodOf(learner, answers, p);
    };
    const auto with = [&](double logScale, double guess, double logDecay) {
        Parameters p = best;
        p.forgettingScale = std::exp(logScale);
        p.guessRate = guess;
        p.decay = std::exp(logDecay);
        return score(p);
    };
    // Each parameter on its own scale (a logarithm but for the guessing rate), with its bounds.
    struct Axis {
        double low;
        double high;
        double (*get)(const Parameters&);
        void (*set)(Parameters&, double);
    };
    const std::array<Axis, 4> axes = {{
        {std::log(kLowestScale), std::log(kHighestScale),
         [](const Parameters& p) { return std::log(p.forgettingScale); },
         [](Parameters& p, double x) { p.forgettingScale = std::exp(x); }},
        {std::log(kLowestDecay), std::log(kHighestDecay),
         [](const Parameters& p) { return std::log(p.decay); },
         [](Parameters& p, double x) { p.decay = std::exp(x); }},
        {std::log(kLowestGrowth), std::log(kHighestGrowth),
         [](const Parameters& p) { return std::log(p.recallGrowth); },
         [](Parameters& p, double x) { p.recallGrowth = std::exp(x); }},
        {kLowestGuess, kHighestGuess, [](const Parameters& p) { return p.guessRate; },
         [](Parameters& p, double x) { p.guessRate = x; }},
    }};
    // One parameter at a time over its whole range, then again near the best point found.
    for (const auto& [steps, share] : {std::pair{10, 1.0}, std::pair{7, 0.25}}) {
        for (const Axis& axis : axes) {
            const double half = share * (axis.high - axis.low) / 2.0;
            const double centre = share < 1.0 ? axis.get(best) : (axis.low + axis.high) / 2.0;
            const double x = goldenMaximum(
                [&](double value) {
                    Parameters p = best;
                    axis.set(p, value);
                    return score(p);
                },
                std::max(axis.low, centre - half), std::min(axis.high, centre + half), steps);
            if (stopped)
                return fit;
            axis.set(best, x);
        }
    }
    if (stopped)
        return fit;
    // The curvature at the best point gives the scale's and the guessing rate's standard
    // errors.
    const double x = std::log(best.forgettingScale);
    const double y = best.guessRate;
    const double z = std::log(best.decay);
    const double h = 0.05;
    const double k = 0.01;
    const double centre = with(x, y, z);
    const double curveX = (with(x + h, y, z) - 2.0 * centre + with(x - h, y, z)) / (h * h);
    const double curveY = (with(x, y + k, z) - 2.0 * centre + with(x, y - k, z)) / (k * k);
    if (stopped)
        return fit;
    fit.parameters = best;
    fit.scaleError =
        curveX < 0.0 ? std::min(1.0 / std::sqrt(-curveX), kUsualScaleError) : kUsualScaleError;
    fit.guessError =
        curveY < 0.0 ? std::min(1.0 / std::sqrt(-curveY), kUsualGuessError) : kUsualGuessError;
    fit.fitted = true;
    return fit;
}

} // namespace memory
