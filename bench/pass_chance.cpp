// SPDX-License-Identifier: GPL-3.0-or-later
// The pass chance of the Extra class (50 groups, 599 questions) from 10,000 recorded answers:
// every question's chance, the exact score distribution, and the range over the posterior
// draws (argument 1) or without them (argument 0). The median of the repetitions is the
// figure to read.
#include "officialpools.h"
#include "pool/question.h"
#include "progress/passchance.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kRecordedAnswers = 10000;

void BM_PassChanceExtra(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::shared_ptr<const pool::Database> database = officialpools::open(dir);
    if (!database) {
        state.SkipWithError("the official pools could not be imported");
        return;
    }
    const QStringList live = pool::questionsOf(*database, u'E').numbers;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> question(0, int(live.size()) - 1);
    std::bernoulli_distribution right(0.7);
    std::vector<progress::Store::PoolAnswer> answers;
    qint64 at = 1790000000000;
    for (int i = 0; i < kRecordedAnswers; ++i)
        answers.push_back({live[question(random)], right(random), at += 30000});
    progress::PassModel model;
    if (state.range(0) == 0)
        model.draws = 0;
    int groups = 0;
    for (auto _ : state) {
        const std::optional<progress::PassEstimate> estimate =
            progress::estimatePass(live, answers, model);
        benchmark::DoNotOptimize(estimate);
        groups = estimate ? int(estimate->groups.size()) : 0;
    }
    state.counters["questions"] = double(live.size());
    state.counters["groups"] = groups;
}
BENCHMARK(BM_PassChanceExtra)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
