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

// The pass chance comes from the learner model (memory/): each question's chance of being
// answered right at a moment, recalled or guessed, and for a question never seen the
// learner's first answers in its subelement. An exam asks one question of each group; the
// score's distribution is exact. The range draws the model's uncertain parts anew.
namespace progress {

memory::Learner learnerOf(const QStringList& liveNumbers,
                          const std::vector<Store::PoolAnswer>& answers,
                          const memory::Parameters& parameters)
{
    memory::Learner learner(liveNumbers, parameters);
    for (const Store::PoolAnswer& answer : answers)
        learner.apply(answer.question, answer.correct, answer.answeredAtMs);
    return learner;
}

namespace {

// The exam is taken in the morning of its day, in the learner's time.
qint64 examMoment(QDate date, int utcOffsetSeconds)
{
    return QDateTime(date, QTime(10, 0), Qt::UTC).toMSecsSinceEpoch() -
           qint64(utcOffsetSeconds) * 1000;
}

// Answers a day over the last two weeks.
double recentPace(const memory::Learner& learner, qint64 nowMs)
{
    constexpr int kDays = 14;
    const qint64 from = nowMs - kDays * memory::kDayMs;
    int count = 0;
    const std::vector<memory::Learner::Answer>& history = learner.history();
    for (auto it = history.rbegin(); it != history.rend() && it->atMs >= from; ++it)
        count += it->atMs <= nowMs ? 1 : 0;
    return double(count) / kDays;
}

QString dayText(QDate date)
{
    return QLocale(QLocale::English).toString(date, QStringLiteral("d MMMM"));
}

} // namespace

std::optional<PassEstimate> estimatePass(const memory::Learner& learner,
                                         const EstimateRequest& request)
{
    if (learner.answerCount() == 0)
        return std::nullopt;
    PassEstimate estimate;
    estimate.answers = learner.answerCount();
    memory::OutlookOptions options;
    options.draws = request.draws;
    options.scaleError = request.scaleError;
    options.guessError = request.guessError;
    estimate.today = memory::outlookAt(learner, request.nowMs, options);
    const qint64 examMs =
        request.examDate.isValid() ? examMoment(request.examDate, request.utcOffsetSeconds) : 0;
    if (examMs <= request.nowMs)
        return estimate;
    estimate.examDate = request.examDate;
    estimate.ifStopped = memory::outlookAt(learner, examMs, {0});
    // Study happens in the evening of each day, in the learner's time.
    memory::StudyPlan plan;
    plan.studyTimeOfDayMs = 19 * 3'600'000LL - qint64(request.utcOffsetSeconds) * 1000;
    estimate.answersPerDay = recentPace(learner, request.nowMs);
    if (estimate.answersPerDay >= 1.0) {
        plan.answersPerDay = int(std::lround(estimate.answersPerDay));
        estimate.ifGoingOn =
            memory::outlookAt(memory::afterPlan(learner, request.nowMs, examMs, plan), examMs, {0});
    }
    if (estimate.ifStopped->passChance >= kTargetPassChance) {
        estimate.minutesForTarget = 0;
    } else if (const std::optional<int> perDay =
                   memory::answersPerDayFor(learner, request.nowMs, examMs, kTargetPassChance)) {
        // To the next five minutes.
        const int minutes = (*perDay * kSecondsPerAnswer + 59) / 60;
        estimate.minutesForTarget = std::max(5, (minutes + 4) / 5 * 5);
    }
    return estimate;
}

QStringList questionsToStudyNext(const PassEstimate& estimate, const memory::Learner& learner)
{
    QStringList numbers;
    for (int q = 0; q < learner.questionCount(); ++q) {
        if (estimate.studyNext().contains(pool::groupOf(learner.number(q))) &&
            !learner.isLearned(q, estimate.today.atMs))
            numbers << learner.number(q);
    }
    return numbers;
}

QString studyNextTitle(const PassEstimate& estimate)
{
    return QStringLiteral("The groups that raise your pass chance most: %1")
        .arg(estimate.studyNext().join(QStringLiteral(", ")));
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
    const memory::Outlook& today = estimate.today;
    const QString low = percentText(today.low);
    const QString high = percentText(today.high);
    const QString range =
        low == high ? QString() : QStringLiteral(" (range %1\u2013%2)").arg(low.chopped(1), high);
    QString text = QStringLiteral("%1: %2%3 \u00b7 expected %4 of %5 \u00b7 pass mark %6")
                       .arg(lead.isEmpty() ? QStringLiteral("Pass chance today") : lead,
                            percentText(today.passChance), range)
                       .arg(std::lround(today.expectedScore))
                       .arg(today.questionCount)
                       .arg(today.passMark);
    if (const QString why = whyText(estimate); !why.isEmpty())
        text += u'\n' + why;
    return text;
}

QString whyText(const PassEstimate& estimate)
{
    const memory::Outlook& today = estimate.today;
    if (today.fewTried()) {
        return QStringLiteral("You have answered questions from %1 of %2 subelements; answer some "
                              "from each to make this figure useful.")
            .arg(today.subelementsTried)
            .arg(today.subelements.size());
    }
    if (today.passChance < 0.5) {
        // The subelements most of whose questions were never answered, most unseen first.
        std::vector<const memory::SubelementOutlook*> fresh;
        for (const memory::SubelementOutlook& subelement : today.subelements) {
            if (subelement.seen * 2 < subelement.questions)
                fresh.push_back(&subelement);
        }
        std::stable_sort(fresh.begin(), fresh.end(), [](const auto* a, const auto* b) {
            return double(a->seen) / a->questions < double(b->seen) / b->questions;
        });
        QStringList names;
        for (std::size_t i = 0; i < fresh.size() && i < 3; ++i)
            names << fresh[i]->subelement;
        if (names.size() == 1)
            return QStringLiteral("Most of %1 is still new to you.").arg(names.front());
        if (names.size() > 1) {
            const QString last = names.takeLast();
            return QStringLiteral("Most of %1 and %2 is still new to you.")
                .arg(names.join(QStringLiteral(", ")), last);
        }
        return QStringLiteral("Your answers show much that is not yet learned; the groups "
                              "named below raise the figure most.");
    }
    if (today.high - today.low >= kWideRange)
        return QStringLiteral("The range is wide: %1 say little yet.")
            .arg(text::counted(estimate.answers, u"answer", u"answers"));
    return {};
}

QStringList examDayLines(const PassEstimate& estimate)
{
    QStringList lines;
    if (!estimate.examDate.isValid() || !estimate.ifStopped)
        return lines;
    const QString day = dayText(estimate.examDate);
    if (estimate.ifGoingOn) {
        lines << QStringLiteral("On %1: %2 if you go on as in the last two weeks (about %3 a "
                                "day).")
                     .arg(
                         day, percentText(estimate.ifGoingOn->passChance),
                         text::counted(std::lround(estimate.answersPerDay), u"answer", u"answers"));
    }
    lines << QStringLiteral("If you stop studying now: %1 today, %2 on %3.")
                 .arg(percentText(estimate.today.passChance),
                      percentText(estimate.ifStopped->passChance), day);
    const QString target = percentText(kTargetPassChance);
    if (!estimate.minutesForTarget) {
        lines << QStringLiteral("%1 by then is out of reach even with hours of study a day; a "
                                "later exam date leaves time for it.")
                     .arg(target);
    } else if (*estimate.minutesForTarget > 0) {
        lines << QStringLiteral("To reach %1 by then: about %2 a day.")
                     .arg(target, text::counted(*estimate.minutesForTarget, u"minute", u"minutes"));
    }
    return lines;
}

QString noEstimateText()
{
    return QStringLiteral("No answers yet: your pass chance shows once you have answered some "
                          "questions");
}

QString studyNextText(const PassEstimate& estimate)
{
    return estimate.studyNext().isEmpty()
               ? QString()
               : QStringLiteral("Study next: %1")
                     .arg(estimate.studyNext().join(QStringLiteral(", ")));
}

QStringList studyNextDetails(const PassEstimate& estimate,
                             const std::function<QString(const QString&)>& titleOf)
{
    QStringList lines;
    for (const QString& name : estimate.studyNext()) {
        const auto found = std::find_if(
            estimate.today.groups.begin(), estimate.today.groups.end(),
            [&name](const memory::GroupOutlook& group) { return group.group == name; });
        if (found == estimate.today.groups.end())
            continue;
        const QString title = titleOf ? titleOf(name) : QString();
        lines << QStringLiteral("%1%2: %3 of %4 still to learn; you would answer its exam question "
                                "right %5 of the time today")
                     .arg(name, title.isEmpty() ? QString() : u' ' + title)
                     .arg(found->toLearn)
                     .arg(text::counted(found->questions, u"question", u"questions"))
                     .arg(percentText(found->chance));
    }
    return lines;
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
