// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fit.h"
#include "learner.h"

#include <QStringList>
#include <vector>

// Whether the learner would pass the class's exam at a given moment, from their memory of each
// question (learner.h): today, on the exam date with the forgetting until then, and with the
// reviews a plan of daily study would add. An exam asks one question of each group, drawn
// evenly; the score's distribution is exact for the chances the model gives.
namespace memory {

struct GroupOutlook {
    QString group; // "T5C"
    int questions = 0;
    int seen = 0;
    int learned = 0;
    // The chance of answering right the group's exam question.
    double chance = 0.0;
    // How much the expected score would rise were its questions not learned yet learned, and
    // how many they are.
    double gain = 0.0;
    int toLearn = 0;
};

struct SubelementOutlook {
    QString subelement; // "T5"
    int questions = 0;
    int seen = 0;
    int learned = 0;
};

struct Outlook {
    qint64 atMs = 0;
    int questionCount = 0; // one per group
    int passMark = 0;
    double passChance = 0.0;
    // The pass chance at the 10th and 90th percentile of the model's uncertainty.
    double low = 0.0;
    double high = 0.0;
    double expectedScore = 0.0;
    std::vector<double> scoreChances;
    std::vector<double> questionChances; // in the learner's order of questions
    std::vector<GroupOutlook> groups;    // in the pools' order
    std::vector<SubelementOutlook> subelements;
    // Groups whose learning raises the expected score most, best first.
    QStringList raiseMost;
    // Subelements with answers to at least kTriedAnswers of their questions.
    int subelementsTried = 0;
    // Few subelements tried: what is new to the learner is priced from little.
    bool fewTried() const;
};

inline constexpr int kTriedAnswers = 3;
// How many groups raiseMost names.
inline constexpr int kRaiseMostGroups = 3;

struct OutlookOptions {
    // Draws of the model's uncertain parts for the range; none gives no range.
    int draws = 300;
    quint64 seed = 22;
    // How uncertain the learner's parameters are (fit.h).
    double scaleError = kUsualScaleError;
    double guessError = kUsualGuessError;
    // How much a subelement's memories may last longer or shorter than the learner's as a
    // whole (a standard deviation of the logarithm): abilities differ by subject, and the
    // model fits one forgetting scale.
    double subelementSpread = 0.4;
    // How far the model may be off for this learner as a whole, beyond its parameters: a shift
    // of every question's chance on the logistic scale (a standard deviation).
    double levelSpread = 0.12;
};

// The outlook at `atMs` with no answers but those given.
Outlook outlookAt(const Learner& learner, qint64 atMs, const OutlookOptions& options = {});

// A plan of study until the exam: each day the questions that have come due are answered,
// and new ones seen at the pace that sees the whole pool in time, within the answers a day.
struct StudyPlan {
    int answersPerDay = 0;
    // The local time of day study happens at, in ms since midnight UTC of the learner's day.
    qint64 studyTimeOfDayMs = 19 * 3600 * 1000;
    double retention = kTargetRetention;
};

// The learner as they would be at `examMs` after following the plan from `nowMs`: each
// review's outcome taken as its expected value.
Learner afterPlan(const Learner& learner, qint64 nowMs, qint64 examMs, const StudyPlan& plan);

// The fewest answers a day (in steps) that bring the pass chance at `examMs` to `target`;
// nothing when even `mostPerDay` does not.
std::optional<int> answersPerDayFor(const Learner& learner, qint64 nowMs, qint64 examMs,
                                    double target, int mostPerDay = 400);

// A pass chance's chance of each score 0 … n, exact, for n questions with these chances.
std::vector<double> scoreDistribution(const std::vector<double>& chances);
double chanceOfAtLeast(const std::vector<double>& scoreChances, int mark);

} // namespace memory
