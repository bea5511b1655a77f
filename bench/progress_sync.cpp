// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying progress between computers:
//   BM_ImportProgressFile/0   importing a progress file of 100,000 answers into a store of
//                             100,000 others (reading, checking and merging the file);
//   BM_ImportProgressFile/1   importing the same file once more: all of it known already;
//   BM_ExportProgressFile     writing a store of 100,000 answers to a progress file;
//   BM_SyncFolderAtStart/0    the read of a sync folder at start, with two other computers'
//                             files of 10,000 answers each, none of them read before;
//   BM_SyncFolderAtStart/1    the same read when the last run read them already (the usual
//                             start: only what is new is read).
#include "progress/store.h"
#include "progress/syncfolder.h"
#include "progress/transfer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

const progress::PoolKey kPool{u'T', QStringLiteral("2026-2030 Technician Class Question Pool"),
                              QDate(2026, 7, 1), QDate(2030, 6, 30)};

progress::RecordLimits nowLimits()
{
    return progress::RecordLimits::at(QDateTime::currentMSecsSinceEpoch());
}

// Processor time of this thread: the figure that a machine busy with other work changes least.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::unique_ptr<progress::Store> openStore(const QString& folder)
{
    progress::Store::OpenResult opened = progress::Store::open(folder);
    if (!std::holds_alternative<progress::Store::Opened>(opened))
        return nullptr;
    return std::move(std::get<progress::Store::Opened>(opened).store);
}

// A store in `folder` with `count` answers spread over the pool's questions and a year.
std::unique_ptr<progress::Store> storeWithAnswers(const QString& folder, int count, int seed)
{
    std::unique_ptr<progress::Store> store = openStore(folder);
    if (!store)
        return nullptr;
    std::vector<progress::AnswerRecord> answers;
    for (int i = 0; i < count; ++i) {
        const int n = i * 7 + seed;
        answers.push_back(
            {kPool,
             QStringLiteral("T%1%2%3")
                 .arg(n % 10)
                 .arg(QChar(u'A' + n % 6))
                 .arg(n % 13 + 1, 2, 10, QChar(u'0')),
             n % 3 != 0,
             QDateTime::fromSecsSinceEpoch(1700000000LL + qint64(i) * 300 + seed, Qt::UTC),
             n % 4 == 0 ? progress::AnswerSource::Study : progress::AnswerSource::Quiz});
    }
    if (store->addAnswers(answers))
        return nullptr;
    return store;
}

bool copyStore(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QString target = QDir(to).filePath(progress::kProgressFileName);
    QFile::remove(target);
    return QFile::copy(QDir(from).filePath(progress::kProgressFileName), target);
}

void BM_ImportProgressFile(benchmark::State& state)
{
    const bool again = state.range(0) != 0;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    const QString file = dir.filePath(QStringLiteral("laptop.jsonl"));
    {
        std::unique_ptr<progress::Store> learner = storeWithAnswers(base, 100000, 1);
        std::unique_ptr<progress::Store> laptop =
            storeWithAnswers(dir.filePath(QStringLiteral("laptop")), 100000, 2);
        if (!learner || !laptop ||
            !std::holds_alternative<QStringList>(progress::exportProgress(*laptop, file))) {
            state.SkipWithError("the stores cannot be made");
            return;
        }
        if (again && !std::holds_alternative<QStringList>(
                         progress::importProgress(*learner, file, {nowLimits()}))) {
            state.SkipWithError("the file cannot be imported");
            return;
        }
    }
    double cpuMs = 0;
    for (auto _ : state) {
        const QString folder = dir.filePath(QStringLiteral("run"));
        if (!copyStore(base, folder)) {
            state.SkipWithError("the store cannot be copied");
            return;
        }
        std::unique_ptr<progress::Store> store = openStore(folder);
        if (!store) {
            state.SkipWithError("the copied store cannot be opened");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const progress::TransferResult result =
            progress::importProgress(*store, file, {nowLimits()});
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cpuMs += threadCpuMs() - cpuStart;
        if (!std::holds_alternative<QStringList>(result)) {
            state.SkipWithError(qPrintable(std::get<QString>(result)));
            return;
        }
        state.SetLabel(std::get<QStringList>(result).join(QStringLiteral("; ")).toStdString());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ImportProgressFile)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ExportProgressFile(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<progress::Store> store = storeWithAnswers(dir.path(), 100000, 1);
    if (!store) {
        state.SkipWithError("the store cannot be made");
        return;
    }
    const QString file = dir.filePath(QStringLiteral("out.jsonl"));
    for (auto _ : state) {
        const progress::TransferResult result = progress::exportProgress(*store, file);
        benchmark::DoNotOptimize(result);
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_ExportProgressFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SyncFolderAtStart(benchmark::State& state)
{
    const bool readBefore = state.range(0) != 0;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Sync"));
    const QString base = dir.filePath(QStringLiteral("base"));
    QDir().mkpath(folder);
    {
        for (int computer = 0; computer < 2; ++computer) {
            std::unique_ptr<progress::Store> other = storeWithAnswers(
                dir.filePath(QStringLiteral("computer%1").arg(computer)), 10000, 10 + computer);
            if (!other ||
                progress::SyncFolder(folder, std::get<QString>(other->computer())).share(*other)) {
                state.SkipWithError("the other computers' files cannot be made");
                return;
            }
        }
        std::unique_ptr<progress::Store> learner = storeWithAnswers(base, 10000, 1);
        if (!learner) {
            state.SkipWithError("the store cannot be made");
            return;
        }
        if (readBefore) {
            progress::SyncFolder(folder, std::get<QString>(learner->computer()))
                .gather(*learner, nowLimits());
            progress::SyncFolder(folder, std::get<QString>(learner->computer())).share(*learner);
        }
    }
    double cpuMs = 0;
    for (auto _ : state) {
        const QString run = dir.filePath(QStringLiteral("run"));
        if (!copyStore(base, run)) {
            state.SkipWithError("the store cannot be copied");
            return;
        }
        std::unique_ptr<progress::Store> store = openStore(run);
        progress::SyncFolder sync(folder, std::get<QString>(store->computer()));
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const auto gathered = sync.gather(*store, nowLimits());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cpuMs += threadCpuMs() - cpuStart;
        if (!std::holds_alternative<progress::SyncFolder::Gathered>(gathered)) {
            state.SkipWithError(qPrintable(std::get<QString>(gathered)));
            return;
        }
        const auto& counts = std::get<progress::SyncFolder::Gathered>(gathered).counts;
        state.SetLabel(QStringLiteral("%1 answers read, %2 new")
                           .arg(counts.answersRead)
                           .arg(counts.answersNew)
                           .toStdString());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SyncFolderAtStart)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
