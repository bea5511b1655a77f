// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the Progress window over a history of 10,000 quiz answers and 200 practice exams
// (35 questions each, whose answers count too): the history read on the recording thread,
// the figures taken, charts and tables built, the window shown and painted once.
#include "progress/faultteller.h"
#include "progress/progresswindow.h"
#include "progress/recorder.h"
#include "support/fixtures.h"
#include "widgetbench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const std::array<QChar, 3> kElements = {u'T', u'G', u'E'};

QString numberOf(int i)
{
    return QStringLiteral("%1%2%3%4")
        .arg(kElements[std::size_t(i % 3)])
        .arg(i / 3 % 10)
        .arg(QChar(u'A' + i / 30 % 8))
        .arg(i / 240 % 40 + 1, 2, 10, QChar(u'0'));
}

progress::PoolKey poolOf(QChar element)
{
    return {element, QStringLiteral("%1 pool").arg(element), QDate(2026, 7, 1), QDate(2030, 6, 30)};
}

void writeHistory(const QString& folder)
{
    progress::Store::OpenResult opened = progress::Store::open(folder);
    auto& store = *std::get<progress::Store::Opened>(opened).store;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-300);
    std::vector<progress::AnswerRecord> answers;
    for (int i = 0; i < 10000; ++i) {
        const QString number = numberOf(i * 7 % 1600);
        answers.push_back({poolOf(number.at(0)), number, i % 4 != 0, start.addSecs(i * 60),
                           progress::AnswerSource::Quiz});
    }
    store.addAnswers(answers);
    for (int e = 0; e < 200; ++e) {
        progress::ExamRecord exam{poolOf(kElements[std::size_t(e % 3)]), start.addDays(e), {}, 26};
        for (int q = 0; q < 35; ++q)
            exam.questions.push_back({numberOf((e * 35 + q) % 1600), (q + e) % 4 + 1, q % 4 + 1});
        store.addExam(exam);
    }
}

QString writePool(const QString& path)
{
    std::vector<fixtures::PoolRow> pool;
    for (int i = 0; i < 1600; ++i)
        pool.push_back(fixtures::poolRow(numberOf(i), i % 4 + 1));
    fixtures::writeSqlitePool(path, pool);
    QString pools = QStringLiteral("CREATE TABLE Pools (element, title, validFrom, validTo);");
    for (QChar element : kElements) {
        pools += QStringLiteral("INSERT INTO Pools VALUES ('%1', '%1 pool', '2026-07-01', "
                                "'2030-06-30');")
                     .arg(element);
    }
    fixtures::execSql(path, pools);
    return path;
}

void BM_OpenProgressWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    writeHistory(dir.filePath(QStringLiteral("data")));
    auto database = fixtures::openDatabase(writePool(dir.filePath(QStringLiteral("Vask2.mdb"))));
    progress::Recorder recorder(dir.filePath(QStringLiteral("data")));
    widgetbench::SilentDialogs dialogs;
    QWidget owner;
    progress::FaultTeller faults(dialogs, &owner);
    recorder.start();
    recorder.flush();
    for (auto _ : state) {
        auto* window = new frmProgress(dialogs, recorder, faults, database, {});
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
void BM_ReadHistory(benchmark::State& state)
{
    QTemporaryDir dir;
    writeHistory(dir.filePath(QStringLiteral("data")));
    progress::Store::OpenResult opened =
        progress::Store::open(dir.filePath(QStringLiteral("data")));
    progress::Store& store = *std::get<progress::Store::Opened>(opened).store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.history());
}
BENCHMARK(BM_ReadHistory)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenProgressWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    return widgetbench::runBenchmarks(argc, argv);
}
