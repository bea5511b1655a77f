// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a predicted pass chance comes true. Simulated learners of the Technician pool study
// day by day as the study window asks them (the study scheduler picks every question); each
// question is either known (answered right 95 times in 100) or not (a guess, 1 in 4), a
// question shown with its right answer becomes known with the learner's learning rate, and a
// known question may be forgotten overnight. After each day the pass chance is predicted
// from the answers alone, and one practice exam is drawn and answered with the learner's true
// chances. The predictions are put in deciles; each decile's mean prediction is set against
// the share of its exams passed. Prints the table and the mean absolute calibration error.
//
// With a progress store, it sets the estimate made just before each practice exam in the store
// against the exam's result instead (the Brier score: the mean of (chance - passed)^2).
// "--fill FOLDER" first writes a store there, through the program's own store, from one
// simulated learner who studies for three weeks and takes a practice exam most evenings.
//
// Usage: bench_pass_calibration [learners [state-strength first-try-strength gap-minutes]]
//        (1500 learners and the program's model by default; the other three try another model)
//        bench_pass_calibration --store FOLDER
//        bench_pass_calibration --fill FOLDER
#include "officialpools.h"
#include "pool/question.h"
#include "pool/questionnumber.h"
#include "progress/passchance.h"
#include "progress/store.h"
#include "study/scheduler.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <random>

namespace {

constexpr double kKnownChance = 0.95;
constexpr double kGuessChance = 0.25;

struct Prediction {
    double predicted = 0.0;
    double low = 0.0; // the range the window shows
    double high = 0.0;
    double truePassChance = 0.0; // from the learner's true chances, exactly
    bool passed = false;         // the one simulated exam
};

struct Learner {
    double priorKnowledge; // share of the questions known before studying
    double learningRate;   // chance that seeing the right answer teaches the question
    double forgetting;     // chance per night that a known question is forgotten
    int days;
    int answersPerDay;
};

class Simulation {
public:
    Simulation(const QStringList& live, const progress::PassModel& model, quint64 seed)
        : m_live(live)
        , m_model(model)
        , m_random(seed)
    {
        QHash<QString, int> groupIndex;
        for (int q = 0; q < int(live.size()); ++q) {
            const QString group = pool::groupOf(live[q]);
            if (!groupIndex.contains(group)) {
                groupIndex.insert(group, int(m_groups.size()));
                m_groups.emplace_back();
            }
            m_groups[std::size_t(groupIndex.value(group))].push_back(q);
        }
    }

    void run(const Learner& learner, std::vector<Prediction>& out)
    {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<bool> known(std::size_t(m_live.size()));
        for (std::size_t q = 0; q < known.size(); ++q)
            known[q] = unit(m_random) < learner.priorKnowledge;

        QDateTime now(QDate(2027, 1, 4), QTime(18, 0));
        study::Scheduler scheduler(
            m_live, [&now] { return now; },
            [this] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random); });
        std::vector<progress::Store::PoolAnswer> answers;
        for (int day = 0; day < learner.days; ++day) {
            scheduler.startSession();
            for (int a = 0; a < learner.answersPerDay; ++a) {
                std::optional<int> index = scheduler.next();
                if (!index) {
                    scheduler.includeNotDue();
                    index = scheduler.next();
                    if (!index)
                        break;
                }
                const auto q = std::size_t(*index);
                const bool correct = unit(m_random) < (known[q] ? kKnownChance : kGuessChance);
                scheduler.answer(correct);
                answers.push_back({m_live[qsizetype(q)], correct, now.toMSecsSinceEpoch()});
                // The verdict shows the right answer.
                if (!known[q] && unit(m_random) < learner.learningRate)
                    known[q] = true;
                now = now.addSecs(30);
            }
            out.push_back(predict(answers, known));
            for (std::size_t q = 0; q < known.size(); ++q) {
                if (known[q] && unit(m_random) < learner.forgetting)
                    known[q] = false;
            }
            now = QDateTime(now.date().addDays(1), QTime(18, 0));
        }
    }

private:
    Prediction predict(const std::vector<progress::Store::PoolAnswer>& answers,
                       const std::vector<bool>& known)
    {
        const std::optional<progress::PassEstimate> estimate =
            progress::estimatePass(m_live, answers, m_model);
        Prediction prediction;
        prediction.predicted = estimate ? estimate->passChance : 0.0;
        prediction.low = estimate ? estimate->low : 0.0;
        prediction.high = estimate ? estimate->high : 0.0;
        std::vector<double> groupChances;
        int score = 0;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (const std::vector<int>& group : m_groups) {
            double sum = 0.0;
            for (int q : group)
                sum += known[std::size_t(q)] ? kKnownChance : kGuessChance;
            groupChances.push_back(sum / double(group.size()));
            const int asked =
                group[std::uniform_int_distribution<std::size_t>(0, group.size() - 1)(m_random)];
            const double chance = known[std::size_t(asked)] ? kKnownChance : kGuessChance;
            score += unit(m_random) < chance ? 1 : 0;
        }
        const int mark = pool::passMark(int(m_groups.size()));
        prediction.truePassChance =
            progress::chanceOfAtLeast(progress::scoreDistribution(groupChances), mark);
        prediction.passed = score >= mark;
        return prediction;
    }

    QStringList m_live;
    progress::PassModel m_model;
    std::mt19937_64 m_random;
    std::vector<std::vector<int>> m_groups;
};

// One learner who studies for three weeks and takes a practice exam most evenings, written
// to a progress store in `folder` as the program records answers and exams.
bool fillStore(const QString& folder, const pool::Database& database)
{
    progress::Store::OpenResult opened = progress::Store::open(folder);
    auto* store = std::get_if<progress::Store::Opened>(&opened);
    if (!store)
        return false;
    const QStringList live = pool::questionsOf(database, u'T').numbers;
    const progress::PoolKey pool = progress::poolKeyFor(&database, QStringLiteral("T"));
    std::mt19937_64 random(314);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<bool> known(std::size_t(live.size()));
    for (std::size_t q = 0; q < known.size(); ++q)
        known[q] = unit(random) < 0.2;
    QHash<QString, std::vector<int>> groups;
    QStringList groupOrder;
    for (int q = 0; q < int(live.size()); ++q) {
        const QString group = pool::groupOf(live[q]);
        if (!groups.contains(group))
            groupOrder << group;
        groups[group].push_back(q);
    }
    QDateTime now(QDate(2027, 1, 4), QTime(18, 0), Qt::UTC);
    study::Scheduler scheduler(
        live, [&now] { return now; },
        [&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); });
    for (int day = 0; day < 21; ++day) {
        std::vector<progress::AnswerRecord> answers;
        scheduler.startSession();
        for (int a = 0; a < 90; ++a) {
            std::optional<int> index = scheduler.next();
            if (!index) {
                scheduler.includeNotDue();
                if (!(index = scheduler.next()))
                    break;
            }
            const auto q = std::size_t(*index);
            const bool correct = unit(random) < (known[q] ? kKnownChance : kGuessChance);
            scheduler.answer(correct);
            answers.push_back(
                {pool, live[qsizetype(q)], correct, now, progress::AnswerSource::Study});
            if (!known[q] && unit(random) < 0.35)
                known[q] = true;
            now = now.addSecs(30);
        }
        if (store->store->addAnswers(answers))
            return false;
        if (day % 4 != 3) {
            now = now.addSecs(600);
            progress::ExamRecord exam{pool, now, {}, pool::passMark(int(groupOrder.size()))};
            double trueExpected = 0.0;
            for (const QString& group : groupOrder) {
                for (int q : groups[group])
                    trueExpected += (known[std::size_t(q)] ? kKnownChance : kGuessChance) /
                                    double(groups[group].size());
            }
            std::printf("%s: the learner's true expected score %.1f\n",
                        qPrintable(progress::localTimeText(now.toMSecsSinceEpoch())), trueExpected);
            for (const QString& group : groupOrder) {
                const std::vector<int>& members = groups[group];
                const int q = members[std::uniform_int_distribution<std::size_t>(0, members.size() -
                                                                                        1)(random)];
                const bool correct =
                    unit(random) < (known[std::size_t(q)] ? kKnownChance : kGuessChance);
                exam.questions.push_back({live[q], correct ? 1 : 2, 1});
                scheduler.applyAnswer(live[q], correct, now.toMSecsSinceEpoch());
            }
            if (store->store->addExam(exam))
                return false;
        }
        for (std::size_t q = 0; q < known.size(); ++q) {
            if (known[q] && unit(random) < 0.01)
                known[q] = false;
        }
        now = QDateTime(now.date().addDays(1), QTime(18, 0), Qt::UTC);
    }
    return true;
}

// The estimate made just before each practice exam of the store, against its result.
int replayStore(const QString& folder, const pool::Database& database)
{
    progress::Store::OpenResult opened = progress::Store::open(folder);
    auto* store = std::get_if<progress::Store::Opened>(&opened);
    if (!store) {
        std::fprintf(stderr, "The progress store cannot be opened.\n");
        return 1;
    }
    auto read = store->store->history();
    auto* history = std::get_if<progress::History>(&read);
    if (!history) {
        std::fprintf(stderr, "The progress store cannot be read.\n");
        return 1;
    }
    std::printf("%-17s %-10s %10s %9s %8s %7s\n", "exam", "class", "predicted", "expected", "score",
                "passed");
    double brier = 0.0;
    int exams = 0;
    for (const progress::History::Exam& exam : history->exams) {
        const progress::PoolKey& pool = history->pools.at(std::size_t(exam.pool));
        if (!(progress::poolKeyFor(&database, QString(pool.element)) == pool))
            continue;
        std::vector<progress::Store::PoolAnswer> before;
        for (const progress::History::Answer& answer : history->answers) {
            if (answer.pool == exam.pool && answer.answeredAtMs < exam.finishedAtMs)
                before.push_back({answer.question, answer.correct, answer.answeredAtMs});
        }
        const std::optional<progress::PassEstimate> estimate =
            progress::estimatePass(pool::questionsOf(database, pool.element).numbers, before);
        const double predicted = estimate ? estimate->passChance : 0.0;
        brier +=
            (predicted - (exam.passed() ? 1.0 : 0.0)) * (predicted - (exam.passed() ? 1.0 : 0.0));
        ++exams;
        std::printf("%-17s %-10s %9.1f%% %9.1f %4d/%-3d %7s\n",
                    qPrintable(progress::localTimeText(exam.finishedAtMs)),
                    qPrintable(progress::elementName(pool.element)), 100.0 * predicted,
                    estimate ? estimate->expectedScore : 0.0, exam.score,
                    int(exam.questions.size()), exam.passed() ? "yes" : "no");
    }
    if (exams == 0) {
        std::printf("No practice exams of the pools in use.\n");
        return 0;
    }
    std::printf("Brier score over %d exams: %.3f (always saying 50%%: 0.250)\n", exams,
                brier / exams);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("--store") || mode == QStringLiteral("--fill")) {
        QTemporaryDir poolDir;
        const std::shared_ptr<const pool::Database> official = officialpools::open(poolDir);
        if (!official) {
            std::fprintf(stderr, "The official pools could not be imported.\n");
            return 1;
        }
        const QString folder = QString::fromLocal8Bit(argv[2]);
        if (mode == QStringLiteral("--fill") && !fillStore(folder, *official)) {
            std::fprintf(stderr, "The progress store cannot be written.\n");
            return 1;
        }
        return replayStore(folder, *official);
    }
    const int learners = argc > 1 ? std::max(1, atoi(argv[1])) : 1500;
    QTemporaryDir dir;
    const std::shared_ptr<const pool::Database> database = officialpools::open(dir);
    if (!database) {
        std::fprintf(stderr, "The official pools could not be imported.\n");
        return 1;
    }
    const QStringList live = pool::questionsOf(*database, u'T').numbers;
    progress::PassModel model;
    if (argc > 4) {
        model.stateStrength = atof(argv[2]);
        model.firstTryStrength = atof(argv[3]);
        model.nextAnswerGapMs = qint64(atof(argv[4]) * 60000);
    }
    std::printf("Model: state strength %.1f, first-try strength %.1f, next answer after %lld "
                "minutes\n",
                model.stateStrength, model.firstTryStrength,
                static_cast<long long>(model.nextAnswerGapMs / 60000));
    Simulation simulation(live, model, 2027);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Prediction> predictions;
    for (int l = 0; l < learners; ++l) {
        Learner learner;
        learner.priorKnowledge = 0.6 * unit(random);
        learner.learningRate = 0.15 + 0.5 * unit(random);
        learner.forgetting = 0.03 * unit(random);
        learner.days = 1 + int(40 * unit(random));
        learner.answersPerDay = 10 + int(140 * unit(random));
        simulation.run(learner, predictions);
    }

    struct Decile {
        int count = 0;
        double predicted = 0.0;
        double truePassChance = 0.0;
        int passed = 0;
    };
    std::array<Decile, 10> deciles{};
    for (const Prediction& p : predictions) {
        Decile& decile = deciles[std::size_t(std::min(9, int(p.predicted * 10.0)))];
        ++decile.count;
        decile.predicted += p.predicted;
        decile.truePassChance += p.truePassChance;
        decile.passed += p.passed ? 1 : 0;
    }
    std::printf("Technician, %lld questions; %d learners, %zu predictions (one a day)\n",
                static_cast<long long>(live.size()), learners, predictions.size());
    std::printf("%-9s %8s %10s %12s %14s\n", "predicted", "count", "mean pred", "exams passed",
                "true chance");
    double weightedError = 0.0;
    double meanError = 0.0;
    int filled = 0;
    for (std::size_t d = 0; d < deciles.size(); ++d) {
        const Decile& decile = deciles[d];
        if (decile.count == 0)
            continue;
        const double predicted = 100.0 * decile.predicted / decile.count;
        const double passed = 100.0 * decile.passed / decile.count;
        const double truth = 100.0 * decile.truePassChance / decile.count;
        std::printf("%3zu-%3zu%%  %8d %9.1f%% %11.1f%% %13.1f%%\n", d * 10, d * 10 + 10,
                    decile.count, predicted, passed, truth);
        weightedError += std::abs(predicted - passed) * decile.count;
        meanError += std::abs(predicted - passed);
        ++filled;
    }
    std::printf("Mean absolute calibration error: %.1f points over the deciles, %.1f points "
                "weighted by predictions\n",
                meanError / filled, weightedError / double(predictions.size()));

    // How often the range holds the learner's true pass chance (10th to 90th percentile: 80%
    // of the time, were it exact), over all predictions and over those between 10% and 90%.
    std::array<int, 2> inside{};
    std::array<int, 2> below{};
    std::array<int, 2> counted{};
    for (const Prediction& p : predictions) {
        for (int middle = 0; middle < 2; ++middle) {
            if (middle == 1 && (p.predicted < 0.1 || p.predicted > 0.9))
                continue;
            ++counted[std::size_t(middle)];
            // Within half a point: a range of 0% to 0% holds a true chance of 0.2%.
            if (p.truePassChance < p.low - 0.005)
                ++below[std::size_t(middle)];
            else if (p.truePassChance <= p.high + 0.005)
                ++inside[std::size_t(middle)];
        }
    }
    for (int middle = 0; middle < 2; ++middle) {
        const auto m = std::size_t(middle);
        if (counted[m] == 0)
            continue;
        std::printf("%s: the true pass chance within the range %.1f%%, below it %.1f%%, above "
                    "it %.1f%% (%d predictions)\n",
                    middle == 0 ? "All predictions" : "Predictions of 10% to 90%",
                    100.0 * inside[m] / counted[m], 100.0 * below[m] / counted[m],
                    100.0 * (counted[m] - inside[m] - below[m]) / counted[m], counted[m]);
    }
    return 0;
}
