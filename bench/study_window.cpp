// SPDX-License-Identifier: GPL-3.0-or-later
// The study window over the official pools, its progress store holding 10,000 answers to
// Technician questions given over the two months before:
//   BM_OpenStudyWindow   the window built: the answers read, every state worked out, the
//                        first question shown (argument 1 also shows the window and paints);
//   BM_NextStudyQuestion after the verdict, the step to the next question: the scheduler's
//                        pick and the layout, figure included. Argument 0: the pool's own
//                        figures, read ahead as the window does; 1: every question has a
//                        figure, read from the file at the step; 2: as 1, shown and painted.
#include "figures/figurelabel.h"
#include "officialpools.h"
#include "pool/question.h"
#include "progress/recorder.h"
#include "progress/records.h"
#include "study/classquestions.h"
#include "study/studywindow.h"
#include "widgetbench.h"
#include "window/random.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRecordedAnswers = 10000;

const QDateTime& now()
{
    static const QDateTime moment(QDate(2027, 1, 15), QTime(9, 0));
    return moment;
}

// A question database, and a progress folder whose store holds the recorded answers.
struct Setting {
    QTemporaryDir dir;
    std::shared_ptr<const pool::Database> database;
    QString progressFolder;

    explicit Setting(officialpools::Figures figures)
    {
        database = officialpools::open(dir, figures);
        if (!database)
            return;
        progressFolder = dir.filePath(QStringLiteral("data"));
        progress::Store::OpenResult opened = progress::Store::open(progressFolder);
        if (!std::holds_alternative<progress::Store::Opened>(opened)) {
            database.reset();
            return;
        }
        const std::unique_ptr<progress::Store> store =
            std::move(std::get<progress::Store::Opened>(opened).store);
        const QStringList numbers = pool::questionsOf(*database, u'T').numbers;
        const progress::PoolKey pool = progress::poolKeyFor(database.get(), QStringLiteral("T"));
        window::SeededRandom random(7);
        std::vector<progress::AnswerRecord> answers;
        const qint64 span = 60LL * 24 * 3600 * 1000;
        const qint64 start = now().toMSecsSinceEpoch() - span;
        for (int i = 0; i < kRecordedAnswers; ++i) {
            const QString& number =
                numbers.at(int(random.nextSingle() * float(numbers.size())) % numbers.size());
            const qint64 at = start + span * i / kRecordedAnswers;
            answers.push_back({pool, number, random.nextSingle() < 0.7f,
                               QDateTime::fromMSecsSinceEpoch(at, Qt::UTC),
                               progress::AnswerSource::Study});
        }
        if (store->addAnswers(answers))
            database.reset();
    }
};

std::unique_ptr<frmStudy> openWindow(const Setting& setting, progress::Recorder& recorder,
                                     study::RunMemory& memory, window::RandomSource& random)
{
    return std::make_unique<frmStudy>(random, setting.database, study::Records(&recorder, memory),
                                      [] { return now(); });
}

void BM_OpenStudyWindow(benchmark::State& state)
{
    static const Setting setting(officialpools::Figures::Named);
    if (!setting.database) {
        state.SkipWithError("no question database or progress store");
        return;
    }
    const bool shown = state.range(0) != 0;
    progress::Recorder recorder(setting.progressFolder);
    recorder.flush();
    window::SeededRandom random(1);
    study::RunMemory memory;
    int seen = 0;
    for (auto _ : state) {
        std::unique_ptr<frmStudy> window = openWindow(setting, recorder, memory, random);
        if (shown) {
            window->show();
            QApplication::processEvents();
        }
        seen = window->scheduler().classTotals().seen;
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["seen"] = seen;
}
BENCHMARK(BM_OpenStudyWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_NextStudyQuestion(benchmark::State& state)
{
    const int variant = int(state.range(0));
    static const Setting named(officialpools::Figures::Named);
    static const Setting every(officialpools::Figures::Every);
    const Setting& setting = variant == 0 ? named : every;
    if (!setting.database) {
        state.SkipWithError("no question database or progress store");
        return;
    }
    progress::Recorder recorder(setting.progressFolder);
    recorder.flush();
    window::SeededRandom random(1);
    study::RunMemory memory;
    // The learner's clock: when a session runs out of questions, the next day begins.
    QDateTime today = now();
    auto window = std::make_unique<frmStudy>(
        random, setting.database, study::Records(&recorder, memory), [&today] { return today; });
    if (variant == 2)
        window->show();
    QApplication::processEvents();
    auto* figure = window->findChild<figures::FigureLabel*>(QStringLiteral("studyFigure"));
    auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("studyPages"));
    const auto onQuestion = [pages] {
        return pages->currentWidget()->objectName() == QStringLiteral("studyQuestionPage");
    };
    int answer = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int day = 0; !onQuestion() && day < 30; ++day) {
            today = today.addDays(1);
            window->chooseSubelements({});
        }
        window->choose(answer % 4 + 1);
        ++answer;
        steps += window->scheduler().isCurrentAnswered() ? 1 : 0;
        if (variant != 0)
            figure->forgetPictures();
        else
            QApplication::processEvents();
        state.ResumeTiming();
        window->nextQuestion();
        if (variant == 2)
            QApplication::processEvents();
    }
    // The share of steps that followed a verdict: 1 when every step moved on.
    state.counters["moved"] = double(steps) / double(std::max<std::int64_t>(state.iterations(), 1));
    recorder.flush();
}
BENCHMARK(BM_NextStudyQuestion)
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
