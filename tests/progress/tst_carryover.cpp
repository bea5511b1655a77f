// SPDX-License-Identifier: GPL-3.0-or-later
// What was learned on an earlier edition counts for the same questions of the pool in use.
#include "pool/poolwriter.h"
#include "progress/carryover.h"
#include "progress/readiness.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using progress::History;
using progress::PoolKey;

namespace {

// PoolKey::of turns these periods into the keys that History lists, so the tests name the old and
// new editions by the same values the lineage rows hold.
const pool::PoolPeriod kOld{u'G', QStringLiteral("2023-2027 General Class Question Pool"),
                            QDate(2023, 7, 1), QDate(2027, 6, 30)};
const pool::PoolPeriod kNew{u'G', QStringLiteral("2027-2031 General Class Question Pool"),
                            QDate(2027, 7, 1), QDate(2031, 6, 30)};
// A time in milliseconds, later than every plain answer time here (100 to 500). The answers set at
// kErrataMs + 1 and + 2 come after it.
constexpr qint64 kErrataMs = 1'900'000'000'000;

pool::QuestionRecord question(const QString& number)
{
    return {number,
            QStringLiteral("Q ") + number,
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
            1,
            {},
            {},
            {}};
}

// The 2027-2031 pool: G1A01 was G1A01, G2B05 was G2A01, G4A01 is new; G1A02 was G1A02, and
// was reworded by an errata later; G3A01 was withdrawn by it.
std::shared_ptr<const pool::Database> newPool(const QTemporaryDir& dir)
{
    // The new pool holds four questions; G3A01 appears only in the lineage.
    pool::PoolContents contents;
    for (const char* number : {"G1A01", "G1A02", "G2B05", "G4A01"})
        contents.questions.push_back(question(QString::fromLatin1(number)));
    contents.pools = {kNew};
    // Each row ties a number of the new pool to the number it had in a period. G3A01's empty
    // number marks it withdrawn, and G1A02's kErrataMs is the time before which, as the tests
    // below show, its answers no longer count.
    contents.lineage = {
        {QStringLiteral("G1A01"), kNew, QStringLiteral("G1A01"), 0, 0},
        {QStringLiteral("G1A01"), kOld, QStringLiteral("G1A01"), 0, 0},
        {QStringLiteral("G1A02"), kNew, QStringLiteral("G1A02"), kErrataMs, 0},
        {QStringLiteral("G2B05"), kNew, QStringLiteral("G2B05"), 0, 0},
        {QStringLiteral("G2B05"), kOld, QStringLiteral("G2A01"), 0, 0},
        {QStringLiteral("G3A01"), kNew, QString(), 0, 0},
    };
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    // writePoolDatabase returns an error text on failure. The test still tries to open the file,
    // and the caller's QVERIFY catches a null database.
    if (auto error = pool::writePoolDatabase(path, contents))
        qWarning() << *error;
    return fixtures::openDatabase(path);
}

// pool is an index into History::pools, not a key.
History::Answer answer(int pool, const char* number, bool correct, qint64 atMs)
{
    return {pool, QString::fromLatin1(number), correct, atMs, progress::AnswerSource::Quiz};
}

// Pool 0 is the old edition, 1 the new one.
History history()
{
    History h;
    h.pools = {PoolKey::of(kOld), PoolKey::of(kNew)};
    // Traced in the first test: 100 and 200 carry over as G1A01 and G2B05, 300 is dropped because
    // G3A01 was withdrawn, and 400 and 500 are dropped as before the errata or withdrawn. The two
    // answers after kErrataMs stay.
    h.answers = {answer(0, "G1A01", false, 100),          answer(0, "G2A01", false, 200),
                 answer(0, "G3A01", true, 300),           answer(1, "G1A02", false, 400),
                 answer(1, "G3A01", false, 500),          answer(1, "G1A02", true, kErrataMs + 1),
                 answer(1, "G4A01", false, kErrataMs + 2)};
    return h;
}

// One line per answer of the pool, in History order: number, correctness as 0 or 1, and time in
// ms.
QStringList described(const History& h, int pool)
{
    QStringList answers;
    for (const History::Answer& a : h.answers) {
        if (a.pool == pool)
            answers
                << QStringLiteral("%1 %2 %3").arg(a.question).arg(a.correct).arg(a.answeredAtMs);
    }
    return answers;
}

} // namespace

class CarryOverTest : public QObject {
    Q_OBJECT
private slots:
    void historyCountsTheOldEditionForTheSameQuestions();
    void studyReadsTheSameAnswers();
    void progressSaysWhatCarriedOver();
    void withoutLineageNothingChanges();
    void aRouteHeldTwiceCountsEachAnswerOnce();
};

void CarryOverTest::historyCountsTheOldEditionForTheSameQuestions()
{
    QTemporaryDir dir;
    const auto database = newPool(dir);
    QVERIFY(database);
    // withCarriedAnswers adds the old edition's answers to the new pool under their new numbers
    // and keeps the pool list as it was.
    const History carried = progress::withCarriedAnswers(history(), *database);
    // The old edition's answers stay as they were.
    QCOMPARE(described(carried, 0), described(history(), 0));
    QCOMPARE(described(carried, 1),
             (QStringList{"G1A01 0 100", "G2B05 0 200", "G1A02 1 1900000000001",
                          "G4A01 0 1900000000002"}));
    // The weak questions of the pool in use are those of its own questions.
    QStringList weak;
    // The set holds pool indices, so {1} asks for the new edition only. G1A02 is absent because
    // its only remaining answer is correct.
    for (const progress::WeakQuestion& question : progress::weakQuestions(carried, {1}))
        weak << question.number;
    QCOMPARE(weak, (QStringList{"G1A01", "G2B05", "G4A01"}));
    QCOMPARE(carried.pools, history().pools);

    // A learner who answered only in the pool in use: the old edition, with nothing to carry,
    // is not listed as a pool of their own.
    History onlyNew;
    onlyNew.pools = {PoolKey::of(kNew)};
    onlyNew.answers = {answer(0, "G1A01", true, kErrataMs + 3)};
    const History carriedNew = progress::withCarriedAnswers(onlyNew, *database);
    QCOMPARE(carriedNew.pools, onlyNew.pools);
    QCOMPARE(described(carriedNew, 0), (QStringList{"G1A01 1 1900000000003"}));
}

void CarryOverTest::studyReadsTheSameAnswers()
{
    QTemporaryDir dir;
    const auto database = newPool(dir);
    QVERIFY(database);
    const History all = history();
    QStringList read;
    // The callback gives each pool's stored answers and records which pools were asked for, in
    // order: the new edition first, then the old.
    const auto answers =
        progress::carriedAnswersOf(PoolKey::of(kNew), *database, [&](const PoolKey& pool) {
            read << pool.title;
            std::vector<progress::Store::PoolAnswer> of;
            for (const History::Answer& a : all.answers) {
                // Answers are picked by comparing the pool key, as a store would select them.
                if (all.pools[std::size_t(a.pool)] == pool)
                    of.push_back({a.question, a.correct, a.answeredAtMs});
            }
            return of;
        });
    QStringList numbers;
    for (const progress::Store::PoolAnswer& a : answers)
        numbers << a.question;
    // The same four answers, in the same order, that withCarriedAnswers gives for pool 1.
    QCOMPARE(numbers, (QStringList{"G1A01", "G2B05", "G1A02", "G4A01"}));
    QCOMPARE(read, (QStringList{kNew.title, kOld.title}));
}

void CarryOverTest::progressSaysWhatCarriedOver()
{
    QTemporaryDir dir;
    const auto database = newPool(dir);
    QVERIFY(database);
    const std::vector<progress::CarryOver> carried = progress::carryOversOf(*database);
    QCOMPARE(carried.size(), std::size_t(1));
    // Of the four questions, only G1A01 and G2B05 have a row for the old period, so 2 of 4 carry
    // over. The years are joined by an en dash.
    QCOMPARE(progress::carryOverText(carried.front()),
             QStringLiteral("2 of 4 General questions carried over from the 2023\u20132027 pool"));
}

void CarryOverTest::withoutLineageNothingChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    pool::PoolContents contents;
    contents.questions = {question(QStringLiteral("G1A01"))};
    contents.pools = {kNew};
    // writePoolDatabase returns no error on success, so QVERIFY checks for an empty result.
    QVERIFY(!pool::writePoolDatabase(path, contents));
    const auto database = fixtures::openDatabase(path);
    QVERIFY(database);
    // With no lineage at all, even the answers before the errata and those to withdrawn G3A01 are
    // kept unchanged.
    QCOMPARE(described(progress::withCarriedAnswers(history(), *database), 1),
             described(history(), 1));
    QVERIFY(progress::carryOversOf(*database).empty());
}

// A database that an earlier import wrote with one route twice (and one overlapping it): the
// windows count each old answer once all the same.
void CarryOverTest::aRouteHeldTwiceCountsEachAnswerOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    pool::PoolContents contents;
    contents.questions = {question(QStringLiteral("G1A01"))};
    contents.pools = {kNew};
    // Three routes lead from the old G1A01 to the new one: two identical ones, and one whose 50
    // and 150 enclose the old answer at 100.
    contents.lineage = {
        {QStringLiteral("G1A01"), kNew, QStringLiteral("G1A01"), 0, 0},
        {QStringLiteral("G1A01"), kOld, QStringLiteral("G1A01"), 0, 0},
        {QStringLiteral("G1A01"), kOld, QStringLiteral("G1A01"), 0, 0},
        {QStringLiteral("G1A01"), kOld, QStringLiteral("G1A01"), 50, 150},
    };
    QVERIFY(!pool::writePoolDatabase(path, contents));
    const auto database = fixtures::openDatabase(path);
    QVERIFY(database);
    History old;
    old.pools = {PoolKey::of(kOld), PoolKey::of(kNew)};
    old.answers = {answer(0, "G1A01", false, 100), answer(1, "G1A01", true, 200)};
    // The old answer at 100 appears once, not three times, ahead of the new answer at 200.
    QCOMPARE(described(progress::withCarriedAnswers(old, *database), 1),
             (QStringList{"G1A01 0 100", "G1A01 1 200"}));
    const auto studied =
        progress::carriedAnswersOf(PoolKey::of(kNew), *database, [&](const PoolKey& pool) {
            std::vector<progress::Store::PoolAnswer> of;
            for (const History::Answer& a : old.answers) {
                if (old.pools[std::size_t(a.pool)] == pool)
                    of.push_back({a.question, a.correct, a.answeredAtMs});
            }
            return of;
        });
    // One old answer and one new answer, so the study path also counts each answer once.
    QCOMPARE(studied.size(), std::size_t(2));
}

// Runs without a GUI application object; the tests use only files and data.
QTEST_GUILESS_MAIN(CarryOverTest)
#include "tst_carryover.moc"
