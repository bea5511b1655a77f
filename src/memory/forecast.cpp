// SPDX-License-Identifier: GPL-3.0-or-later
#include "forecast.h"

#include "pool/questionnumber.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace memory {

// Integer arithmetic avoids rounding at the boundary: with 10 subelements, 7 tried gives 35 < 40
// (few), while 8 tried gives 40 < 40 (not few).
bool Outlook::fewTried() const
{
    // Fewer than four in five subelements tried: the rest is priced from the others.
    return subelementsTried * 5 < int(subelements.size()) * 4;
}

// The score distribution is built one question at a time. scores[k] holds the chance of exactly k
// right among the questions taken so far. For example, chances {0.5, 0.8} give [0.5, 0.5, 0] after
// the first question and [0.1, 0.5, 0.4] after the second. The cost grows with the square of the
// number of questions.
std::vector<double> scoreDistribution(const std::vector<double>& chances)
{
    std::vector<double> scores(chances.size() + 1, 0.0);
    scores[0] = 1.0;
    std::size_t asked = 0;
    for (double chance : chances) {
        ++asked;
        // From the top down, so that each score takes the previous question's figures.
        for (std::size_t score = asked; score > 0; --score)
            scores[score] = scores[score] * (1.0 - chance) + scores[score - 1] * chance;
        // No right answer happens only when every question so far was missed, so score 0 can only
        // shrink.
        scores[0] *= 1.0 - chance;
    }
    return scores;
}

// A negative mark counts from score 0, and a mark past the last score gives 0. The clamp keeps
// rounding in the sum from going past 1.
double chanceOfAtLeast(const std::vector<double>& scoreChances, int mark)
{
    double sum = 0.0;
    for (std::size_t score = std::size_t(std::max(mark, 0)); score < scoreChances.size(); ++score)
        sum += scoreChances[score];
    return std::clamp(sum, 0.0, 1.0);
}

namespace {

// Each question, in the learner's order, is mapped through `of` to a group index, and `size`
// counts each group's questions. Every group has at least one question, so dividing by its size is
// defined.
struct Groups {
    QStringList names;
    std::vector<int> of; // each question's group
    std::vector<int> size;
};

Groups groupsOf(const Learner& learner)
{
    QStringList names;
    for (const QString& number : learner.numbers()) {
        const QString group = pool::groupOf(number);
        if (!names.contains(group))
            names << group;
    }
    // Names are collected in first-met order and then put in official order. The sort is stable,
    // so groups that compare equal keep first-met order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return pool::officialOrderBefore(a, b);
    });
    QHash<QString, int> index;
    for (int g = 0; g < int(names.size()); ++g)
        index.insert(names[g], g);
    Groups groups{names, {}, std::vector<int>(std::size_t(names.size()), 0)};
    for (const QString& number : learner.numbers()) {
        const int g = index.value(pool::groupOf(number));
        groups.of.push_back(g);
        ++groups.size[std::size_t(g)];
    }
    return groups;
}

// The exam draws one question of each group evenly, so a group's chance is the mean of its
// questions' chances. For example, questions at 0.9 and 0.5 give 0.7. The groups then act as
// independent trials. groupChances must have one slot per group, and it is overwritten so callers
// can reuse one buffer across draws.
double passChanceOf(const std::vector<double>& questionChances, const Groups& groups, int passMark,
                    std::vector<double>& groupChances)
{
    std::fill(groupChances.begin(), groupChances.end(), 0.0);
    for (std::size_t q = 0; q < questionChances.size(); ++q)
        groupChances[std::size_t(groups.of[q])] += questionChances[q];
    for (std::size_t g = 0; g < groupChances.size(); ++g)
        groupChances[g] /= double(groups.size[g]);
    return chanceOfAtLeast(scoreDistribution(groupChances), passMark);
}

// Draws from Beta(right, wrong) as X/(X+Y), with X and Y unit-scale gamma draws. Shapes are
// floored at 1e-3 because gamma needs a positive shape. If both draws are zero, the Beta's mean is
// used instead.
double drawBeta(std::mt19937_64& random, double right, double wrong)
{
    std::gamma_distribution<double> left(std::max(right, 1e-3), 1.0);
    std::gamma_distribution<double> other(std::max(wrong, 1e-3), 1.0);
    const double x = left(random);
    const double y = other(random);
    return x + y > 0.0 ? x / (x + y) : right / (right + wrong);
}

// Takes the nearest rank on a sorted copy. For example, 300 values at share 0.1 give index
// lround(29.9) = 30. The vector must not be empty.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(std::lround(share * double(values.size() - 1)))];
}

} // namespace

Outlook outlookAt(const Learner& learner, qint64 atMs, const OutlookOptions& options)
{
    const Groups groups = groupsOf(learner);
    const int count = learner.questionCount();
    Outlook outlook;
    outlook.atMs = atMs;
    outlook.questionCount = int(groups.names.size()) * pool::kExamQuestionsPerGroup;
    outlook.passMark = pool::passMark(outlook.questionCount);
    outlook.questionChances.resize(std::size_t(count));
    for (int q = 0; q < count; ++q)
        outlook.questionChances[std::size_t(q)] = learner.chance(q, atMs);

    // The expected score is the sum of the group chances, by linearity of expectation, so no walk
    // over the score distribution is needed.
    std::vector<double> groupChances(static_cast<std::size_t>(groups.names.size()));
    outlook.passChance =
        passChanceOf(outlook.questionChances, groups, outlook.passMark, groupChances);
    outlook.scoreChances = scoreDistribution(groupChances);
    outlook.expectedScore = std::accumulate(groupChances.begin(), groupChances.end(), 0.0);

    const Parameters& p = learner.parameters();
    // This is the chance of a right answer for a question recalled at the target retention, with
    // the remainder guessed. If kTargetRetention were 0.9 and guessRate 0.27, it would be 0.9 +
    // 0.1 × 0.27 = 0.927.
    const double learnedChance = kTargetRetention + (1.0 - kTargetRetention) * p.guessRate;
    outlook.groups.resize(std::size_t(groups.names.size()));
    for (std::size_t g = 0; g < outlook.groups.size(); ++g) {
        outlook.groups[g].group = groups.names[qsizetype(g)];
        outlook.groups[g].questions = groups.size[g];
        outlook.groups[g].chance = groupChances[g];
    }
    outlook.subelements.resize(std::size_t(learner.subelements().size()));
    for (std::size_t s = 0; s < outlook.subelements.size(); ++s)
        outlook.subelements[s].subelement = learner.subelements()[qsizetype(s)];
    for (int q = 0; q < count; ++q) {
        GroupOutlook& group = outlook.groups[std::size_t(groups.of[std::size_t(q)])];
        SubelementOutlook& subelement =
            outlook.subelements[std::size_t(learner.subelementIndex(q))];
        const bool seen = !learner.question(q).isNew();
        const bool learned = learner.isLearned(q, atMs);
        ++subelement.questions;
        group.seen += seen ? 1 : 0;
        subelement.seen += seen ? 1 : 0;
        group.learned += learned ? 1 : 0;
        subelement.learned += learned ? 1 : 0;
        const double chance = outlook.questionChances[std::size_t(q)];
        if (!learned && chance < learnedChance) {
            // One question out of `questions` is drawn for the group, so raising one question's
            // chance moves the group's chance by that rise divided by the group's size.
            group.gain += (learnedChance - chance) / group.questions;
            ++group.toLearn;
        }
    }
    for (const SubelementOutlook& subelement : outlook.subelements)
        outlook.subelementsTried += subelement.seen >= kTriedAnswers ? 1 : 0;
    // These pointers into outlook.groups stay valid because that vector is not resized after this
    // point. Ranking is by gain per question still to learn, and toLearn is positive wherever gain
    // is.
    std::vector<const GroupOutlook*> ranked;
    for (const GroupOutlook& group : outlook.groups) {
        if (group.gain > 0.0)
            ranked.push_back(&group);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const GroupOutlook* a, const GroupOutlook* b) {
                         return a->gain / a->toLearn > b->gain / b->toLearn;
                     });
    for (std::size_t i = 0; i < ranked.size() && i < std::size_t(kRaiseMostGroups); ++i)
        outlook.raiseMost << ranked[i]->group;

    // With no draws, the range collapses to the point estimate.
    outlook.low = outlook.high = outlook.passChance;
    if (options.draws <= 0)
        return outlook;
    // The range: the parts the model is unsure of drawn anew, together for every question
    // that shares them: the learner's forgetting and guessing, the class's and each
    // subelement's rate of right first answers.
    std::mt19937_64 random(options.seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> chances(static_cast<std::size_t>(count));
    std::vector<double> unseen(static_cast<std::size_t>(learner.subelements().size()));
    std::vector<double> passChances;
    passChances.reserve(std::size_t(options.draws));
    const FirstAnswers& all = learner.firstAnswers();
    std::vector<double> subelementScale(unseen.size());
    // Each draw does the following. The forgetting scale varies log-normally around the fitted
    // one, and each subelement gets its own extra factor. The guess rate is perturbed and kept in
    // [0.05, 0.7]. The class's first-answer rate is drawn from a Beta of kClassPriorAnswers
    // pseudo-answers at that guess plus the real first answers. Each subelement's rate is drawn
    // around the class rate, as unseenBelief does with fixed values.
    for (int d = 0; d < options.draws; ++d) {
        const double scale = p.forgettingScale * std::exp(options.scaleError * normal(random));
        for (double& factor : subelementScale)
            factor = scale * std::exp(options.subelementSpread * normal(random));
        const double guess =
            std::clamp(p.guessRate + options.guessError * normal(random), 0.05, 0.7);
        const double classRate =
            drawBeta(random, kClassPriorAnswers * guess + all.right,
                     kClassPriorAnswers * (1.0 - guess) + all.count - all.right);
        for (std::size_t s = 0; s < unseen.size(); ++s) {
            const FirstAnswers& first = learner.firstAnswers(int(s));
            unseen[s] =
                drawBeta(random, kSubelementPriorAnswers * classRate + first.right,
                         kSubelementPriorAnswers * (1.0 - classRate) + first.count - first.right);
        }
        for (int q = 0; q < count; ++q) {
            const QuestionMemory& memory = learner.question(q);
            if (memory.isNew()) {
                chances[std::size_t(q)] = unseen[std::size_t(learner.subelementIndex(q))];
                continue;
            }
            // The unscaled stability is multiplied by the drawn subelement factor, which already
            // carries the drawn scale, in place of the learner's fitted forgettingScale.
            const double recalled = retrievability(
                double(atMs - memory.lastAnswerMs) / double(kDayMs),
                memory.state.stability * subelementScale[std::size_t(learner.subelementIndex(q))],
                p.decay);
            chances[std::size_t(q)] = recalled + (1.0 - recalled) * guess;
        }
        // One shift per draw is applied to every chance on the logit scale. Chances are clamped
        // away from 0 and 1 so the logarithm stays finite.
        const double shift = options.levelSpread * normal(random);
        for (double& chance : chances) {
            const double c = std::clamp(chance, 1e-6, 1.0 - 1e-6);
            chance = 1.0 / (1.0 + std::exp(-(std::log(c / (1.0 - c)) + shift)));
        }
        passChances.push_back(passChanceOf(chances, groups, outlook.passMark, groupChances));
    }
    // Low and high are widened to contain the point estimate, so low ≤ passChance ≤ high always
    // holds.
    outlook.low = std::min(percentile(passChances, 0.1), outlook.passChance);
    outlook.high = std::max(percentile(passChances, 0.9), outlook.passChance);
    return outlook;
}

Learner afterPlan(const Learner& learner, qint64 nowMs, qint64 examMs, const StudyPlan& plan)
{
    // The learner is copied, so the caller's learner is never changed. A plan of no answers
    // returns the copy unchanged.
    Learner planned = learner;
    if (plan.answersPerDay <= 0)
        return planned;
    const int count = planned.questionCount();
    // Study happens once a day at the plan's time, from today (if that time is still to come)
    // to the day before the exam.
    qint64 day = nowMs - (nowMs % kDayMs) + plan.studyTimeOfDayMs;
    // For example, with the study time at 19:00 and now at 20:00, today's study moment has passed,
    // so study starts tomorrow.
    if (day < nowMs)
        day += kDayMs;
    int unseenLeft = 0;
    for (int q = 0; q < count; ++q)
        unseenLeft += planned.question(q).isNew() ? 1 : 0;
    int nextNew = 0;
    for (; day + kDayMs <= examMs + plan.studyTimeOfDayMs && day < examMs; day += kDayMs) {
        int budget = plan.answersPerDay;
        // Only questions already seen are reviewed. Those due by the study moment are taken
        // earliest due first, and ties are broken by question index, until the day's budget runs
        // out.
        std::vector<std::pair<qint64, int>> due;
        for (int q = 0; q < count; ++q) {
            if (!planned.question(q).isNew() && planned.dueAtMs(q, plan.retention) <= day)
                due.emplace_back(planned.dueAtMs(q, plan.retention), q);
        }
        std::sort(due.begin(), due.end());
        for (const auto& [at, q] : due) {
            if (budget == 0)
                break;
            planned.applyExpected(q, day);
            --budget;
        }
        // New questions use the budget left after reviews. The pace is the ceiling of unseen left
        // over days left, with at least one day counted. For example, 50 unseen with 7 days left
        // gives (50 + 6) / 7 = 8 a day.
        const int daysLeft = int(std::max<qint64>((examMs - day) / kDayMs, 1));
        int newToday = std::min(budget, (unseenLeft + daysLeft - 1) / daysLeft);
        // nextNew persists across days and walks the learner's order once, skipping questions
        // already seen.
        for (; newToday > 0 && nextNew < count; ++nextNew) {
            if (!planned.question(nextNew).isNew())
                continue;
            planned.applyExpected(nextNew, day);
            --newToday;
            --unseenLeft;
        }
    }
    return planned;
}

std::optional<int> answersPerDayFor(const Learner& learner, qint64 nowMs, qint64 examMs,
                                    double target, int mostPerDay)
{
    // Each probe simulates the whole plan. OutlookOptions{0} sets draws to 0, so only the point
    // pass chance is computed. StudyPlan{perDay} keeps the default study time and retention.
    const auto reaches = [&](int perDay) {
        const Learner planned = afterPlan(learner, nowMs, examMs, {perDay});
        return outlookAt(planned, examMs, {0}).passChance >= target;
    };
    if (!reaches(mostPerDay))
        return std::nullopt;
    // The pass chance grows with the answers a day: the fewest that reach the target, to the
    // nearest five.
    int low = 0;
    int high = mostPerDay;
    // Bisection keeps `high` reaching the target, while `low` is 0 (never tested) or a count that
    // failed. For example, if 37 is the first count that reaches, the probes are 200, 100, 50, 25,
    // 37, 31 and 34, ending with low 34, high 37, and 37 returned.
    while (high - low > 5) {
        const int middle = (low + high) / 2;
        if (reaches(middle))
            high = middle;
        else
            low = middle;
    }
    return high;
}

} // namespace memory
