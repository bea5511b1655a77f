// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/forecast.h"
#include "readiness.h"
#include "store.h"

#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace pool {
class Database;
}

// Whether the learner would pass a class's exam, from the learner model (memory/): today, and
// on the exam date with what forgetting and study will do until then. No widgets here; the
// Progress, study and exam windows show what this says.
namespace progress {

// The learner model of one class: its live questions, the answers to them (oldest first;
// others are left out) and the learner's parameters.
memory::Learner learnerOf(const QStringList& liveNumbers,
                          const std::vector<Store::PoolAnswer>& answers,
                          const memory::Parameters& parameters = {});

// The pass chance a learner aims for by the exam.
inline constexpr double kTargetPassChance = 0.9;
// About how long one answer takes with its explanation read, for minutes of study a day.
inline constexpr int kSecondsPerAnswer = 30;

struct EstimateRequest {
    qint64 nowMs = 0;
    // The learner's offset from UTC, for the days of the plan.
    int utcOffsetSeconds = 0;
    // The exam date, when one is set: the forecast for that day and the study it asks for.
    QDate examDate;
    // How sure the learner's parameters are (memory/fit.h), and draws for the range (none: no
    // range).
    double scaleError = memory::kUsualScaleError;
    double guessError = memory::kUsualGuessError;
    int draws = 300;
};

struct PassEstimate {
    memory::Outlook today;
    int answers = 0;
    QDate examDate;
    // On the exam date, if the learner stops studying now.
    std::optional<memory::Outlook> ifStopped;
    // On the exam date, if they go on as in the last two weeks (answersPerDay a day).
    std::optional<memory::Outlook> ifGoingOn;
    double answersPerDay = 0.0;
    // The minutes a day that reach kTargetPassChance by the exam date; nothing when out of
    // reach, 0 when reached without study.
    std::optional<int> minutesForTarget;

    double passChance() const { return today.passChance; }
    const QStringList& studyNext() const { return today.raiseMost; }
};

// The estimate for the class; nothing when none of its questions is answered.
std::optional<PassEstimate> estimatePass(const memory::Learner& learner,
                                         const EstimateRequest& request);

// The questions not learned yet of the groups to study next, in the pool's order.
QStringList questionsToStudyNext(const PassEstimate& estimate, const memory::Learner& learner);
// What a session over them is: "The groups that raise your pass chance most: T5C, T7B, T0A".
QString studyNextTitle(const PassEstimate& estimate);

// The classes ('T', 'G', 'E', in that order) with answers in these pools.
std::vector<QChar> classesWithAnswers(const History& history, const PoolSet& pools);
// The answers to the class's questions in these pools, oldest first.
std::vector<Store::PoolAnswer> answersOfClass(const History& history, const PoolSet& pools,
                                              QChar element);

// A range this wide or wider rests on too few answers to say much, and the windows say so.
inline constexpr double kWideRange = 0.3;

// "Pass chance today: 83% (range 71–90%) · expected 29 of 35 · pass mark 26", and on a line of
// its own why the figure is what it is (few subelements tried, what is new, a wide range);
// `lead` in place of "Pass chance today".
QString passChanceText(const PassEstimate& estimate, const QString& lead = {});
// Why the figure is low or unsure, in a sentence the learner acts on; empty when neither.
QString whyText(const PassEstimate& estimate);
// With an exam date: "On 11 January: 74% if you go on as in the last two weeks." "If you stop
// studying now: 79% today, 52% on 11 January." "To reach 90% by then: about 25 minutes a day."
QStringList examDayLines(const PassEstimate& estimate);
// What a class without answers shows instead of a pass chance.
QString noEstimateText();
// "Study next: T5C, T7B, T0A"; empty when every group is learned.
QString studyNextText(const PassEstimate& estimate);
// For each group to study next: "T5C: 5 of 12 questions still to learn; its exam question
// answered right 47% of the time today"; `titleOf` gives a group's title.
QStringList studyNextDetails(const PassEstimate& estimate,
                             const std::function<QString(const QString&)>& titleOf = {});
// The name under which the progress store keeps the date of the class's exam, as ISO text
// ("2027-03-14"); empty when none is set.
QString examDateSetting(QChar element);

// What an exam date leaves to do.
struct ExamDatePlan {
    int daysLeft = 0;       // 0 on the day itself, below 0 once it has passed
    int newPerDay = 0;      // new questions a day, from today to the day before, to see them all
    bool afterPool = false; // the pool in use ends before that day
    friend bool operator==(const ExamDatePlan&, const ExamDatePlan&) = default;
};
// `poolValidTo` may be unknown (an invalid date): then the pool is taken to last.
ExamDatePlan examDatePlan(QDate today, QDate examDate, int unseenQuestions, QDate poolValidTo);
// "12 days left: see 9 new questions a day to have seen the whole pool by then.", and what
// a date after the pool's period means.
QString examDateText(const ExamDatePlan& plan, int unseenQuestions, QDate poolValidTo);

// A chance as a whole percentage, never 0% or 100% when it is neither.
QString percentText(double chance);

} // namespace progress
