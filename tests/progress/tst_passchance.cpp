// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/question.h"
#include "progress/passchance.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using progress::PassModel;
using progress::Store;

Q_DECLARE_METATYPE(progress::ExamDatePlan)

namespace {

using Answers = std::vector<Store::PoolAnswer>;

// Answers two hours apart (or `minutesApart`), in the order given: "T1A01+" right,
// "T1A01-" wrong.
Answers answersOf(const QStringList& given, int minutesApart = 120)
{
    Answers answers;
    qint64 at = 1790000000000;
    for (const QString& answer : given)
        answers.push_back({answer.chopped(1), answer.endsWith(u'+'), at += minutesApart * 60000});
    return answers;
}

// Every question of the list answered rightly, `rounds` times over.
QStringList allRight(const QStringList& numbers, int rounds)
{
    QStringList given;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& number : numbers)
            given << number + u'+';
    }
    return given;
}

// Every question of a class of `groups` groups of `perGroup` questions each.
QStringList classOf(int groups, int perGroup)
{
    QStringList numbers;
    for (int g = 0; g < groups; ++g) {
        const QString group =
            QStringLiteral("T%1%2").arg((g / 26 + 1) % 10).arg(QChar(u'A' + g % 26));
        for (int q = 1; q <= perGroup; ++q)
            numbers << group + QStringLiteral("%1").arg(q, 2, 10, QChar(u'0'));
    }
    return numbers;
}

// A model whose figures are easy to follow by hand: the guessing rate counts as 4 first
// answers (1 right, 3 wrong), each state's share as 2 next answers, 1 right and 1 wrong.
PassModel handModel()
{
    PassModel model;
    model.firstTryStrength = 4.0;
    model.statePriors = {0.5, 0.5, 0.5, 0.5, 0.5};
    model.stateStrength = 2.0;
    model.draws = 0;
    return model;
}

double chanceOf(const progress::PassEstimate& estimate, const QString& number)
{
    for (const progress::QuestionChance& question : estimate.questions) {
        if (question.number == number)
            return question.chance;
    }
    return -1.0;
}

} // namespace

class PassChanceTest : public QObject {
    Q_OBJECT
private slots:
    void percentText_data();
    void percentText();
    void passChanceText_data();
    void passChanceText();
    void scoreDistribution_data();
    void scoreDistribution();
    void chanceOfAtLeast_data();
    void chanceOfAtLeast();
    void noEstimateWithoutAnswers_data();
    void noEstimateWithoutAnswers();
    void questionChance_data();
    void questionChance();
    void groupsMakeTheExam();
    void studyNext_data();
    void studyNext();
    void manyRightAnswersGiveHighChanceAndNarrowRange();
    void fewAnswersGiveWideRange();
    void rangeIsTheSameEachTime();
    void liveQuestionsLeaveOutUnscorable();
    void examDatePlan_data();
    void examDatePlan();
};

void PassChanceTest::scoreDistribution_data()
{
    QTest::addColumn<std::vector<double>>("chances");
    QTest::addColumn<std::vector<double>>("expected");
    QTest::addRow("no question") << std::vector<double>{} << std::vector<double>{1.0};
    QTest::addRow("one coin") << std::vector<double>{0.5} << std::vector<double>{0.5, 0.5};
    QTest::addRow("two coins") << std::vector<double>{0.5, 0.5}
                               << std::vector<double>{0.25, 0.5, 0.25};
    QTest::addRow("sure and impossible")
        << std::vector<double>{1.0, 0.0, 0.5} << std::vector<double>{0.0, 0.5, 0.5, 0.0};
    // 0: .8·.5·.1; 1: .2·.5·.1 + .8·.5·.1 + .8·.5·.9; 2: .2·.5·.1 + .2·.5·.9 + .8·.5·.9;
    // 3: .2·.5·.9.
    QTest::addRow("three different")
        << std::vector<double>{0.2, 0.5, 0.9} << std::vector<double>{0.04, 0.41, 0.46, 0.09};
}

void PassChanceTest::scoreDistribution()
{
    QFETCH(std::vector<double>, chances);
    QFETCH(std::vector<double>, expected);
    const std::vector<double> scores = progress::scoreDistribution(chances);
    QCOMPARE(scores.size(), expected.size());
    for (std::size_t k = 0; k < scores.size(); ++k)
        QVERIFY2(std::abs(scores[k] - expected[k]) < 1e-12, qPrintable(QString::number(k)));
}

void PassChanceTest::chanceOfAtLeast_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<double>("expected");
    QTest::addRow("any score") << 0 << 1.0;
    QTest::addRow("one right") << 1 << 0.75;
    QTest::addRow("both right") << 2 << 0.25;
    QTest::addRow("more than asked") << 3 << 0.0;
}

void PassChanceTest::chanceOfAtLeast()
{
    QFETCH(int, mark);
    QFETCH(double, expected);
    QCOMPARE(progress::chanceOfAtLeast({0.25, 0.5, 0.25}, mark), expected);
}

void PassChanceTest::noEstimateWithoutAnswers_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addRow("no answers") << QStringList();
    QTest::addRow("only questions of another class") << QStringList{"G1A01+", "G1A02-"};
    QTest::addRow("only questions no longer asked") << QStringList{"T1A09+", "T1A09+"};
}

void PassChanceTest::noEstimateWithoutAnswers()
{
    QFETCH(QStringList, answers);
    QVERIFY(!progress::estimatePass(classOf(35, 3), answersOf(answers)).has_value());
}

void PassChanceTest::questionChance_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("minutesApart");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("expected");
    // First answers: (1 + right) / (4 + answered).
    QTest::addRow("never answered, one first answer of two right")
        << QStringList{"T1A01+", "T1B01-"} << 120 << "T1A02" << int(progress::kUnseen) << 2.0 / 6.0;
    // Twice a wrong answer was followed by a right one: after a wrong answer, (1 + 2) / (2 + 2).
    QTest::addRow("wrong, as others were before a right answer")
        << QStringList{"T1A01-", "T1A01+", "T1A02-", "T1A02+", "T1A03-"} << 120 << "T1A03" << 0
        << 3.0 / 4.0;
    // A question asked again minutes later is still in mind: no next answer counts.
    QTest::addRow("right again at once says nothing")
        << QStringList{"T1A01-", "T1A01+", "T1A02-", "T1A02+", "T1A03-"} << 5 << "T1A03" << 0
        << 1.0 / 2.0;
    // Only the latest run counts: right after a wrong answer, in state 1; the one next
    // answer from state 1 was wrong: (1 + 0) / (2 + 1).
    QTest::addRow("the latest run counts")
        << QStringList{"T1A01+", "T1A01-", "T1A01+"} << 120 << "T1A01" << 1 << 1.0 / 3.0;
    // Five right in a row: state 4 from the fourth on; the fifth is the one next answer from
    // state 4, right: (1 + 1) / (2 + 1).
    QTest::addRow("top state") << allRight({"T1A01"}, 5) << 120 << "T1A01"
                               << int(progress::kTopState) << 2.0 / 3.0;
}

void PassChanceTest::questionChance()
{
    QFETCH(QStringList, answers);
    QFETCH(int, minutesApart);
    QFETCH(QString, number);
    QFETCH(int, state);
    QFETCH(double, expected);
    const std::optional<progress::PassEstimate> estimate =
        progress::estimatePass(classOf(2, 3), answersOf(answers, minutesApart), handModel());
    QVERIFY(estimate.has_value());
    const auto question =
        std::find_if(estimate->questions.begin(), estimate->questions.end(),
                     [&number](const progress::QuestionChance& q) { return q.number == number; });
    QVERIFY(question != estimate->questions.end());
    QCOMPARE(question->state, state);
    QVERIFY2(std::abs(chanceOf(*estimate, number) - expected) < 1e-12,
             qPrintable(QString::number(chanceOf(*estimate, number))));
}

void PassChanceTest::groupsMakeTheExam()
{
    // Two groups: T1A of two questions, T1B of one. Never answered: (1 + 1) / (4 + 2); no
    // next answers, so each state has its prior 1/2.
    const QStringList live{"T1A01", "T1A02", "T1B01"};
    const std::optional<progress::PassEstimate> estimate =
        progress::estimatePass(live, answersOf({"T1A01+", "T1B01-"}), handModel());
    QVERIFY(estimate.has_value());
    QCOMPARE(estimate->answers, 2);
    QCOMPARE(estimate->questionCount, 2);
    QCOMPARE(estimate->passMark, 2);
    const double mu = 1.0 / 3.0;
    const double rightOnce = 0.5;
    const double wrongOnce = 0.5;
    QCOMPARE(estimate->groups.size(), std::size_t(2));
    QCOMPARE(estimate->groups[0].group, QStringLiteral("T1A"));
    QCOMPARE(estimate->groups[0].answered, 1);
    QVERIFY(std::abs(estimate->groups[0].chance - (rightOnce + mu) / 2) < 1e-12);
    QVERIFY(std::abs(estimate->groups[1].chance - wrongOnce) < 1e-12);
    const double a = estimate->groups[0].chance;
    const double b = estimate->groups[1].chance;
    QVERIFY(std::abs(estimate->expectedScore - (a + b)) < 1e-12);
    // Two of two is the pass mark: both groups right.
    QVERIFY(std::abs(estimate->passChance - a * b) < 1e-12);
    QCOMPARE(estimate->scoreChances.size(), std::size_t(3));
    // Without draws the range is the estimate itself.
    QCOMPARE(estimate->low, estimate->passChance);
    QCOMPARE(estimate->high, estimate->passChance);
}

void PassChanceTest::studyNext_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("questions");
    // Never answered (1 + 1) / (4 + 2) = 1/3; wrong once 0.2, right once 0.5, learned 0.9.
    // Gain per question to study, (0.9 - chance) / size: T1A 0.57 (one new question),
    // T1B 0.28, T1C 0.14, T1D 0.4 (right once), T1E 0.7 (wrong once).
    QTest::addRow("the weakest per question")
        << QStringList{"T1D01+", "T1E01-"} << QStringList{"T1E", "T1A", "T1D"}
        << QStringList{"T1A01", "T1D01", "T1E01"};
    // T1A01 right five times: learned (state 4, now 2.8 / 3). Never answered 3/7, right once
    // 2/3: T1B 0.25, T1C 0.13, T1D 0.27, T1E 0.73.
    QStringList learned = allRight({"T1A01"}, 5);
    learned << "T1D01+"
            << "T1E01-";
    QTest::addRow("learned groups are not named")
        << learned << QStringList{"T1E", "T1D", "T1B"}
        << QStringList{"T1B01", "T1B02", "T1D01", "T1E01"};
}

void PassChanceTest::studyNext()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, questions);
    const QStringList live{"T1A01", "T1B01", "T1B02", "T1C01", "T1C02",
                           "T1C03", "T1C04", "T1D01", "T1E01"};
    PassModel model = handModel();
    model.statePriors = {0.2, 0.5, 0.6, 0.7, 0.9};
    const std::optional<progress::PassEstimate> estimate =
        progress::estimatePass(live, answersOf(answers), model);
    QVERIFY(estimate.has_value());
    QCOMPARE(estimate->studyNext, expected);
    QCOMPARE(progress::questionsToStudyNext(*estimate), questions);
    QCOMPARE(progress::studyNextTitle(*estimate),
             QStringLiteral("The weakest groups: ") + expected.join(QStringLiteral(", ")));
}

void PassChanceTest::manyRightAnswersGiveHighChanceAndNarrowRange()
{
    const QStringList live = classOf(35, 3);
    const std::optional<progress::PassEstimate> estimate =
        progress::estimatePass(live, answersOf(allRight(live, 6)));
    QVERIFY(estimate.has_value());
    QCOMPARE(estimate->questionCount, 35);
    QCOMPARE(estimate->passMark, 26);
    QVERIFY2(estimate->passChance > 0.95, qPrintable(QString::number(estimate->passChance)));
    QVERIFY(estimate->expectedScore > 30.0);
    QVERIFY2(estimate->high - estimate->low < 0.05,
             qPrintable(QStringLiteral("%1–%2").arg(estimate->low).arg(estimate->high)));
    QVERIFY(estimate->low <= estimate->high);
    // Every question is learned: nothing to study next.
    QVERIFY(estimate->studyNext.isEmpty());
}

void PassChanceTest::fewAnswersGiveWideRange()
{
    // Ten right first answers: the learner may know much of the pool already, or not.
    const QStringList live = classOf(35, 3);
    QStringList given;
    for (int q = 0; q < 10; ++q)
        given << live[q * 9] + u'+';
    const std::optional<progress::PassEstimate> few =
        progress::estimatePass(live, answersOf(given));
    QVERIFY(few.has_value());
    QVERIFY2(few->high - few->low > 0.3,
             qPrintable(QStringLiteral("%1–%2").arg(few->low).arg(few->high)));
    QVERIFY(few->low <= few->passChance && few->passChance <= few->high);

    // Every question answered right many times leaves much less doubt.
    const std::optional<progress::PassEstimate> many =
        progress::estimatePass(live, answersOf(allRight(live, 6)));
    QVERIFY(many.has_value());
    QVERIFY(many->high - many->low < few->high - few->low);
}

void PassChanceTest::percentText_data()
{
    QTest::addColumn<double>("chance");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << "0%";
    QTest::newRow("almost none") << 0.004 << "1%";
    QTest::newRow("rounded") << 0.836 << "84%";
    QTest::newRow("almost sure") << 0.996 << "99%";
    QTest::newRow("sure") << 1.0 << "100%";
}

void PassChanceTest::percentText()
{
    QFETCH(double, chance);
    QFETCH(QString, text);
    QCOMPARE(progress::percentText(chance), text);
}

void PassChanceTest::passChanceText_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("text");
    const auto line = [](const QString& range) {
        return QStringLiteral("Pass chance today: 83%") + range +
               QStringLiteral(" \u00b7 expected 29 of 35 \u00b7 pass mark 26");
    };
    QTest::newRow("no range") << 0.83 << 0.83 << line({});
    QTest::newRow("same when rounded") << 0.826 << 0.834 << line({});
    QTest::newRow("range") << 0.71 << 0.9 << line(QStringLiteral(" (range 71\u201390%)"));
    QTest::newRow("wide range") << 0.5 << 0.95
                                << line(QStringLiteral(" (range 50\u201395%)")) +
                                       QStringLiteral("\nThe range is wide: 12 answers say "
                                                      "little yet.");
}

void PassChanceTest::passChanceText()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, text);
    progress::PassEstimate estimate;
    estimate.questionCount = 35;
    estimate.passMark = 26;
    estimate.answers = 12;
    estimate.passChance = 0.83;
    estimate.expectedScore = 29.2;
    estimate.low = low;
    estimate.high = high;
    QCOMPARE(progress::passChanceText(estimate), text);
}

void PassChanceTest::rangeIsTheSameEachTime()
{
    const QStringList live = classOf(35, 3);
    const Answers answers = answersOf({"T1A01+", "T1B02-", "T1C03+", "T1A01+", "T1D01+"});
    const std::optional<progress::PassEstimate> first = progress::estimatePass(live, answers);
    const std::optional<progress::PassEstimate> second = progress::estimatePass(live, answers);
    QVERIFY(first && second);
    QCOMPARE(first->low, second->low);
    QCOMPARE(first->high, second->high);
    PassModel otherSeed;
    otherSeed.seed = 7;
    const std::optional<progress::PassEstimate> third =
        progress::estimatePass(live, answers, otherSeed);
    QVERIFY(third.has_value());
    // Another seed draws another sample: the range moves a little around the same estimate.
    QCOMPARE(third->passChance, first->passChance);
    QVERIFY(third->low != first->low || third->high != first->high);
    QVERIFY(third->low <= third->passChance && third->passChance <= third->high);
    QVERIFY(std::abs(third->low - first->low) < 0.1 && std::abs(third->high - first->high) < 0.1);
}

void PassChanceTest::liveQuestionsLeaveOutUnscorable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pool.sqlite"));
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                     fixtures::poolRow(QStringLiteral(" T1A02 "), 2),
                                     fixtures::poolRow(QStringLiteral("T1A03"), 0),
                                     fixtures::poolRow(QStringLiteral("T1A01"), 3),
                                     fixtures::poolRow(QStringLiteral("G1A01"), 1),
                                     fixtures::poolRow(QStringLiteral("T1B01"), 4)});
    const std::shared_ptr<const pool::Database> database = fixtures::openDatabase(path);
    QVERIFY(database);
    QCOMPARE(pool::questionsOf(*database, u'T').numbers, (QStringList{"T1A01", "T1A02", "T1B01"}));
    QCOMPARE(pool::questionsOf(*database, u'G').numbers, QStringList{"G1A01"});
    QVERIFY(pool::questionsOf(*database, u'E').numbers.isEmpty());
}

void PassChanceTest::examDatePlan_data()
{
    QTest::addColumn<QDate>("examDate");
    QTest::addColumn<int>("unseen");
    QTest::addColumn<QDate>("validTo");
    QTest::addColumn<progress::ExamDatePlan>("expected");
    QTest::addColumn<QString>("text");
    // Today is 1 January 2027.
    const QDate poolEnd(2030, 6, 30);
    QTest::addRow("three weeks ahead")
        << QDate(2027, 1, 22) << 409 << poolEnd << progress::ExamDatePlan{21, 20, false}
        << "21 days left: see 20 new questions a day to have seen the whole pool by then.";
    QTest::addRow("tomorrow") << QDate(2027, 1, 2) << 1 << poolEnd
                              << progress::ExamDatePlan{1, 1, false}
                              << "1 day left: see 1 new question a day to have seen the whole "
                                 "pool by then.";
    QTest::addRow("every question seen")
        << QDate(2027, 2, 1) << 0 << poolEnd << progress::ExamDatePlan{31, 0, false}
        << "31 days left: you have seen every question of the pool.";
    QTest::addRow("today") << QDate(2027, 1, 1) << 10 << poolEnd
                           << progress::ExamDatePlan{0, 10, false} << "The exam is today.";
    QTest::addRow("passed") << QDate(2026, 12, 31) << 10 << poolEnd
                            << progress::ExamDatePlan{-1, 10, false} << "The exam date has passed.";
    QTest::addRow("after the pool's last day")
        << QDate(2030, 7, 1) << 400 << poolEnd << progress::ExamDatePlan{1277, 1, true}
        << "1277 days left: see 1 new question a day to have seen the whole pool by then. On "
           "that day another pool will be in use: this one ends on 30 June 2030.";
    QTest::addRow("on the pool's last day")
        << poolEnd << 400 << poolEnd << progress::ExamDatePlan{1276, 1, false}
        << "1276 days left: see 1 new question a day to have seen the whole pool by then.";
    QTest::addRow("pool of unknown period")
        << QDate(2031, 1, 1) << 400 << QDate() << progress::ExamDatePlan{1461, 1, false}
        << "1461 days left: see 1 new question a day to have seen the whole pool by then.";
}

void PassChanceTest::examDatePlan()
{
    QFETCH(QDate, examDate);
    QFETCH(int, unseen);
    QFETCH(QDate, validTo);
    QFETCH(progress::ExamDatePlan, expected);
    QFETCH(QString, text);
    const progress::ExamDatePlan plan =
        progress::examDatePlan(QDate(2027, 1, 1), examDate, unseen, validTo);
    QCOMPARE(plan.daysLeft, expected.daysLeft);
    QCOMPARE(plan.newPerDay, expected.newPerDay);
    QCOMPARE(plan.afterPool, expected.afterPool);
    QCOMPARE(progress::examDateText(plan, unseen, validTo), text);
}

QTEST_GUILESS_MAIN(PassChanceTest)
#include "tst_passchance.moc"
