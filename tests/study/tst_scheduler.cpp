// SPDX-License-Identifier: GPL-3.0-or-later
// The study scheduler with a fixed clock: due dates from the learner model, the pace of new
// questions, the order of a session, questions asked again, an empty queue, and classes of
// one group.
#include "study/scheduler.h"

#include <QTest>
#include <deque>
#include <vector>

using study::Reason;
using study::Scheduler;

Q_DECLARE_METATYPE(Reason)

namespace {

constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kDayMs = 24 * kHourMs;

// Friday, January 15, 2027, in UTC.
qint64 utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2027, 1, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

// A clock the test moves, at a fixed offset from UTC.
struct TestClock {
    qint64 nowMs = utc(15, 9);
    int offsetSeconds = 0;
    Scheduler::Clock clock()
    {
        return [this] {
            return QDateTime::fromMSecsSinceEpoch(nowMs, Qt::OffsetFromUTC, offsetSeconds);
        };
    }
};

// Draws the given values in turn, then the last one again and again.
Scheduler::RandomDraw draws(std::vector<float> values)
{
    auto next = std::make_shared<std::size_t>(0);
    return [values = std::move(values), next] {
        const float r = values.at(std::min(*next, values.size() - 1));
        ++*next;
        return r;
    };
}

// Draws what the test has queued, in turn, and `otherwise` when the queue is empty. The test
// can queue draws for what comes after the session's shuffles without knowing how many
// draws those take.
struct DrawQueue {
    std::deque<float> queued;
    float otherwise = 0.5f;
    Scheduler::RandomDraw draw()
    {
        return [this] {
            if (queued.empty())
                return otherwise;
            const float r = queued.front();
            queued.pop_front();
            return r;
        };
    }
};

QStringList numbers(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* number : list)
        result << QString::fromLatin1(number);
    return result;
}

// The numbers of the questions a session asks until none is left, every answer right
// unless its number is in `wrongOnce` (wrong the first time it is asked only).
QStringList takeSession(Scheduler& scheduler, QStringList wrongOnce = {}, int limit = 100)
{
    QStringList asked;
    while (asked.size() < limit) {
        const std::optional<int> index = scheduler.next();
        if (!index)
            break;
        const QString number = scheduler.number(*index);
        asked << number;
        scheduler.answer(!wrongOnce.removeOne(number));
    }
    return asked;
}

} // namespace

class SchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void dueDates_data();
    void dueDates();
    void newQuestionsComeAtTheDaysPace();
    void dueBeforeNew_data();
    void dueBeforeNew();
    void newQuestionsMixGroups_data();
    void newQuestionsMixGroups();
    void newOrderDrawnEachSession();
    void askedAgain_data();
    void askedAgain();
    void emptyQueue();
    void sessionOfSubelements();
    void answerElsewhere();
};

void SchedulerTest::dueDates_data()
{
    // Past answers, each "right|wrong:day:hour" of January 2027 in UTC, to one question.
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("offset"); // seconds east of UTC
    QTest::addColumn<double>("retention");
    QTest::addColumn<qint64>("due");
    // Worked by hand from FSRS-5's formulas and defaults (memory/forgetting.h): a right first
    // answer of a learner who knows nothing yet is a first meeting with the answer, lasting
    // 0.40255 days; a second right answer two days later lasts 2.687 days at 90% (6.445 days
    // at 80%).
    QTest::addRow("wrong: at once") << QStringList{"wrong:15:20"} << 0 << 0.9 << utc(15, 20);
    QTest::addRow("right once: the next morning")
        << QStringList{"right:15:20"} << 0 << 0.9 << utc(16, 0);
    QTest::addRow("right twice, two days apart")
        << QStringList{"right:10:20", "right:12:20"} << 0 << 0.9 << utc(15, 0);
    QTest::addRow("the same at a lower target")
        << QStringList{"right:10:20", "right:12:20"} << 0 << 0.8 << utc(19, 0);
    // 03:00 UTC on the 16th is 22:00 on the 15th in UTC-5: the next morning is there.
    QTest::addRow("west of UTC") << QStringList{"right:16:3"} << -5 * 3600 << 0.9 << utc(16, 5);
    QTest::addRow("east of UTC") << QStringList{"right:15:23"} << 3 * 3600 << 0.9 << utc(16, 21);
}

void SchedulerTest::dueDates()
{
    QFETCH(QStringList, history);
    QFETCH(int, offset);
    QFETCH(double, retention);
    QFETCH(qint64, due);
    TestClock clock;
    clock.offsetSeconds = offset;
    Scheduler scheduler(numbers({"T1A01", "T1A02"}), clock.clock(), draws({0.3f}));
    scheduler.setRetention(retention);
    for (const QString& entry : history) {
        const QStringList parts = entry.split(u':');
        scheduler.applyAnswer("T1A01", parts[0] == u"right",
                              utc(parts[1].toInt(), parts[2].toInt()));
    }
    scheduler.startSession();
    const int index = scheduler.indexOf("T1A01");
    QCOMPARE(scheduler.dueAtMs(index), due);
    QVERIFY(!scheduler.isDue(index, due - 1));
    QVERIFY(scheduler.isDue(index, due));
    QVERIFY(!scheduler.isDue(scheduler.indexOf("T1A02"), due));
}

void SchedulerTest::newQuestionsComeAtTheDaysPace()
{
    const QStringList pool = numbers({"T1A01", "T1A02", "T1B01", "T1B02", "T2A01", "T2A02"});
    TestClock clock;
    Scheduler scheduler(pool, clock.clock(), draws({0.3f}));
    // One new question seen earlier today counts.
    scheduler.applyAnswer("T1A01", true, utc(15, 7));
    scheduler.setNewPerDay(3);
    scheduler.startSession();
    QCOMPARE(scheduler.newToday(), 1);
    QCOMPARE(scheduler.sessionCounts().newLeft, 2);
    QCOMPARE(takeSession(scheduler).size(), 2);
    QCOMPARE(scheduler.emptyQueueText(),
             QStringLiteral("Nothing due, and you have seen the 3 new questions for today; 3 of "
                            "6 seen, 0 learned"));
    // The learner may go on past the pace.
    QVERIFY(scheduler.hasNotDue());
    // The next day brings three more.
    clock.nowMs = utc(16, 9);
    scheduler.startSession();
    QCOMPARE(scheduler.newToday(), 0);
    QCOMPARE(scheduler.sessionCounts().newLeft, 3);
}

void SchedulerTest::dueBeforeNew_data()
{
    // Past answers, each "number:right|wrong:day:hour" in UTC; the session starts on the
    // 15th at 09:00.
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("asked"); // the due questions, in the order asked
    QTest::addColumn<int>("newAfter");

    // Recall falls below the target: the lowest first.
    // T1A02, answered right yesterday by a learner whose first answers were right, lasts past
    // today.
    QTest::addRow("the most forgotten first, the lasting left out")
        << QStringList{"T1B01:right:10:10", "T2A01:right:12:8", "T1A02:right:14:8"}
        << QStringList{"T1B01", "T2A01"} << 2;
    // Missed an hour ago, T1A02 is still fresh in mind; T1B01 has faded to the target.
    QTest::addRow("wrong last time: due at once, after the more forgotten")
        << QStringList{"T1B01:right:10:20", "T1B01:right:12:20", "T1A02:wrong:15:8"}
        << QStringList{"T1B01", "T1A02"} << 3;
    QTest::addRow("answered right today: left out")
        << QStringList{"T1A02:right:15:8", "T2A01:wrong:15:7", "T2A01:right:15:8"} << QStringList{}
        << 3;
}

void SchedulerTest::dueBeforeNew()
{
    QFETCH(QStringList, history);
    QFETCH(QStringList, asked);
    QFETCH(int, newAfter);
    const QStringList pool = numbers({"T1A01", "T1A02", "T1B01", "T1B02", "T2A01"});
    TestClock clock;
    Scheduler scheduler(pool, clock.clock(), draws({0.3f}));
    for (const QString& entry : history) {
        const QStringList parts = entry.split(u':');
        scheduler.applyAnswer(parts[0], parts[1] == u"right",
                              utc(parts[2].toInt(), parts[3].toInt()));
    }
    scheduler.startSession();
    const QStringList session = takeSession(scheduler);
    QCOMPARE(session.mid(0, asked.size()), asked);
    // Then every new question once, and nothing else.
    QStringList fresh = session.mid(asked.size());
    QCOMPARE(fresh.size(), newAfter);
    for (const QString& number : fresh)
        QVERIFY2(!history.join(u' ').contains(number), qPrintable(number));
    fresh.removeDuplicates();
    QCOMPARE(fresh.size(), newAfter);
    QCOMPARE(scheduler.next(), std::nullopt);
}

void SchedulerTest::newQuestionsMixGroups_data()
{
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<float>("random");

    QStringList threeGroups;
    for (const char* group : {"T1A", "T1B", "T2A"}) {
        for (int serial = 1; serial <= 4; ++serial)
            threeGroups
                << QStringLiteral("%1%2").arg(QLatin1String(group)).arg(serial, 2, 10, QChar(u'0'));
    }
    QTest::addRow("three groups, low draws") << threeGroups << 0.0f;
    QTest::addRow("three groups, high draws") << threeGroups << 0.99f;
    QTest::addRow("three groups, middle draws") << threeGroups << 0.5f;
    QStringList uneven = threeGroups.mid(0, 6);
    uneven << "T3A01";
    QTest::addRow("groups of 4, 2 and 1") << uneven << 0.5f;
    QTest::addRow("a class with one group")
        << numbers({"E1A01", "E1A02", "E1A03", "E1A04", "E1A05"}) << 0.5f;
    QTest::addRow("a class with one question") << numbers({"G1A01"}) << 0.5f;
}

void SchedulerTest::newQuestionsMixGroups()
{
    QFETCH(QStringList, pool);
    QFETCH(float, random);
    TestClock clock;
    Scheduler scheduler(pool, clock.clock(), [random] { return random; });
    QVERIFY(scheduler.next());
    QCOMPARE(scheduler.currentReason(), Reason::New);
    const QStringList asked = takeSession(scheduler);

    // Each question once.
    QCOMPARE(asked.size(), pool.size());
    QStringList sorted = asked;
    sorted.sort();
    QStringList expected = pool;
    expected.sort();
    QCOMPARE(sorted, expected);

    // No two in a row from one group while another group still has new questions.
    for (qsizetype i = 1; i < asked.size(); ++i) {
        if (asked[i].left(3) != asked[i - 1].left(3))
            continue;
        for (const QString& later : asked.mid(i))
            QVERIFY2(later.left(3) == asked[i].left(3), qPrintable(asked.join(u' ')));
    }
    // The pool's order is not kept where groups can mix.
    QSet<QString> groups;
    for (const QString& number : pool)
        groups.insert(number.left(3));
    if (groups.size() > 1)
        QVERIFY(asked != pool);

    // A new session has no new question left.
    scheduler.startSession();
    QCOMPARE(scheduler.next(), std::nullopt);
    // Every first answer right: how many count as learned is the model's to say.
    QVERIFY(scheduler.emptyQueueText().startsWith(
        QStringLiteral("Nothing due; %1 of %1 seen, ").arg(pool.size())));
}

void SchedulerTest::newOrderDrawnEachSession()
{
    QStringList pool;
    for (const char* group : {"T1A", "T1B", "T2A"}) {
        for (int serial = 1; serial <= 4; ++serial)
            pool
                << QStringLiteral("%1%2").arg(QLatin1String(group)).arg(serial, 2, 10, QChar(u'0'));
    }
    TestClock clock;
    // The order of the new questions under the lowest and the highest draws.
    Scheduler low(pool, clock.clock(), [] { return 0.0f; });
    const QStringList lowOrder = takeSession(low);
    Scheduler high(pool, clock.clock(), [] { return 0.99f; });
    const QStringList highOrder = takeSession(high);
    QCOMPARE(lowOrder.size(), pool.size());
    QCOMPARE(highOrder.size(), pool.size());
    QVERIFY2(lowOrder != highOrder, qPrintable(lowOrder.join(u' ')));

    // A session started later draws its order then: with the low draws, it is the low order.
    DrawQueue random;
    random.otherwise = 0.99f;
    Scheduler later(pool, clock.clock(), random.draw());
    QVERIFY(later.next());
    QCOMPARE(later.number(*later.current()), highOrder.front());
    random.otherwise = 0.0f;
    later.startSession();
    QCOMPARE(takeSession(later), lowOrder);
}

void SchedulerTest::askedAgain_data()
{
    // Twelve new questions of one group, shuffled as the session starts; the draws after
    // decide how far a wrong answer comes back.
    QTest::addColumn<QList<float>>("distanceDraws");
    QTest::addColumn<int>("wrongQuestions"); // the first ones asked are answered wrongly
    QTest::addColumn<int>("wrongTimes");     // so often each, then right
    QTest::addColumn<QList<int>>("others");  // questions between its askings, in turn

    QTest::addRow("lowest draw: after three") << QList<float>{0.0f} << 1 << 1 << QList<int>{3};
    QTest::addRow("middle draw: after four") << QList<float>{0.5f} << 1 << 1 << QList<int>{4};
    QTest::addRow("highest draw: after five") << QList<float>{0.9f} << 1 << 1 << QList<int>{5};
    QTest::addRow("wrong again: again, until right")
        << QList<float>{0.0f, 0.9f} << 1 << 2 << QList<int>{3, 5};
    // The second would come back on the first's turn; it takes the next one.
    QTest::addRow("two wrong in a row") << QList<float>{0.5f, 0.0f} << 2 << 1 << QList<int>{4, 4};
    QTest::addRow("three wrong in a row, all late draws")
        << QList<float>{0.9f, 0.9f, 0.9f} << 3 << 1 << QList<int>{5, 5, 5};
}

void SchedulerTest::askedAgain()
{
    QFETCH(QList<float>, distanceDraws);
    QFETCH(int, wrongQuestions);
    QFETCH(int, wrongTimes);
    QFETCH(QList<int>, others);
    QStringList pool;
    for (int i = 1; i <= 12; ++i)
        pool << QStringLiteral("T1A%1").arg(i, 2, 10, QChar(u'0'));
    TestClock clock;
    DrawQueue random;
    Scheduler scheduler(pool, clock.clock(), random.draw());
    random.queued.assign(distanceDraws.begin(), distanceDraws.end());
    // Past them, the last one again and again.
    random.otherwise = distanceDraws.back();

    QStringList wrongNumbers;
    QHash<QString, int> wrongSoFar;
    QStringList asked;
    while (const std::optional<int> index = scheduler.next()) {
        QVERIFY(asked.size() < 40);
        const QString number = scheduler.number(*index);
        if (!asked.contains(number) && wrongNumbers.size() < wrongQuestions)
            wrongNumbers << number;
        asked << number;
        const bool right = !wrongNumbers.contains(number) || wrongSoFar[number] == wrongTimes;
        if (!right)
            ++wrongSoFar[number];
        QVERIFY(scheduler.answer(right));
        QVERIFY(!scheduler.answer(right)); // once only
        clock.nowMs += 30'000;
    }
    QList<int> between;
    for (const QString& number : wrongNumbers) {
        QCOMPARE(asked.count(number), wrongTimes + 1);
        for (qsizetype at = asked.indexOf(number), again = 0;
             (again = asked.indexOf(number, at + 1)) > 0; at = again)
            between << int(again - at - 1);
        // Answered right at last: out of box 1, not asked again.
        QCOMPARE(scheduler.box(scheduler.indexOf(number)), 2);
    }
    QVERIFY2(between == others, qPrintable(asked.join(u' ')));
    QCOMPARE(asked.size(), pool.size() + wrongQuestions * wrongTimes);
}

void SchedulerTest::emptyQueue()
{
    const QStringList pool = numbers({"T1A01", "T1A02", "T1B01", "T2A01"});
    TestClock clock;
    Scheduler scheduler(pool, clock.clock(), draws({0.4f}));
    // Three seen: two today, none due; T2A01 reviewed right, spaced, for weeks and learned;
    // one new.
    scheduler.applyAnswer("T1A01", true, utc(15, 8));
    scheduler.applyAnswer("T1A02", true, utc(14, 9));
    scheduler.applyAnswer("T1A02", true, utc(15, 7));
    for (int day : {-30, -27, -20, -5, 14})
        scheduler.applyAnswer("T2A01", true, utc(1, 8) + qint64(day - 1) * kDayMs + 13 * kDayMs);
    QVERIFY(scheduler.learner().isLearned(scheduler.indexOf("T2A01"), clock.nowMs));
    QVERIFY(scheduler.box(scheduler.indexOf("T2A01")) >= study::kWellKnownBox);
    scheduler.startSession();

    QCOMPARE(takeSession(scheduler), QStringList{"T1B01"});
    QCOMPARE(scheduler.next(), std::nullopt);
    clock.nowMs = utc(15, 10);
    QCOMPARE(scheduler.emptyQueueText(), QStringLiteral("Nothing due; 4 of 4 seen, 1 learned"));
    QCOMPARE(scheduler.sessionCounts(), (Scheduler::SessionCounts{1, 1, 0, 0}));
    QCOMPARE(scheduler.classTotals(), (Scheduler::Totals{4, 4, 1}));

    // Going on: the soonest due first, each once.
    QVERIFY(scheduler.hasNotDue());
    scheduler.includeNotDue();
    QVERIFY(scheduler.next());
    QCOMPARE(scheduler.currentReason(), Reason::Early);
    const QStringList early = takeSession(scheduler);
    QCOMPARE(early.size(), 3);
    QCOMPARE(early.back(), QStringLiteral("T2A01"));
    QVERIFY(!scheduler.hasNotDue());
    QCOMPARE(scheduler.emptyQueueText(),
             QStringLiteral("Nothing left to ask in this session; 4 of 4 seen, 1 learned"));

    // On the day its recall falls to the target, T1B01 is due again.
    const int t1b01 = scheduler.indexOf("T1B01");
    clock.nowMs = scheduler.dueAtMs(t1b01);
    QVERIFY(clock.nowMs > utc(16, 0) - 1);
    scheduler.startSession();
    QVERIFY(scheduler.isDue(t1b01, clock.nowMs));
    QVERIFY(scheduler.next());
    QCOMPARE(scheduler.currentReason(), Reason::Due);
    QVERIFY(scheduler.sessionCounts().dueLeft >= 1);
}

void SchedulerTest::sessionOfSubelements()
{
    const QStringList pool = numbers({"T1A01", "T2A01", "T2B01", "T0A01", "T0A02"});
    TestClock clock;
    Scheduler scheduler(pool, clock.clock(), draws({0.7f, 0.1f, 0.5f}));
    QCOMPARE(scheduler.subelements(), (QStringList{"T1", "T2", "T0"}));
    scheduler.startSession({"T2", "T0"});
    QCOMPARE(scheduler.sessionCounts().newLeft, 4);
    QStringList asked = takeSession(scheduler);
    QCOMPARE(asked.size(), 4);
    QVERIFY(!asked.contains("T1A01"));
    QCOMPARE(scheduler.sessionTotals(), (Scheduler::Totals{4, 4, 0}));
    QCOMPARE(scheduler.classTotals(), (Scheduler::Totals{5, 4, 0}));
    QCOMPARE(scheduler.emptyQueueText(), QStringLiteral("Nothing due; 4 of 4 seen, 0 learned"));
}

void SchedulerTest::answerElsewhere()
{
    const QStringList pool = numbers({"T1A01", "T1B01", "T2A01", "T2B01", "T3A01", "T3B01"});
    TestClock clock;
    Scheduler scheduler(pool, clock.clock(), draws({0.0f}));
    const std::optional<int> first = scheduler.next();
    QVERIFY(first);
    const QString wrong = scheduler.number(*first);
    scheduler.answer(false);
    QCOMPARE(scheduler.sessionCounts().dueLeft, 1);
    // The quiz window gets it right meanwhile: it is not asked again in this session.
    scheduler.applyAnswer(wrong, true, clock.nowMs + 1000);
    QCOMPARE(scheduler.box(*first), 2);
    QCOMPARE(scheduler.sessionCounts().dueLeft, 0);
    const QStringList rest = takeSession(scheduler);
    QCOMPARE(rest.size(), 5);
    QVERIFY(!rest.contains(wrong));
    // Numbers of another class leave the states alone.
    scheduler.applyAnswer("G1A01", false, clock.nowMs);
    QCOMPARE(scheduler.classTotals(), (Scheduler::Totals{6, 6, 0}));
}

QTEST_APPLESS_MAIN(SchedulerTest)
#include "tst_scheduler.moc"
