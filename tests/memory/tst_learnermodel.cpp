// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/fit.h"
#include "memory/forecast.h"

#include <QTest>
#include <cmath>
#include <random>

namespace {

constexpr qint64 kStart = 1767225600000; // 2026-01-01 00:00 UTC
constexpr qint64 kMinute = 60'000;
constexpr qint64 kDay = memory::kDayMs;

// A class of ten subelements (T1 … T9, T0) of three groups of four questions each.
QStringList aClass()
{
    QStringList numbers;
    for (const char digit : {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}) {
        for (const char group : {'A', 'B', 'C'}) {
            for (int n = 1; n <= 4; ++n)
                numbers << QStringLiteral("T%1%2%3")
                               .arg(QChar(digit))
                               .arg(QChar(group))
                               .arg(n, 2, 10, QLatin1Char('0'));
        }
    }
    return numbers;
}

// "T1A01+ @0d19h": an answer to a question, right or wrong, at a moment after kStart.
struct Given {
    QString number;
    bool correct = false;
    qint64 atMs = 0;
};

// Every question of the subelements answered on each of these days, at 19:00, `right` of
// them right (the first ones of each group).
std::vector<Given> studyDays(const QStringList& subelements, const std::vector<int>& days,
                             int rightOfFour = 4)
{
    std::vector<Given> given;
    for (int day : days) {
        qint64 at = kStart + day * kDay + 19 * 3600'000LL;
        for (const QString& number : aClass()) {
            if (!subelements.contains(number.left(2)))
                continue;
            const int n = number.right(2).toInt();
            given.push_back({number, n <= rightOfFour, at});
            at += kMinute;
        }
    }
    return given;
}

memory::Learner learnerOf(const std::vector<Given>& given, qint64 shiftMs = 0)
{
    memory::Learner learner(aClass());
    for (const Given& g : given)
        learner.apply(g.number, g.correct, g.atMs + shiftMs);
    return learner;
}

double meanChance(const memory::Learner& learner, qint64 atMs, const QString& subelement = {})
{
    double sum = 0.0;
    int count = 0;
    for (int q = 0; q < learner.questionCount(); ++q) {
        if (subelement.isEmpty() || learner.number(q).startsWith(subelement)) {
            sum += learner.chance(q, atMs);
            ++count;
        }
    }
    return sum / count;
}

const QStringList kAll = {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T0"};

} // namespace

Q_DECLARE_METATYPE(std::vector<Given>)

class LearnerModelTest : public QObject {
    Q_OBJECT
private slots:
    void forgettingCurve_data();
    void forgettingCurve();
    void reviewsMoveTheMemory_data();
    void reviewsMoveTheMemory();
    void historiesMoveTheFigure_data();
    void historiesMoveTheFigure();
    void guessingIsNotKnowing();
    void unseenQuestionsLeanOnWhatIsKnown();
    void aSubelementNeverTriedWidensTheRange();
    void answersMayComeInAnyOrder();
    void learnedMeansAWeekFromNow();
    void fitRecoversParameters_data();
    void fitRecoversParameters();
    void studyRaisesTheForecast();
    void scoreDistribution_data();
    void scoreDistribution();
};

void LearnerModelTest::forgettingCurve_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("decay");
    QTest::addColumn<double>("recall");
    // Worked by hand from R = (1 + F t / S)^-d with F = 0.9^(-1/d) - 1.
    QTest::addRow("just reviewed") << 0.0 << 3.0 << 0.5 << 1.0;
    QTest::addRow("one stability later") << 3.0 << 3.0 << 0.5 << 0.9;
    QTest::addRow("ten days on a memory of 3.173") << 10.0 << 3.173 << 0.5 << 0.758259;
    QTest::addRow("one stability later, a flatter curve") << 7.0 << 7.0 << 0.2 << 0.9;
    QTest::addRow("a month on 2 days, d = 0.2") << 30.0 << 2.0 << 0.2 << 0.614609;
}

void LearnerModelTest::forgettingCurve()
{
    QFETCH(double, days);
    QFETCH(double, stability);
    QFETCH(double, decay);
    QFETCH(double, recall);
    QVERIFY(std::abs(memory::retrievability(days, stability, decay) - recall) < 1e-5);
    if (recall < 1.0)
        QVERIFY(std::abs(memory::intervalDays(stability, recall, decay) - days) < 1e-3);
}

void LearnerModelTest::reviewsMoveTheMemory_data()
{
    QTest::addColumn<bool>("recalled");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    // FSRS-5's formulas and defaults, worked by hand from a memory of 3.173 days and
    // difficulty 5.2824 (a first answer recalled), reviewed when its recall is 0.9.
    QTest::addRow("recalled after 3.173 days") << true << 3.173 << 11.13126 << 5.27297;
    QTest::addRow("forgotten after 3.173 days") << false << 3.173 << 1.06688 << 6.79693;
    // Minutes later, one sitting: a right answer adds nothing.
    QTest::addRow("recalled minutes later") << true << 0.01 << 3.173 << 5.27297;
}

void LearnerModelTest::reviewsMoveTheMemory()
{
    QFETCH(bool, recalled);
    QFETCH(double, days);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    const memory::Parameters defaults;
    const memory::MemoryState first = memory::firstState(true, defaults);
    QVERIFY(std::abs(first.stability - 3.173) < 1e-9);
    QVERIFY(std::abs(first.difficulty - 5.282434) < 1e-5);
    QCOMPARE(memory::firstState(false, defaults).stability, 0.40255);
    const double recall = memory::retrievability(days, first.stability);
    const memory::MemoryState next = memory::reviewedState(first, days, recall, recalled, defaults);
    QVERIFY2(std::abs(next.stability - stability) < 1e-4,
             qPrintable(QString::number(next.stability)));
    QVERIFY2(std::abs(next.difficulty - difficulty) < 1e-4,
             qPrintable(QString::number(next.difficulty)));
}

void LearnerModelTest::historiesMoveTheFigure_data()
{
    QTest::addColumn<std::vector<Given>>("lower");
    QTest::addColumn<std::vector<Given>>("higher");
    QTest::addColumn<qint64>("atMs");
    const qint64 day30 = kStart + 30 * kDay + 12 * 3600'000LL;
    const std::vector<Given> studied = studyDays(kAll, {0, 1, 3, 7, 14, 27});
    // The same answers three weeks earlier: more forgotten by now.
    std::vector<Given> earlier = studied;
    for (Given& g : earlier)
        g.atMs -= 21 * kDay;
    QTest::addRow("a break lowers it") << earlier << studied << day30;
    // Wrong at first, right lately, against right at first and wrong lately.
    std::vector<Given> improved = studyDays(kAll, {0, 1, 3}, 1);
    for (const Given& g : studyDays(kAll, {10, 20, 27}, 4))
        improved.push_back(g);
    std::vector<Given> declined = studyDays(kAll, {0, 1, 3}, 4);
    for (const Given& g : studyDays(kAll, {10, 20, 27}, 1))
        declined.push_back(g);
    QTest::addRow("recent answers weigh more") << declined << improved << day30;
    // A wrong answer and two right ones minutes later are no run of three: spacing is.
    std::vector<Given> massed;
    std::vector<Given> spaced;
    for (const QString& number : aClass()) {
        massed.push_back({number, false, kStart});
        massed.push_back({number, true, kStart + 2 * kMinute});
        massed.push_back({number, true, kStart + 4 * kMinute});
        spaced.push_back({number, false, kStart});
        spaced.push_back({number, true, kStart + 2 * kDay});
        spaced.push_back({number, true, kStart + 6 * kDay});
    }
    QTest::addRow("spacing beats massing") << massed << spaced << kStart + 20 * kDay;
}

void LearnerModelTest::historiesMoveTheFigure()
{
    QFETCH(std::vector<Given>, lower);
    QFETCH(std::vector<Given>, higher);
    QFETCH(qint64, atMs);
    const memory::Learner low = learnerOf(lower);
    const memory::Learner high = learnerOf(higher);
    QVERIFY2(meanChance(low, atMs) < meanChance(high, atMs) - 0.02,
             qPrintable(QStringLiteral("%1 against %2")
                            .arg(meanChance(low, atMs))
                            .arg(meanChance(high, atMs))));
    QVERIFY(memory::outlookAt(low, atMs, {0}).expectedScore <
            memory::outlookAt(high, atMs, {0}).expectedScore);
}

void LearnerModelTest::guessingIsNotKnowing()
{
    // Answers a minute apart count once: three right answers in one sitting leave the memory
    // where one did, and a guess is still a guess a month on.
    const std::vector<Given> once = {{"T1A01", false, kStart}, {"T1A01", true, kStart + kDay}};
    std::vector<Given> drilled = once;
    for (int i = 1; i <= 3; ++i)
        drilled.push_back({"T1A01", true, kStart + kDay + i * kMinute});
    const qint64 later = kStart + 30 * kDay;
    const memory::Learner a = learnerOf(once);
    const memory::Learner b = learnerOf(drilled);
    const int q = a.indexOf(QStringLiteral("T1A01"));
    QVERIFY(std::abs(a.question(q).state.stability / b.question(q).state.stability - 1.0) < 0.01);
    // Long forgotten, a question is still answered right by a guess now and then.
    const double guess = a.parameters().guessRate;
    QVERIFY(a.recall(q, kStart + 3650 * kDay) < 0.2);
    QVERIFY(a.chance(q, kStart + 3650 * kDay) > guess);
    QVERIFY(a.chance(q, later) < 1.0);
}

void LearnerModelTest::unseenQuestionsLeanOnWhatIsKnown()
{
    // Nothing answered: a guess. First answers right in T1 raise T1's unseen questions most,
    // and the others a little, towards the class's level.
    const memory::Learner none(aClass());
    const double guess = none.parameters().guessRate;
    QVERIFY(std::abs(none.unseenChance(none.indexOf("T2A01")) - guess) < 1e-9);
    std::vector<Given> given;
    for (int n = 1; n <= 4; ++n) {
        for (const char* group : {"T1A", "T1B"})
            given.push_back(
                {QStringLiteral("%1%2").arg(QLatin1String(group)).arg(n, 2, 10, QLatin1Char('0')),
                 true, kStart});
    }
    const memory::Learner knows = learnerOf(given);
    const double t1 = knows.unseenChance(knows.indexOf("T1C01"));
    const double t2 = knows.unseenChance(knows.indexOf("T2A01"));
    QVERIFY2(t1 > t2 && t2 > guess,
             qPrintable(QStringLiteral("%1 %2 %3").arg(t1).arg(t2).arg(guess)));
}

void LearnerModelTest::aSubelementNeverTriedWidensTheRange()
{
    const qint64 at = kStart + 15 * kDay;
    const memory::Learner everywhere = learnerOf(studyDays(kAll, {0, 1, 3, 7, 14}, 3));
    const memory::Learner two = learnerOf(studyDays({"T1", "T6"}, {0, 1, 3, 7, 14}, 3));
    const memory::Outlook wide = memory::outlookAt(two, at);
    const memory::Outlook narrow = memory::outlookAt(everywhere, at);
    QVERIFY(two.answerCount() > 0);
    QVERIFY(wide.fewTried());
    QVERIFY(!narrow.fewTried());
    QCOMPARE(wide.subelementsTried, 2);
    // Wider in expected-score terms: the draws of the unseen subelements spread it.
    QVERIFY2(wide.high - wide.low >= narrow.high - narrow.low,
             qPrintable(QStringLiteral("%1-%2 against %3-%4")
                            .arg(wide.low)
                            .arg(wide.high)
                            .arg(narrow.low)
                            .arg(narrow.high)));
    // And the same draws every time.
    const memory::Outlook again = memory::outlookAt(two, at);
    QCOMPARE(again.low, wide.low);
    QCOMPARE(again.high, wide.high);
}

void LearnerModelTest::answersMayComeInAnyOrder()
{
    // A progress file from another computer brings older answers after newer ones.
    std::vector<Given> given = studyDays(kAll, {0, 2, 5, 9}, 3);
    const memory::Learner inOrder = learnerOf(given);
    std::mt19937 random(3);
    std::shuffle(given.begin(), given.end(), random);
    const memory::Learner shuffled = learnerOf(given);
    for (int q = 0; q < inOrder.questionCount(); ++q) {
        QVERIFY(std::abs(inOrder.question(q).state.stability -
                         shuffled.question(q).state.stability) < 1e-9);
        QCOMPARE(inOrder.question(q).lastAnswerMs, shuffled.question(q).lastAnswerMs);
    }
    QCOMPARE(inOrder.history().size(), shuffled.history().size());
}

void LearnerModelTest::learnedMeansAWeekFromNow()
{
    // Reviewed right, spaced, a few times: learned for a while, then no more as it fades.
    const std::vector<Given> given = {{"T1A01", true, kStart},
                                      {"T1A01", true, kStart + 3 * kDay},
                                      {"T1A01", true, kStart + 10 * kDay},
                                      {"T1A01", true, kStart + 30 * kDay}};
    const memory::Learner learner = learnerOf(given);
    const int q = learner.indexOf("T1A01");
    const qint64 after = kStart + 30 * kDay + 3600'000;
    QVERIFY(learner.isLearned(q, after));
    QVERIFY(learner.box(q, after) >= memory::kLearnedBox);
    const qint64 due = learner.dueAtMs(q);
    QVERIFY(due > after);
    QVERIFY(!learner.isLearned(q, due));
    QVERIFY(std::abs(learner.recall(q, due) - memory::kTargetRetention) < 1e-3);
    // A wrong answer: box 1, due at once.
    memory::Learner missed = learner;
    missed.apply(q, false, after + kDay);
    QCOMPARE(missed.box(q, after + kDay), 1);
    QVERIFY(!missed.isLearned(q, after + kDay));
}

void LearnerModelTest::fitRecoversParameters_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("guess");
    QTest::addRow("forgets fast, guesses a quarter") << 0.5 << 0.25;
    QTest::addRow("usual") << 1.0 << 0.3;
    QTest::addRow("forgets slowly, eliminates") << 2.0 << 0.35;
}

void LearnerModelTest::fitRecoversParameters()
{
    QFETCH(double, scale);
    QFETCH(double, guess);
    // Answers drawn from the model itself with known parameters.
    memory::Parameters truth;
    truth.forgettingScale = scale;
    truth.guessRate = guess;
    memory::Learner simulated(aClass(), truth);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int day = 0; day < 60; ++day) {
        for (int i = 0; i < 40; ++i) {
            const qint64 at = kStart + day * kDay + 19 * 3600'000LL + i * kMinute;
            const int q = int(unit(random) * simulated.questionCount());
            simulated.apply(q, unit(random) < simulated.chance(q, at), at);
        }
    }
    memory::Learner fresh(aClass());
    for (const memory::Learner::Answer& answer : simulated.history())
        fresh.apply(answer.question, answer.correct, answer.atMs);
    const memory::Fit fit = memory::fitLearner(fresh);
    QVERIFY(fit.fitted);
    const double gotScale = fit.parameters.forgettingScale;
    QVERIFY2(gotScale > scale / 1.4 && gotScale < scale * 1.4,
             qPrintable(QString::number(gotScale)));
    QVERIFY2(std::abs(fit.parameters.guessRate - guess) < 0.1,
             qPrintable(QString::number(fit.parameters.guessRate)));
    // The fit explains the answers at least as well as the truth does.
    QVERIFY(memory::logLikelihood(fresh, fit.parameters) >=
            memory::logLikelihood(fresh, truth) - 1.0);
    QVERIFY(fit.scaleError > 0.0 && fit.scaleError < memory::kUsualScaleError);
}

void LearnerModelTest::studyRaisesTheForecast()
{
    // Half the class studied a little; an exam in 30 days.
    const memory::Learner learner = learnerOf(studyDays({"T1", "T2", "T3", "T4", "T5"}, {0, 1}, 3));
    const qint64 now = kStart + 2 * kDay;
    const qint64 exam = kStart + 32 * kDay;
    const double stopped = memory::outlookAt(learner, exam, {0}).passChance;
    const double fewer =
        memory::outlookAt(memory::afterPlan(learner, now, exam, {10}), exam, {0}).expectedScore;
    const double more =
        memory::outlookAt(memory::afterPlan(learner, now, exam, {40}), exam, {0}).expectedScore;
    QVERIFY(fewer > memory::outlookAt(learner, exam, {0}).expectedScore);
    QVERIFY(more > fewer);
    // The answers a day that reach a pass chance do reach it, and fewer do not.
    const std::optional<int> perDay = memory::answersPerDayFor(learner, now, exam, 0.9);
    QVERIFY(perDay.has_value());
    QVERIFY(stopped < 0.9);
    QVERIFY(
        memory::outlookAt(memory::afterPlan(learner, now, exam, {*perDay}), exam, {0}).passChance >=
        0.9);
    if (*perDay > 5)
        QVERIFY(memory::outlookAt(memory::afterPlan(learner, now, exam, {*perDay - 5}), exam, {0})
                    .passChance < 0.9 + 1e-9);
    // The plan changes a copy, never the learner.
    QCOMPARE(learner.answerCount(),
             int(studyDays({"T1", "T2", "T3", "T4", "T5"}, {0, 1}, 3).size()));
}

void LearnerModelTest::scoreDistribution_data()
{
    QTest::addColumn<std::vector<double>>("chances");
    QTest::addColumn<std::vector<double>>("scores");
    QTest::addRow("no question") << std::vector<double>{} << std::vector<double>{1.0};
    QTest::addRow("two coins") << std::vector<double>{0.5, 0.5}
                               << std::vector<double>{0.25, 0.5, 0.25};
    QTest::addRow("three different")
        << std::vector<double>{0.5, 0.2, 1.0} << std::vector<double>{0.0, 0.4, 0.5, 0.1};
}

void LearnerModelTest::scoreDistribution()
{
    QFETCH(std::vector<double>, chances);
    QFETCH(std::vector<double>, scores);
    const std::vector<double> got = memory::scoreDistribution(chances);
    QCOMPARE(got.size(), scores.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        QVERIFY(std::abs(got[i] - scores[i]) < 1e-12);
    QVERIFY(std::abs(memory::chanceOfAtLeast(got, 2) -
                     (scores.size() > 2 ? scores[2] + (scores.size() > 3 ? scores[3] : 0.0)
                                        : 0.0)) < 1e-12);
}

QTEST_GUILESS_MAIN(LearnerModelTest)
#include "tst_learnermodel.moc"
