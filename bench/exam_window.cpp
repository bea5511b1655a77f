// SPDX-License-Identifier: GPL-3.0-or-later
// The practice exam window over the loaded question database:
//   BM_OpenExam              the draw and the window built with its first question shown;
//   BM_NextQuestionWithFigure one step to the next question, whose figure is shown.
// Argument 1 shows the window and lets it paint; 0 leaves it hidden, so that only the
// exam's own work is timed. The pool is the one named by VORPELLA_BENCH_POOL (the default
// pool), or the three official pools imported from the folder beside the checkout, with
// one 588 x 360 picture (the largest the pool program writes) standing for every figure
// their questions name.
#include "exam/examwindow.h"
#include "figures/figurecontroller.h"
#include "officialpools.h"
#include "widgetbench.h"
#include "window/dialogs.h"
#include "window/random.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const std::shared_ptr<const pool::Database>& database()
{
    static QTemporaryDir dir;
    static const std::shared_ptr<const pool::Database> loaded = officialpools::open(dir);
    return loaded;
}

void BM_OpenExam(benchmark::State& state)
{
    if (!database()) {
        state.SkipWithError("no question database");
        return;
    }
    const bool shown = state.range(0) != 0;
    widgetbench::SilentDialogs dialogs;
    window::SeededRandom random(1);
    exam::DrawHistory history;
    int questions = 0;
    for (auto _ : state) {
        auto* window = new frmExam(dialogs, random, database(), u'T', history);
        if (shown) {
            window->show();
            QApplication::processEvents();
        }
        questions = window->currentExam().questionCount();
        state.PauseTiming();
        delete window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["questions"] = questions;
}
BENCHMARK(BM_OpenExam)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A seed whose Technician exam holds a question with a figure after its first; the exam
// made from it, and the position of that question.
struct FigureExam {
    quint64 seed = 0;
    int position = -1;
};

FigureExam findFigureExam()
{
    widgetbench::SilentDialogs dialogs;
    const figures::FigureTable table = figures::figureTableFor(database().get());
    for (quint64 seed = 1; seed < 200; ++seed) {
        window::SeededRandom random(seed);
        exam::DrawHistory history;
        const frmExam window(dialogs, random, database(), u'T', history);
        for (int i = 1; i < window.currentExam().questionCount(); ++i) {
            if (figures::findFigure(table, window.currentExam().question(i).number))
                return {seed, i};
        }
    }
    return {};
}

std::unique_ptr<frmExam> makeFigureExam(window::Dialogs& dialogs, const FigureExam& found)
{
    window::SeededRandom random(found.seed);
    exam::DrawHistory history;
    auto window = std::make_unique<frmExam>(dialogs, random, database(), u'T', history);
    window->showQuestion(found.position - 1);
    return window;
}

void BM_NextQuestionWithFigure(benchmark::State& state)
{
    if (!database()) {
        state.SkipWithError("no question database");
        return;
    }
    // 0: hidden, the figure read ahead as the window does; 1: the same, shown and painted;
    // 2: hidden, the step comes before the figure could be read ahead.
    const int variant = int(state.range(0));
    static const FigureExam found = findFigureExam();
    if (found.position < 0) {
        state.SkipWithError("no exam question names a figure");
        return;
    }
    widgetbench::SilentDialogs dialogs;
    std::unique_ptr<frmExam> window = makeFigureExam(dialogs, found);
    if (variant == 1) {
        window->show();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (variant == 2) {
            window = makeFigureExam(dialogs, found);
        } else {
            window->showQuestion(found.position - 1);
            QApplication::processEvents();
        }
        state.ResumeTiming();
        window->nextQuestion();
        if (variant == 1)
            QApplication::processEvents();
    }
}
BENCHMARK(BM_NextQuestionWithFigure)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return widgetbench::runBenchmarks(argc, argv);
}
