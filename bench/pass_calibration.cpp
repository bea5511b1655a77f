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
// Usage: bench_pass_calibration [learners [state-strength first-try-strength gap-minutes]]
// (1500 learners and the program's model by default; the other three try another model.)
#include "officialpools.h"
#include "pool/questionnumber.h"
#include "progress/passchance.h"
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int learners = argc > 1 ? std::max(1, atoi(argv[1])) : 1500;
    QTemporaryDir dir;
    const std::shared_ptr<const pool::Database> database = officialpools::open(dir);
    if (!database) {
        std::fprintf(stderr, "The official pools could not be imported.\n");
        return 1;
    }
    const QStringList live = progress::liveQuestions(*database, u'T');
    progress::PassModel model;
    model.draws = 0;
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
    return 0;
}
