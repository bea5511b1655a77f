// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readiness.h"
#include "store.h"

#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace pool {
class Database;
}

// Whether the learner would pass a class's exam today, estimated from the recorded answers.
// No widgets here; the Progress, study and exam windows show what this says.
namespace progress {

// A question's state: never answered, or how many right answers in a row its latest
// answers are (0 after a wrong one), counted up to kTopState.
inline constexpr int kUnseen = -1;
inline constexpr int kTopState = 4;
inline constexpr int kStates = kTopState + 1;

// The figures the estimate starts from before the learner's own answers outweigh them.
struct PassModel {
    // One of four answers is right by guessing: a question never answered, before any
    // first answer is known.
    double guessRate = 0.25;
    // How many first answers the guessing rate counts as.
    double firstTryStrength = 8.0;
    // The share of right next answers of a question in each state, before the learner's
    // own answers show theirs, and how many answers that counts as.
    std::array<double, kStates> statePriors = {0.45, 0.65, 0.8, 0.85, 0.9};
    double stateStrength = 4.0;
    // An answer counts as the next answer of its question only this long after the one
    // before: a question asked again a few minutes after a wrong answer is still in mind.
    qint64 nextAnswerGapMs = 60LL * 60 * 1000;
    // Draws of the rates for the range; none gives no range.
    int draws = 300;
    quint64 seed = 22;
};

// A question's chance to be answered right now, and what it rests on.
struct QuestionChance {
    QString number;
    double chance = 0.0;
    int state = kUnseen;
    int answers = 0;
};

struct GroupChance {
    QString group; // "T5C"
    int questions = 0;
    int answered = 0; // questions answered at least once
    double chance = 0.0;
    // The expected score gained by learning the group's questions not yet in the top state
    // (up to the chance of a question there), and how many they are.
    double gain = 0.0;
    int toStudy = 0;
    double gainPerQuestion() const { return toStudy == 0 ? 0.0 : gain / toStudy; }
};

struct PassEstimate {
    int questionCount = 0; // one per group
    int passMark = 0;
    int answers = 0; // recorded answers to the class's live questions
    double passChance = 0.0;
    double expectedScore = 0.0;
    // The pass chance at the 10th and 90th percentile of the draws; both the pass chance
    // when there are no draws.
    double low = 0.0;
    double high = 0.0;
    // The chance of each score 0 … questionCount.
    std::vector<double> scoreChances;
    // The chance of a question never answered, and of a question in each state.
    double unseenChance = 0.0;
    std::array<double, kStates> stateChances{};
    std::vector<QuestionChance> questions; // in the order of the live questions
    std::vector<GroupChance> groups;       // in the pools' order
    // The groups whose study raises the expected score most per question, best first.
    QStringList studyNext;
};

// The chance of each score 0 … n when the n exam questions are answered right with these
// chances, independently: exact, by adding one question at a time.
std::vector<double> scoreDistribution(const std::vector<double>& chances);
// The chance that the score reaches `mark`.
double chanceOfAtLeast(const std::vector<double>& scoreChances, int mark);

// The estimate over the live questions of one class from the answers of its pool, oldest
// first (answers to other numbers are left out); nothing when none of them is answered.
std::optional<PassEstimate> estimatePass(const QStringList& liveNumbers,
                                         const std::vector<Store::PoolAnswer>& answers,
                                         const PassModel& model = {});

// How many groups "Study next" names.
inline constexpr int kStudyNextGroups = 3;

// The questions of the groups to study next that are not learned yet (in the top state),
// in the pool's order.
QStringList questionsToStudyNext(const PassEstimate& estimate);
// What a session over them is: "The weakest groups: T5C, T7B, T0A".
QString studyNextTitle(const PassEstimate& estimate);

// The classes ('T', 'G', 'E', in that order) with answers in these pools.
std::vector<QChar> classesWithAnswers(const History& history, const PoolSet& pools);
// The answers to the class's questions in these pools, oldest first.
std::vector<Store::PoolAnswer> answersOfClass(const History& history, const PoolSet& pools,
                                              QChar element);

// A range this wide or wider rests on too few answers to say much, and the windows say so.
inline constexpr double kWideRange = 0.3;

// "Pass chance today: 83% (range 71–90%) · expected 29 of 35 · pass mark 26", and a note
// when the range is wide; `lead` in place of "Pass chance today".
QString passChanceText(const PassEstimate& estimate, const QString& lead = {});
// What a class without answers shows instead of a pass chance.
QString noEstimateText();
// "Study next: T5C, T7B, T0A"; empty when every group is learned.
QString studyNextText(const PassEstimate& estimate);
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
