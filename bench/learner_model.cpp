// SPDX-License-Identifier: GPL-3.0-or-later
// The learner model (memory/) on the Extra class (50 groups, 599 questions) with 100,000
// recorded answers from 300 days of study:
//   BM_OutlookExtra/1   the pass chance with its range, the model up to date (/0: no range)
//   BM_OneMoreAnswer    taking one more answer into the model
//   BM_FitExtra         fitting the learner's parameters to all 100,000 answers
// The median of the repetitions is the figure to read.
#include "memory/fit.h"
#include "memory/forecast.h"
#include "officialpools.h"
#include "pool/question.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kRecordedAnswers = 100000;
constexpr qint64 kStartMs = 1767225600000; // 2026-01-01

// A learner of the Extra pool who gave 100,000 answers, as the model itself would: each
// answer right with the model's chance for it.
const memory::Learner& studied()
{
    static const memory::Learner learner = [] {
        QTemporaryDir dir;
        const std::shared_ptr<const pool::Database> database = officialpools::open(dir);
        const QStringList live =
            database ? pool::questionsOf(*database, u'E').numbers : QStringList();
        memory::Learner model(live);
        if (live.isEmpty())
            return model;
        std::mt19937_64 random(5);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int perDay = kRecordedAnswers / 300;
        for (int i = 0; i < kRecordedAnswers; ++i) {
            const qint64 at = kStartMs + qint64(i / perDay) * memory::kDayMs + (i % perDay) * 20000;
            const int q = int(unit(random) * double(live.size()));
            model.apply(q, unit(random) < model.chance(q, at), at);
        }
        return model;
    }();
    return learner;
}

qint64 afterStudy()
{
    return kStartMs + 301 * memory::kDayMs;
}

void BM_OutlookExtra(benchmark::State& state)
{
    const memory::Learner& learner = studied();
    if (learner.questionCount() == 0) {
        state.SkipWithError("the official pools could not be imported");
        return;
    }
    memory::OutlookOptions options;
    options.draws = state.range(0) == 0 ? 0 : options.draws;
    for (auto _ : state) {
        const memory::Outlook outlook = memory::outlookAt(learner, afterStudy(), options);
        benchmark::DoNotOptimize(outlook.passChance);
    }
    state.counters["questions"] = learner.questionCount();
    state.counters["answers"] = learner.answerCount();
}
BENCHMARK(BM_OutlookExtra)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_OneMoreAnswer(benchmark::State& state)
{
    memory::Learner learner = studied();
    if (learner.questionCount() == 0) {
        state.SkipWithError("the official pools could not be imported");
        return;
    }
    qint64 at = afterStudy();
    int q = 0;
    for (auto _ : state) {
        learner.apply(q, q % 3 != 0, at);
        q = (q + 7) % learner.questionCount();
        at += 20000;
    }
}
BENCHMARK(BM_OneMoreAnswer)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_FitExtra(benchmark::State& state)
{
    const memory::Learner& learner = studied();
    if (learner.questionCount() == 0) {
        state.SkipWithError("the official pools could not be imported");
        return;
    }
    memory::Fit fit;
    for (auto _ : state) {
        fit = memory::fitLearner(learner);
        benchmark::DoNotOptimize(fit.parameters.forgettingScale);
    }
    state.counters["scale"] = fit.parameters.forgettingScale;
    state.counters["guess"] = fit.parameters.guessRate;
}
BENCHMARK(BM_FitExtra)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
