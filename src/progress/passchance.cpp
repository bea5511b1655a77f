// SPDX-License-Identifier: GPL-3.0-or-later
#include "passchance.h"

#include "pool/database.h"
#include "pool/question.h"
#include "pool/questionnumber.h"
#include "text/text.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>

// The chance that a question is answered right now. A question's state is how many right
// answers in a row its latest answers are, up to 4 (0 after a wrong answer), so that what
// counts is the latest run of answers, not what came before it:
//
//   never answered:  (F * g + first answers right) / (F + first answers)
//   in state s:      (S * m_s + next answers right from s) / (S + next answers from s)
//
// g is the guessing rate (1 in 4) and m_s a usual share for the state; F and S say how many
// answers they count as. "First answers" are the learner's first answers to each question;
// "next answers from s" every later answer given at least an hour after the one before, to a
// question that was then in state s. Both are the learner's own record: how often this
// learner answers right a question never studied, or one last answered right twice in a row.
// A group's chance is the mean of its questions' (an exam draws one of them uniformly), the
// score is the sum of the groups' answers, and its distribution is exact.
//
// The range draws each of these six rates from its Beta posterior, once per draw for all
// questions that share it, and takes the 10th and 90th percentile of the pass chances.
namespace progress {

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
        scores[0] *= 1.0 - chance;
    }
    return scores;
}

double chanceOfAtLeast(const std::vector<double>& scoreChances, int mark)
{
    double sum = 0.0;
    for (std::size_t score = std::size_t(std::max(mark, 0)); score < scoreChances.size(); ++score)
        sum += scoreChances[score];
    return std::clamp(sum, 0.0, 1.0);
}

namespace {

struct Group {
    QString name;
    std::vector<int> questions; // indices into the live numbers
};

double drawBeta(std::mt19937_64& random, double alpha, double beta)
{
    std::gamma_distribution<double> left(alpha, 1.0);
    std::gamma_distribution<double> right(beta, 1.0);
    const double x = left(random);
    const double y = right(random);
    return x + y > 0.0 ? x / (x + y) : alpha / (alpha + beta);
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(std::lround(share * double(values.size() - 1)));
    return values[at];
}

// A rate's Beta posterior: its prior mean counted as `strength` answers, and the answers.
struct Rate {
    double alpha = 0.0;
    double beta = 0.0;
    double mean() const { return alpha / (alpha + beta); }
};

} // namespace

std::optional<PassEstimate> estimatePass(const QStringList& liveNumbers,
                                         const std::vector<Store::PoolAnswer>& answers,
                                         const PassModel& model)
{
    QHash<QString, int> indexOf;
    indexOf.reserve(liveNumbers.size());
    for (int i = 0; i < int(liveNumbers.size()); ++i)
        indexOf.insert(liveNumbers[i], i);

    const std::size_t count = std::size_t(liveNumbers.size());
    std::vector<int> answered(count, 0);
    std::vector<int> streak(count, 0);
    std::vector<qint64> lastAt(count, 0);
    Rate first{model.firstTryStrength * model.guessRate,
               model.firstTryStrength * (1.0 - model.guessRate)};
    std::array<Rate, kStates> next;
    for (int state = 0; state < kStates; ++state) {
        const double prior = model.statePriors[std::size_t(state)];
        next[std::size_t(state)] = {model.stateStrength * prior,
                                    model.stateStrength * (1.0 - prior)};
    }
    int total = 0;
    for (const Store::PoolAnswer& answer : answers) {
        const auto found = indexOf.constFind(answer.question);
        if (found == indexOf.constEnd())
            continue;
        const auto q = std::size_t(*found);
        if (answered[q] == 0) {
            (answer.correct ? first.alpha : first.beta) += 1.0;
        } else if (answer.answeredAtMs - lastAt[q] >= model.nextAnswerGapMs) {
            Rate& rate = next[std::size_t(std::min(streak[q], kTopState))];
            (answer.correct ? rate.alpha : rate.beta) += 1.0;
        }
        streak[q] = answer.correct ? streak[q] + 1 : 0;
        lastAt[q] = answer.answeredAtMs;
        ++answered[q];
        ++total;
    }
    if (total == 0)
        return std::nullopt;

    PassEstimate estimate;
    estimate.answers = total;
    estimate.unseenChance = first.mean();
    for (int state = 0; state < kStates; ++state)
        estimate.stateChances[std::size_t(state)] = next[std::size_t(state)].mean();
    estimate.questions.reserve(count);
    for (std::size_t q = 0; q < count; ++q) {
        QuestionChance chance;
        chance.number = liveNumbers[qsizetype(q)];
        chance.answers = answered[q];
        chance.state = answered[q] == 0 ? kUnseen : std::min(streak[q], kTopState);
        chance.chance = chance.state == kUnseen ? estimate.unseenChance
                                                : estimate.stateChances[std::size_t(chance.state)];
        estimate.questions.push_back(chance);
    }

    std::vector<Group> groups;
    {
        QHash<QString, std::size_t> groupIndex;
        for (int i = 0; i < int(count); ++i) {
            const QString name = pool::groupOf(liveNumbers[i]);
            const auto found = groupIndex.constFind(name);
            if (found != groupIndex.constEnd()) {
                groups[*found].questions.push_back(i);
                continue;
            }
            groupIndex.insert(name, groups.size());
            groups.push_back({name, {i}});
        }
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            return pool::officialOrderBefore(a.name, b.name);
        });
    }

    // How many of each group's questions are in each state; the last place for never answered.
    std::vector<std::array<int, kStates + 1>> inState(groups.size());
    const double learned = estimate.stateChances[kTopState];
    std::vector<double> groupChances;
    groupChances.reserve(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        GroupChance figures;
        figures.group = group.name;
        figures.questions = int(group.questions.size());
        inState[g].fill(0);
        double sum = 0.0;
        for (int q : group.questions) {
            const QuestionChance& question = estimate.questions[std::size_t(q)];
            sum += question.chance;
            figures.answered += question.answers > 0 ? 1 : 0;
            ++inState[g][std::size_t(question.state == kUnseen ? kStates : question.state)];
            if (question.state != kTopState && question.chance < learned) {
                figures.gain += (learned - question.chance) / figures.questions;
                ++figures.toStudy;
            }
        }
        figures.chance = sum / figures.questions;
        groupChances.push_back(figures.chance);
        estimate.groups.push_back(figures);
    }

    estimate.questionCount = int(groups.size()) * pool::kExamQuestionsPerGroup;
    estimate.passMark = pool::passMark(estimate.questionCount);
    estimate.scoreChances = scoreDistribution(groupChances);
    estimate.passChance = chanceOfAtLeast(estimate.scoreChances, estimate.passMark);
    estimate.expectedScore = std::accumulate(groupChances.begin(), groupChances.end(), 0.0);

    std::vector<const GroupChance*> ranked;
    for (const GroupChance& group : estimate.groups) {
        if (group.gain > 0.0)
            ranked.push_back(&group);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const GroupChance* a, const GroupChance* b) {
        return a->gainPerQuestion() > b->gainPerQuestion();
    });
    for (std::size_t i = 0; i < ranked.size() && i < std::size_t(kStudyNextGroups); ++i)
        estimate.studyNext << ranked[i]->group;

    estimate.low = estimate.high = estimate.passChance;
    if (model.draws > 0) {
        std::mt19937_64 random(model.seed);
        std::vector<double> passChances;
        passChances.reserve(std::size_t(model.draws));
        std::vector<double> drawn(groups.size());
        std::array<double, kStates + 1> rates{};
        for (int d = 0; d < model.draws; ++d) {
            for (std::size_t state = 0; state < std::size_t(kStates); ++state)
                rates[state] = drawBeta(random, next[state].alpha, next[state].beta);
            rates[kStates] = drawBeta(random, first.alpha, first.beta);
            for (std::size_t g = 0; g < groups.size(); ++g) {
                double sum = 0.0;
                for (std::size_t state = 0; state < rates.size(); ++state)
                    sum += inState[g][state] * rates[state];
                drawn[g] = sum / double(groups[g].questions.size());
            }
            passChances.push_back(chanceOfAtLeast(scoreDistribution(drawn), estimate.passMark));
        }
        estimate.low = percentile(passChances, 0.1);
        estimate.high = percentile(passChances, 0.9);
    }
    return estimate;
}

QStringList questionsToStudyNext(const PassEstimate& estimate)
{
    QStringList numbers;
    for (const QuestionChance& question : estimate.questions) {
        if (question.state != kTopState &&
            estimate.studyNext.contains(pool::groupOf(question.number)))
            numbers << question.number;
    }
    return numbers;
}

QString studyNextTitle(const PassEstimate& estimate)
{
    return QStringLiteral("The weakest groups: %1")
        .arg(estimate.studyNext.join(QStringLiteral(", ")));
}

std::vector<QChar> classesWithAnswers(const History& history, const PoolSet& pools)
{
    std::set<QChar> found;
    for (const History::Answer& answer : history.answers) {
        if (pools.contains(answer.pool))
            found.insert(history.pools.at(std::size_t(answer.pool)).element);
    }
    std::vector<QChar> classes;
    for (QChar element : {u'T', u'G', u'E'}) {
        if (found.contains(element))
            classes.push_back(element);
    }
    return classes;
}

std::vector<Store::PoolAnswer> answersOfClass(const History& history, const PoolSet& pools,
                                              QChar element)
{
    std::vector<Store::PoolAnswer> answers;
    for (const History::Answer& answer : history.answers) {
        if (pools.contains(answer.pool) &&
            history.pools.at(std::size_t(answer.pool)).element == element)
            answers.push_back({answer.question, answer.correct, answer.answeredAtMs});
    }
    return answers;
}

QString percentText(double chance)
{
    int percent = int(std::lround(100.0 * chance));
    if (chance > 0.0 && percent == 0)
        percent = 1;
    if (chance < 1.0 && percent == 100)
        percent = 99;
    return QStringLiteral("%1%").arg(percent);
}

QString passChanceText(const PassEstimate& estimate, const QString& lead)
{
    const QString low = percentText(estimate.low);
    const QString high = percentText(estimate.high);
    const QString range =
        low == high ? QString() : QStringLiteral(" (range %1\u2013%2)").arg(low.chopped(1), high);
    QString text = QStringLiteral("%1: %2%3 \u00b7 expected %4 of %5 \u00b7 pass mark %6")
                       .arg(lead.isEmpty() ? QStringLiteral("Pass chance today") : lead,
                            percentText(estimate.passChance), range)
                       .arg(std::lround(estimate.expectedScore))
                       .arg(estimate.questionCount)
                       .arg(estimate.passMark);
    if (estimate.high - estimate.low >= kWideRange)
        text +=
            QStringLiteral("\nThe range is wide: %1 answers say little yet.").arg(estimate.answers);
    return text;
}

QString noEstimateText()
{
    return QStringLiteral("No answers yet: take a study session or a practice exam");
}

QString studyNextText(const PassEstimate& estimate)
{
    return estimate.studyNext.isEmpty() ? QString()
                                        : QStringLiteral("Study next: %1")
                                              .arg(estimate.studyNext.join(QStringLiteral(", ")));
}

QString examDateSetting(QChar element)
{
    return QStringLiteral("exam.date.") + element;
}

ExamDatePlan examDatePlan(QDate today, QDate examDate, int unseenQuestions, QDate poolValidTo)
{
    ExamDatePlan plan;
    plan.daysLeft = int(today.daysTo(examDate));
    // The study days are today up to the day before the exam; on the day itself, all at once.
    const int studyDays = std::max(plan.daysLeft, 1);
    plan.newPerDay = (std::max(unseenQuestions, 0) + studyDays - 1) / studyDays;
    plan.afterPool = poolValidTo.isValid() && examDate > poolValidTo;
    return plan;
}

QString examDateText(const ExamDatePlan& plan, int unseenQuestions, QDate poolValidTo)
{
    QString text;
    if (plan.daysLeft < 0)
        text = QStringLiteral("The exam date has passed.");
    else if (plan.daysLeft == 0)
        text = QStringLiteral("The exam is today.");
    else
        text = plan.daysLeft == 1 ? QStringLiteral("1 day left")
                                  : QStringLiteral("%1 days left").arg(plan.daysLeft);
    if (plan.daysLeft > 0) {
        text += unseenQuestions == 0
                    ? QStringLiteral(": you have seen every question of the pool.")
                    : QStringLiteral(": see %1 new question%2 a day to have seen the whole pool "
                                     "by then.")
                          .arg(plan.newPerDay)
                          .arg(plan.newPerDay == 1 ? QString() : QStringLiteral("s"));
    }
    if (plan.afterPool)
        text +=
            QStringLiteral(" On that day another pool will be in use: this one ends on %1.")
                .arg(
                    QLocale(QLocale::English).toString(poolValidTo, QStringLiteral("d MMMM yyyy")));
    return text;
}

} // namespace progress
