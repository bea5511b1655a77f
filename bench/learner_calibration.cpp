// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the pass chance comes true. Simulated learners study the Technician pool in eight
// ways, and at the moment they would sit the exam the program's figure, made from their
// answers alone (the memory model fitted to them, memory/), is set against the truth.
//
// The learners' memory is this file's own, not the program's: each question, once its answer
// has been seen, is remembered with a half-life in days, and the chance of recall halves with
// each half-life that passes (an exponential curve, where the program assumes a power curve).
// A recall after a pause lengthens the half-life, more the longer the pause was (spacing);
// answers minutes apart add little; a lapse shortens it. Some questions are known before any
// study and stay known. A question not recalled is guessed among four answers, or among three
// where one answer is plainly wrong (a third of the questions). Abilities differ by learner
// and by subelement: a better learner's memories last longer.
//
// For each way of studying: the mean error of the figure against the true pass chance (both
// signed and absolute), how often the 80% range holds the truth, and the Brier score of the
// figure against one simulated exam. Then all figures by deciles against the true chance, and
// the mean calibration error over the deciles.
//
// Usage: bench_learner_calibration [learners per way, 90 by default] [seed]
//        [first half-life days, spacing gain, lapse share: another simulated memory]
#include "memory/fit.h"
#include "memory/forecast.h"
#include "officialpools.h"
#include "pool/question.h"
#include "pool/questionnumber.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// The simulated memory: the half-life after the first sight of an answer (for a learner of
// average ability), how much a recall lengthens it for each half-life of pause before it (up
// to three), and the share of it a lapse leaves.
double kFirstHalfLifeDays = 3.0;
double kSpacingGain = 3.0;
double kLapseShare = 0.45;

enum class Way {
    Steady,
    Quick,
    Slow,
    Cramming,
    ExamsOnly,
    Break,
    Drilling,
    LastTwoDays,
};
constexpr std::array<Way, 8> kWays = {Way::Steady,    Way::Quick, Way::Slow,     Way::Cramming,
                                      Way::ExamsOnly, Way::Break, Way::Drilling, Way::LastTwoDays};

const char* nameOf(Way way)
{
    switch (way) {
    case Way::Steady:
        return "steady daily study";
    case Way::Quick:
        return "quick learner";
    case Way::Slow:
        return "slow learner, long history";
    case Way::Cramming:
        return "one or two subelements only";
    case Way::ExamsOnly:
        return "practice exams only";
    case Way::Break:
        return "three-week break before the exam";
    case Way::Drilling:
        return "misses drilled again in minutes";
    case Way::LastTwoDays:
        return "whole pool in the last two days";
    }
    return "";
}

// The simulated learner's true state of one question.
struct Truth {
    int subelement = 0;
    double guess = 0.25;
    bool knownBefore = false;
    bool seen = false;
    double halfLifeDays = 0.0;
    qint64 lastMs = 0;
};

struct Sample {
    Way way;
    double predicted = 0.0;
    double low = 0.0;
    double high = 0.0;
    double truth = 0.0;
    bool passed = false;
};

class Learner {
public:
    Learner(const QStringList& live, Way way, std::mt19937_64& random)
        : m_live(live)
        , m_way(way)
        , m_random(random)
        , m_model(live)
    {
        std::normal_distribution<double> normal(0.0, 1.0);
        double ability = 0.5 * normal(m_random);
        if (way == Way::Quick)
            ability += 0.8;
        if (way == Way::Slow)
            ability -= 0.8;
        const QStringList subelements = m_model.subelements();
        for (int s = 0; s < int(subelements.size()); ++s)
            m_subAbility.push_back(ability + 0.5 * normal(m_random));
        const double knownShare = std::uniform_real_distribution<double>(0.0, 0.25)(m_random);
        for (int q = 0; q < int(live.size()); ++q) {
            Truth truth;
            truth.subelement = m_model.subelementIndex(q);
            truth.guess = unit() < 1.0 / 3.0 ? 1.0 / 3.0 : 0.25;
            truth.knownBefore =
                unit() < knownShare * std::exp(0.5 * m_subAbility[truth.subelement]);
            m_truth.push_back(truth);
        }
    }

    double trueRecall(int q, qint64 nowMs) const
    {
        const Truth& t = m_truth[std::size_t(q)];
        if (t.knownBefore)
            return 0.97;
        if (!t.seen)
            return 0.0;
        return std::exp2(-double(nowMs - t.lastMs) / double(kDay) / t.halfLifeDays);
    }
    double trueChance(int q, qint64 nowMs) const
    {
        const double r = trueRecall(q, nowMs);
        return r + (1.0 - r) * m_truth[std::size_t(q)].guess;
    }

    // One answer, its answer then shown: the learner learns from it.
    bool answer(int q, qint64 nowMs)
    {
        Truth& t = m_truth[std::size_t(q)];
        const bool recalled = unit() < trueRecall(q, nowMs);
        const bool correct = recalled || unit() < t.guess;
        const double ability = m_subAbility[std::size_t(t.subelement)];
        if (!t.knownBefore) {
            if (!t.seen) {
                t.seen = true;
                t.halfLifeDays = kFirstHalfLifeDays * std::exp(ability);
            } else if (recalled) {
                const double pause = double(nowMs - t.lastMs) / double(kDay) / t.halfLifeDays;
                t.halfLifeDays *= 1.0 + kSpacingGain * std::exp(0.3 * ability) *
                                            std::pow(std::min(pause, 3.0), 0.8);
            } else {
                t.halfLifeDays =
                    std::max(kFirstHalfLifeDays * std::exp(ability), kLapseShare * t.halfLifeDays);
            }
            t.lastMs = nowMs;
        }
        m_model.apply(q, correct, nowMs);
        return correct;
    }

    // A day of study at 19:00 as the study window asks: questions answered wrongly come back
    // after a few others, then those due, then new ones in a mixed order.
    void studyDay(qint64 dayMs, int answers, const QList<int>& subelements)
    {
        qint64 now = dayMs;
        std::vector<std::pair<int, int>> again; // question, due after this many answers
        int given = 0;
        while (given < answers) {
            int q = -1;
            for (auto it = again.begin(); it != again.end(); ++it) {
                if (it->second <= given) {
                    q = it->first;
                    again.erase(it);
                    break;
                }
            }
            if (q < 0)
                q = pickDue(now, subelements);
            if (q < 0)
                q = pickNew(subelements);
            if (q < 0 && !again.empty()) {
                q = again.front().first;
                again.erase(again.begin());
            }
            if (q < 0)
                break;
            const bool correct = answer(q, now);
            ++given;
            now += 40'000;
            if (!correct) {
                if (m_way == Way::Drilling) {
                    // Drilled at once, until right.
                    for (int i = 0; i < 3 && !answer(q, now + kMinute); ++i)
                        now += kMinute;
                    now += kMinute;
                } else {
                    again.push_back({q, given + 3 + int(unit() * 3)});
                }
            }
        }
    }

    void practiceExam(qint64 atMs)
    {
        QHash<QString, QList<int>> groups;
        for (int q = 0; q < int(m_live.size()); ++q)
            groups[pool::groupOf(m_live[q])].append(q);
        for (const QList<int>& members : groups)
            answer(members[int(unit() * members.size()) % members.size()], atMs);
    }

    Sample predictAndSit(qint64 nowMs)
    {
        memory::Learner model = m_model;
        const memory::Fit fit = memory::fitLearner(model);
        model.setParameters(fit.parameters);
        memory::OutlookOptions options;
        options.scaleError = fit.scaleError;
        options.guessError = fit.guessError;
        const memory::Outlook outlook = memory::outlookAt(model, nowMs, options);
        Sample sample;
        sample.way = m_way;
        sample.predicted = outlook.passChance;
        sample.low = outlook.low;
        sample.high = outlook.high;
        // The truth: the exact pass chance from the true chances, and one exam drawn.
        QHash<QString, QList<int>> groups;
        for (int q = 0; q < int(m_live.size()); ++q)
            groups[pool::groupOf(m_live[q])].append(q);
        std::vector<double> groupChances;
        int score = 0;
        for (const QList<int>& members : groups) {
            double sum = 0.0;
            for (int q : members)
                sum += trueChance(q, nowMs);
            groupChances.push_back(sum / members.size());
            const int drawn = members[int(unit() * members.size()) % members.size()];
            score += unit() < trueChance(drawn, nowMs) ? 1 : 0;
        }
        const int mark = pool::passMark(int(groups.size()));
        sample.truth = memory::chanceOfAtLeast(memory::scoreDistribution(groupChances), mark);
        sample.passed = score >= mark;
        return sample;
    }

    int subelementCount() const { return int(m_model.subelements().size()); }

private:
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }

    bool inChoice(int q, const QList<int>& subelements) const
    {
        return subelements.isEmpty() || subelements.contains(m_model.subelementIndex(q));
    }

    int pickDue(qint64 now, const QList<int>& subelements) const
    {
        int best = -1;
        qint64 bestDue = 0;
        for (int q = 0; q < m_model.questionCount(); ++q) {
            if (m_model.question(q).isNew() || !inChoice(q, subelements))
                continue;
            const qint64 due = m_model.dueAtMs(q);
            // Never twice on one day.
            if (due <= now && now - m_model.question(q).lastAnswerMs > 12 * kHour &&
                (best < 0 || due < bestDue)) {
                best = q;
                bestDue = due;
            }
        }
        return best;
    }

    int pickNew(const QList<int>& subelements)
    {
        if (m_newOrder.empty()) {
            for (int q = 0; q < m_model.questionCount(); ++q)
                m_newOrder.push_back(q);
            std::shuffle(m_newOrder.begin(), m_newOrder.end(), m_random);
        }
        for (int q : m_newOrder) {
            if (m_model.question(q).isNew() && inChoice(q, subelements))
                return q;
        }
        return -1;
    }

    QStringList m_live;
    Way m_way;
    std::mt19937_64& m_random;
    memory::Learner m_model;
    std::vector<double> m_subAbility;
    std::vector<Truth> m_truth;
    std::vector<int> m_newOrder;
};

// One learner studies their way; the samples are taken on the day they would sit the exam,
// and (for the ways that last) on some days before.
void simulate(const QStringList& live, Way way, std::mt19937_64& random, std::vector<Sample>& out)
{
    Learner learner(live, way, random);
    const qint64 start = QDateTime(QDate(2027, 1, 4), QTime(19, 0), Qt::UTC).toMSecsSinceEpoch();
    std::uniform_int_distribution<int> perDay(30, 70);
    const auto sitAt = [&](int day) {
        out.push_back(learner.predictAndSit(start + day * kDay + 20 * kHour));
    };
    switch (way) {
    case Way::Steady:
    case Way::Quick:
    case Way::Drilling:
        for (int day = 0; day < 30; ++day) {
            learner.studyDay(start + day * kDay, perDay(random), {});
            if (day % 10 == 9)
                sitAt(day);
        }
        break;
    case Way::Slow:
        for (int day = 0; day < 60; ++day) {
            learner.studyDay(start + day * kDay, 30, {});
            if (day % 20 == 19)
                sitAt(day);
        }
        break;
    case Way::Cramming: {
        QList<int> chosen = {int(random() % learner.subelementCount())};
        if (random() % 2 == 0)
            chosen << int(random() % learner.subelementCount());
        for (int day = 0; day < 10; ++day)
            learner.studyDay(start + day * kDay, perDay(random), chosen);
        sitAt(9);
        break;
    }
    case Way::ExamsOnly:
        for (int day = 0; day < 20; ++day) {
            learner.practiceExam(start + day * kDay);
            if (day % 10 == 9)
                sitAt(day);
        }
        break;
    case Way::Break:
        for (int day = 0; day < 17; ++day)
            learner.studyDay(start + day * kDay, perDay(random), {});
        sitAt(16 + 21);
        break;
    case Way::LastTwoDays:
        for (int day = 28; day < 30; ++day)
            learner.studyDay(start + day * kDay, 220, {});
        sitAt(30);
        break;
    }
}

void report(const std::vector<Sample>& samples)
{
    std::printf("%-36s %5s %8s %8s %8s %7s\n", "way of study", "n", "mean err", "mean |e|",
                "in range", "Brier");
    for (Way way : kWays) {
        double signedSum = 0.0;
        double absSum = 0.0;
        double brier = 0.0;
        int inRange = 0;
        int n = 0;
        for (const Sample& s : samples) {
            if (s.way != way)
                continue;
            ++n;
            signedSum += s.predicted - s.truth;
            absSum += std::abs(s.predicted - s.truth);
            inRange += s.truth >= s.low && s.truth <= s.high ? 1 : 0;
            brier +=
                (s.predicted - (s.passed ? 1.0 : 0.0)) * (s.predicted - (s.passed ? 1.0 : 0.0));
        }
        if (n == 0)
            continue;
        std::printf("%-36s %5d %+7.1f %8.1f %7.0f%% %7.3f\n", nameOf(way), n, 100.0 * signedSum / n,
                    100.0 * absSum / n, 100.0 * inRange / n, brier / n);
    }
    std::vector<const Sample*> sorted;
    for (const Sample& s : samples)
        sorted.push_back(&s);
    std::sort(sorted.begin(), sorted.end(),
              [](const Sample* a, const Sample* b) { return a->predicted < b->predicted; });
    std::printf("\n%-8s %10s %10s %10s %8s\n", "decile", "predicted", "true", "passed", "n");
    double error = 0.0;
    int inRange = 0;
    for (int d = 0; d < 10; ++d) {
        const std::size_t from = sorted.size() * std::size_t(d) / 10;
        const std::size_t to = sorted.size() * std::size_t(d + 1) / 10;
        double predicted = 0.0;
        double truth = 0.0;
        double passed = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            predicted += sorted[i]->predicted;
            truth += sorted[i]->truth;
            passed += sorted[i]->passed ? 1.0 : 0.0;
        }
        const double n = double(std::max<std::size_t>(to - from, 1));
        error += std::abs(predicted - truth) / n;
        std::printf("%-8d %9.1f%% %9.1f%% %9.1f%% %8zu\n", d + 1, 100.0 * predicted / n,
                    100.0 * truth / n, 100.0 * passed / n, to - from);
    }
    for (const Sample& s : samples)
        inRange += s.truth >= s.low && s.truth <= s.high ? 1 : 0;
    std::printf("\nmean calibration error over the deciles: %.1f points; the 80%% range holds the "
                "truth in %.0f%% of %zu samples\n",
                100.0 * error / 10.0, 100.0 * inRange / double(samples.size()), samples.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int learners = argc > 1 ? std::max(1, std::atoi(argv[1])) : 90;
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 7);
    if (argc > 5) {
        kFirstHalfLifeDays = std::atof(argv[3]);
        kSpacingGain = std::atof(argv[4]);
        kLapseShare = std::atof(argv[5]);
    }
    QTemporaryDir dir;
    const std::shared_ptr<const pool::Database> database = officialpools::open(dir);
    if (!database) {
        std::fprintf(stderr, "The official pools could not be imported.\n");
        return 1;
    }
    const QStringList live = pool::questionsOf(*database, u'T').numbers;
    std::vector<Sample> samples;
    for (Way way : kWays) {
        for (int i = 0; i < learners; ++i)
            simulate(live, way, random, samples);
    }
    report(samples);
    return 0;
}
