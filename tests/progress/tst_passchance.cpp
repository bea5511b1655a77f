// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/question.h"
#include "progress/passchance.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using progress::Store;

Q_DECLARE_METATYPE(progress::ExamDatePlan)
Q_DECLARE_METATYPE(progress::PassEstimate)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

using Answers = std::vector<Store::PoolAnswer>;

// Answer times step back from kNow in whole days of this length, so each day's batch starts at the
// same clock time.
constexpr qint64 kDay = memory::kDayMs;
// Midday of 1 January 2027, UTC.
constexpr qint64 kNow = 1798804800000;

// Every question of a class of `groups` groups of `perGroup` questions each, in subelements
// T1, T2, … of four groups each.
QStringList classOf(int groups, int perGroup)
{
    // Group g falls in subelement (g / 4 + 1) % 10 with letter A to D from g % 4, so g = 5 gives
    // T2B, and the tenth subelement wraps to T0. With 35 groups the last three are T9A, T9B and
    // T9C.
    QStringList numbers;
    for (int g = 0; g < groups; ++g) {
        const QString group =
            QStringLiteral("T%1%2").arg((g / 4 + 1) % 10).arg(QChar(u'A' + g % 4));
        // Numbers are two digits with a leading zero: group T2B, q = 1 gives T2B01. classOf(35, 3)
        // therefore yields 105 questions.
        for (int q = 1; q <= perGroup; ++q)
            numbers << group + QStringLiteral("%1").arg(q, 2, 10, QChar(u'0'));
    }
    return numbers;
}

// Each question answered on each of these days before now (at midday), right or not.
Answers studied(const QStringList& numbers, const QList<int>& daysAgo, bool right = true)
{
    Answers answers;
    for (int ago : daysAgo) {
        // Each day's answers begin at that day's instant and are spaced 20 seconds apart, the
        // first 20 seconds after it, so times rise strictly within a day in the order of
        // `numbers`. Days follow the order given, so {10, 3} with 105 questions makes 210 answers,
        // the older day first.
        qint64 at = kNow - ago * kDay;
        for (const QString& number : numbers)
            answers.push_back({number, right, at += 20000});
    }
    return answers;
}

// Hand-built estimate, not computed, so the text functions can be checked against fixed numbers:
// 12 answers, 35 questions, pass mark 26, chance 83%, expected 29.2 (shown as 29). Only the range
// and how many subelements were tried vary.
progress::PassEstimate shownEstimate(double low, double high, int tried = 10)
{
    progress::PassEstimate estimate;
    estimate.answers = 12;
    estimate.today.questionCount = 35;
    estimate.today.passMark = 26;
    estimate.today.passChance = 0.83;
    estimate.today.expectedScore = 29.2;
    estimate.today.low = low;
    estimate.today.high = high;
    for (int s = 0; s < 10; ++s) {
        estimate.today.subelements.push_back(
            {QStringLiteral("T%1").arg((s + 1) % 10), 40, s < tried ? 30 : 0, 10});
    }
    estimate.today.subelementsTried = tried;
    return estimate;
}

} // namespace

class PassChanceTest : public QObject {
    Q_OBJECT
private slots:
    void percentText_data();
    void percentText();
    void passChanceText_data();
    void passChanceText();
    void examDayLines_data();
    void examDayLines();
    void noEstimateWithoutAnswers();
    void examDateForecasts();
    void studyNextNamesTheWeakGroups();
    void liveQuestionsLeaveOutUnscorable();
    void examDatePlan_data();
    void examDatePlan();
};

void PassChanceTest::percentText_data()
{
    // The rows pin the rounding at both ends: only exactly 0 and 1 print as 0% and 100%. 0.004
    // still shows 1% and 0.996 still shows 99%, while 0.836 rounds normally to 84%.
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
    QTest::addColumn<progress::PassEstimate>("estimate");
    QTest::addColumn<QString>("text");
    // The range text, when any, sits between the percent and the expected score, so each row
    // passes only that piece.
    const auto line = [](const QString& range) {
        return QStringLiteral("Pass chance today: 83%") + range +
               QStringLiteral(" \u00b7 expected 29 of 35 \u00b7 pass mark 26");
    };
    QTest::newRow("no range") << shownEstimate(0.83, 0.83) << line({});
    // Both ends round to 83%, the same as the chance itself, so no range is printed although low
    // and high differ.
    QTest::newRow("same when rounded") << shownEstimate(0.826, 0.834) << line({});
    QTest::newRow("range") << shownEstimate(0.71, 0.9)
                           << line(QStringLiteral(" (range 71\u201390%)"));
    // 50 to 95% draws the extra note citing the 12 answers, while 71 to 90% in the row above draws
    // none.
    QTest::newRow("wide range") << shownEstimate(0.5, 0.95)
                                << line(QStringLiteral(" (range 50\u201395%)")) +
                                       QStringLiteral("\nThe range is wide: 12 answers say "
                                                      "little yet.");
    // With only 2 of 10 subelements tried, the subelement note takes the place of the wide-range
    // note, although the range is as wide as in the previous row.
    QTest::newRow("two subelements tried")
        << shownEstimate(0.5, 0.95, 2)
        << line(QStringLiteral(" (range 50\u201395%)")) +
               QStringLiteral("\nYou have answered questions from 2 of 10 subelements; answer "
                              "some from each to make this figure useful.");
    // A low estimate where T5 (index 4, seen 5) and T7 (index 6, seen 2) are set low. The expected
    // text names T7 before T5, the less-seen one first.
    progress::PassEstimate low = shownEstimate(0.01, 0.05);
    low.today.passChance = 0.02;
    low.today.subelements[4].seen = 5;
    low.today.subelements[6].seen = 2;
    QTest::newRow("most of two subelements new")
        << low
        << QStringLiteral("Pass chance today: 2% (range 1\u20135%) \u00b7 expected 29 of 35 "
                          "\u00b7 pass mark 26\nMost of T7 and T5 is still new to you.");
}

void PassChanceTest::passChanceText()
{
    QFETCH(progress::PassEstimate, estimate);
    QFETCH(QString, text);
    QCOMPARE(progress::passChanceText(estimate), text);
}

void PassChanceTest::examDayLines_data()
{
    QTest::addColumn<std::optional<int>>("minutes");
    QTest::addColumn<QStringList>("lines");
    // 74% comes from ifGoingOn, and the 40 answers a day from answersPerDay 40.2 rounded.
    const QString goingOn =
        QStringLiteral("On 11 January: 74% if you go on as in the last two weeks (about 40 "
                       "answers a day).");
    // 83% is today.passChance, and 52% is ifStopped on the exam date.
    const QString stopped = QStringLiteral("If you stop studying now: 83% today, 52% on 11 "
                                           "January.");
    QTest::addRow("minutes to the target")
        << std::optional<int>(25)
        << QStringList{goingOn, stopped,
                       QStringLiteral("To reach 90% by then: about 25 minutes a day.")};
    // Zero minutes means the target is met without study, so no third line is added.
    QTest::addRow("reached without study")
        << std::optional<int>(0) << QStringList{goingOn, stopped};
    // No value for minutesForTarget gives the out-of-reach line rather than a minute count.
    QTest::addRow("out of reach")
        << std::optional<int>()
        << QStringList{goingOn, stopped,
                       QStringLiteral("90% by then is out of reach even with hours of study a "
                                      "day; a later exam date leaves time for it.")};
}

void PassChanceTest::examDayLines()
{
    QFETCH(std::optional<int>, minutes);
    QFETCH(QStringList, lines);
    progress::PassEstimate estimate = shownEstimate(0.8, 0.86);
    estimate.examDate = QDate(2027, 1, 11);
    // The forecasts are optionals; each is engaged with a default Outlook before its passChance is
    // set.
    estimate.ifStopped = memory::Outlook{};
    estimate.ifStopped->passChance = 0.52;
    estimate.ifGoingOn = memory::Outlook{};
    estimate.ifGoingOn->passChance = 0.74;
    estimate.answersPerDay = 40.2;
    estimate.minutesForTarget = minutes;
    QCOMPARE(progress::examDayLines(estimate), lines);
    // Without an exam date, nothing.
    estimate.examDate = QDate();
    // Set forecasts alone give no lines; the exam date decides.
    QVERIFY(progress::examDayLines(estimate).isEmpty());
}

void PassChanceTest::noEstimateWithoutAnswers()
{
    // 105 questions, T1A01 to T9C03.
    const QStringList live = classOf(35, 3);
    progress::EstimateRequest request;
    request.nowMs = kNow;
    // Three cases, all without a usable answer: none at all, one for a G question, and one for
    // T9Z09, which is not among the live T9A to T9C questions. Answers outside the live list do
    // not count toward an estimate.
    for (const Answers& answers : {Answers{}, Answers{{QStringLiteral("G1A01"), true, kNow}},
                                   Answers{{QStringLiteral("T9Z09"), true, kNow}}})
        QVERIFY(!progress::estimatePass(progress::learnerOf(live, answers), request));
}

void PassChanceTest::examDateForecasts()
{
    // Every question seen twice in the last two weeks, all right.
    const QStringList live = classOf(35, 3);
    // 105 questions each answered 10 and 3 days ago makes 210 answers inside the last 14 days.
    const memory::Learner learner = progress::learnerOf(live, studied(live, {10, 3}));
    progress::EstimateRequest request;
    request.nowMs = kNow;
    request.examDate = QDate(2027, 2, 1);
    request.draws = 0;
    const std::optional<progress::PassEstimate> estimate = progress::estimatePass(learner, request);
    QVERIFY(estimate && estimate->ifStopped && estimate->ifGoingOn);
    // A month without study forgets; going on as before keeps more.
    QVERIFY(estimate->ifStopped->expectedScore < estimate->today.expectedScore);
    QVERIFY(estimate->ifGoingOn->expectedScore > estimate->ifStopped->expectedScore);
    // The rate is the answers of the last two weeks over 14 days: 210 / 14 = 15 a day.
    QVERIFY(std::abs(estimate->answersPerDay - 2 * 105 / 14.0) < 1e-9);
    QVERIFY(estimate->minutesForTarget.has_value());
    // An exam date that has passed gives no forecast.
    request.examDate = QDate(2026, 12, 31);
    const std::optional<progress::PassEstimate> past = progress::estimatePass(learner, request);
    QVERIFY(past && !past->ifStopped && !past->examDate.isValid());
}

void PassChanceTest::studyNextNamesTheWeakGroups()
{
    // T1A and T1B answered right often, T1C wrong, the rest never seen.
    const QStringList live = classOf(8, 3);
    // The first six are T1A01 to T1B03, each answered right on four days.
    Answers answers = studied(live.mid(0, 6), {20, 10, 5, 2});
    // The next three are T1C01 to T1C03, answered wrong once a day ago.
    const Answers wrong = studied(live.mid(6, 3), {1}, false);
    answers.insert(answers.end(), wrong.begin(), wrong.end());
    const memory::Learner learner = progress::learnerOf(live, answers);
    progress::EstimateRequest request;
    request.nowMs = kNow;
    request.draws = 0;
    const std::optional<progress::PassEstimate> estimate = progress::estimatePass(learner, request);
    QVERIFY(estimate.has_value());
    // The list is exactly kRaiseMostGroups long, and the two well-learned groups are never among
    // it.
    QCOMPARE(estimate->studyNext().size(), memory::kRaiseMostGroups);
    QVERIFY(!estimate->studyNext().contains(QStringLiteral("T1A")));
    QVERIFY(!estimate->studyNext().contains(QStringLiteral("T1B")));
    // Its questions: those of the groups named, not learned, in the pool's order.
    const QStringList numbers = progress::questionsToStudyNext(*estimate, learner);
    QVERIFY(!numbers.isEmpty());
    for (const QString& number : numbers)
        QVERIFY(estimate->studyNext().contains(pool::groupOf(number)));
    // The order check compares positions in the live list, so a question out of pool order fails
    // it.
    QVERIFY(std::is_sorted(numbers.begin(), numbers.end(), [&](const QString& a, const QString& b) {
        return live.indexOf(a) < live.indexOf(b);
    }));
    // The lookup supplies a title per group. Each detail starts with the group and a space,
    // followed by that title.
    const QStringList details = progress::studyNextDetails(
        *estimate, [](const QString& group) { return QStringLiteral("title of %1").arg(group); });
    QCOMPARE(details.size(), estimate->studyNext().size());
    QVERIFY2(
        details.front().startsWith(estimate->studyNext().front() + QStringLiteral(" title of ")),
        qPrintable(details.front()));
    // Every group here has 3 questions, hence "of 3 questions" in the first detail.
    QVERIFY2(details.front().contains(QStringLiteral("of 3 questions still to learn; you would "
                                                     "answer its exam question right ")),
             qPrintable(details.front()));
}

void PassChanceTest::liveQuestionsLeaveOutUnscorable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pool.sqlite"));
    // The rows include a padded number, a row with 0, a repeated T1A01 and a G question.
    fixtures::writeSqlitePool(path, {fixtures::poolRow(QStringLiteral("T1A01"), 1),
                                     fixtures::poolRow(QStringLiteral(" T1A02 "), 2),
                                     fixtures::poolRow(QStringLiteral("T1A03"), 0),
                                     fixtures::poolRow(QStringLiteral("T1A01"), 3),
                                     fixtures::poolRow(QStringLiteral("G1A01"), 1),
                                     fixtures::poolRow(QStringLiteral("T1B01"), 4)});
    const std::shared_ptr<const pool::Database> database = fixtures::openDatabase(path);
    QVERIFY(database);
    // The padded number comes back trimmed, the repeat appears once, and the row with 0 is left
    // out. Each element letter sees only its own questions.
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
    // 409 unseen over 21 days is 19.48, which becomes 20, so the count per day is rounded up.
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
    // With no days left (0 or -1), newPerDay is the whole unseen count, and the text names only
    // the day.
    QTest::addRow("today") << QDate(2027, 1, 1) << 10 << poolEnd
                           << progress::ExamDatePlan{0, 10, false} << "The exam is today.";
    QTest::addRow("passed") << QDate(2026, 12, 31) << 10 << poolEnd
                            << progress::ExamDatePlan{-1, 10, false} << "The exam date has passed.";
    // The exam falls one day after validTo, so afterPool is set and the text adds where the pool
    // ends. 400 over 1277 days still rounds up to 1 a day.
    QTest::addRow("after the pool's last day")
        << QDate(2030, 7, 1) << 400 << poolEnd << progress::ExamDatePlan{1277, 1, true}
        << "1277 days left: see 1 new question a day to have seen the whole pool by then. On "
           "that day another pool will be in use: this one ends on 30 June 2030.";
    // An exam on validTo itself is still within the pool, so afterPool stays false.
    QTest::addRow("on the pool's last day")
        << poolEnd << 400 << poolEnd << progress::ExamDatePlan{1276, 1, false}
        << "1276 days left: see 1 new question a day to have seen the whole pool by then.";
    // An invalid validTo never sets afterPool, whatever the exam date. 2031-01-01 is 1461 days
    // ahead, counting the leap day of 2028.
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
