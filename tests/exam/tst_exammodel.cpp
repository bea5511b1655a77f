// SPDX-License-Identifier: GPL-3.0-or-later
// The practice exam without a window: drawing, pass marks, scoring, review and record.
#include "exam/exammodel.h"
#include "pool/poolwriter.h"
#include "pool/questionnumber.h"
#include "poolsource.h"
#include "support/fixtures.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <random>

using exam::Exam;
using fixtures::poolRow;

namespace {

// A random source that repeats a sequence.
exam::RandomDraw sequence(std::vector<float> values)
{
    return [values = std::move(values), next = std::size_t(0)]() mutable {
        const float r = values[next % values.size()];
        ++next;
        return r;
    };
}

exam::RandomDraw seeded(unsigned seed)
{
    return [engine = std::mt19937(seed)]() mutable {
        return std::uniform_real_distribution<float>(0.0f, 0.999f)(engine);
    };
}

// Groups T1A, T1B, T2A and T0A, each with three questions, the last group listed first
// in record order; and a General question that a Technician exam never takes.
std::vector<fixtures::PoolRow> fourGroups()
{
    std::vector<fixtures::PoolRow> rows;
    for (const char* group : {"T0A", "T1A", "T1B", "T2A"}) {
        for (int serial = 1; serial <= 3; ++serial)
            rows.push_back(poolRow(
                QStringLiteral("%1%2").arg(QLatin1String(group)).arg(serial, 2, 10, QChar(u'0')),
                serial));
    }
    rows.push_back(poolRow(QStringLiteral("G1A01"), 1));
    return rows;
}

std::shared_ptr<const pool::Database> writeAndOpen(const QTemporaryDir& dir,
                                                   const std::vector<fixtures::PoolRow>& rows)
{
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    fixtures::writeSqlitePool(path, rows);
    return fixtures::openDatabase(path);
}

// The official pool text of data/pools, imported as the pool program does.
std::shared_ptr<const pool::Database> officialPool(const QTemporaryDir& dir, const QString& file)
{
    const QString source = QStringLiteral(VORPELLA_POOL_DATA_DIR "/") + file;
    poolimport::SourceContents contents = poolimport::readTextFile(source);
    if (!contents.problems.empty() || contents.questions.empty()) {
        qWarning("cannot read %s", qPrintable(source));
        return nullptr;
    }
    const QString path = dir.filePath(file + QStringLiteral(".mdb"));
    if (const std::optional<QString> error =
            pool::writePoolDatabase(path, poolimport::databaseContents(contents.questions))) {
        qWarning("%s", qPrintable(*error));
        return nullptr;
    }
    return fixtures::openDatabase(path);
}

// Every group of the element in the pool.
QSet<QString> groupsOf(const pool::Table& table, QChar element)
{
    QSet<QString> groups;
    const int column = table.columnIndex(pool::schema::numberField);
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const QString number = table.value(row, column).trimmed();
        if (number.startsWith(element))
            groups.insert(number.left(3));
    }
    return groups;
}

// An exam of `count` questions T1A01, T1B01, ... whose right answer is always B.
Exam examOf(int count)
{
    std::vector<exam::Question> questions;
    for (int i = 0; i < count; ++i) {
        exam::Question q;
        q.number = QStringLiteral("T%1%2%3")
                       .arg(i / 10 % 10)
                       .arg(QChar(u'A' + i % 10))
                       .arg(1, 2, 10, QChar(u'0'));
        q.text = QStringLiteral("Question %1?").arg(i);
        q.answers = {QStringLiteral("w"), QStringLiteral("r"), QStringLiteral("x"),
                     QStringLiteral("y")};
        q.correct = 2;
        questions.push_back(q);
    }
    return Exam(u'T', std::move(questions));
}

} // namespace

class TestExamModel : public QObject {
    Q_OBJECT

private slots:
    void drawComposition_data()
    {
        QTest::addColumn<QString>("file"); // empty: the four-group fixture
        QTest::addColumn<QChar>("element");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("firstGroup");
        QTest::addColumn<QString>("lastGroup");

        QTest::addRow("technician")
            << "technician-2026-2030.txt" << QChar(u'T') << 35 << 26 << "T1A"
            << "T0C";
        QTest::addRow("general") << "general-2023-2027.txt" << QChar(u'G') << 35 << 26 << "G1A"
                                 << "G0B";
        QTest::addRow("extra") << "extra-2024-2028.txt" << QChar(u'E') << 50 << 37 << "E1A"
                               << "E0A";
        QTest::addRow("four groups") << "" << QChar(u'T') << 4 << 3 << "T1A"
                                     << "T0A";
    }
    void drawComposition()
    {
        QFETCH(QString, file);
        QFETCH(QChar, element);
        QFETCH(int, count);
        QFETCH(int, mark);
        QFETCH(QString, firstGroup);
        QFETCH(QString, lastGroup);
        QTemporaryDir dir;
        const auto db = file.isEmpty() ? writeAndOpen(dir, fourGroups()) : officialPool(dir, file);
        QVERIFY(db);

        const std::vector<exam::Question> drawn = exam::drawExam(db->pool(), element, seeded(11));
        QCOMPARE(int(drawn.size()), count);
        QCOMPARE(pool::passMark(int(drawn.size())), mark);
        QSet<QString> groups;
        for (const exam::Question& q : drawn) {
            QCOMPARE(q.number.front(), element);
            QVERIFY2(!groups.contains(pool::groupOf(q.number)), qPrintable(q.number));
            groups.insert(pool::groupOf(q.number));
            QVERIFY(q.correct >= 1 && q.correct <= 4);
        }
        QCOMPARE(groups, groupsOf(db->pool(), element));
        QCOMPARE(pool::groupOf(drawn.front().number), firstGroup);
        QCOMPARE(pool::groupOf(drawn.back().number), lastGroup);
    }

    void fixedSourceFixedDraw_data()
    {
        QTest::addColumn<std::vector<float>>("randoms");
        QTest::addColumn<QStringList>("numbers");

        QTest::addRow("lowest r takes each group's first")
            << std::vector<float>{0.0f} << QStringList{"T1A01", "T1B01", "T2A01", "T0A01"};
        QTest::addRow("r just below 1 takes the last")
            << std::vector<float>{0.9999f} << QStringList{"T1A03", "T1B03", "T2A03", "T0A03"};
        QTest::addRow("thirds") << std::vector<float>{0.0f, 0.34f, 0.67f, 0.5f}
                                << QStringList{"T1A01", "T1B02", "T2A03", "T0A02"};
    }
    void fixedSourceFixedDraw()
    {
        QFETCH(std::vector<float>, randoms);
        QFETCH(QStringList, numbers);
        QTemporaryDir dir;
        const auto db = writeAndOpen(dir, fourGroups());
        QVERIFY(db);
        for (int run = 0; run < 2; ++run) {
            const Exam drawn(u'T', exam::drawExam(db->pool(), u'T', sequence(randoms)));
            QCOMPARE(drawn.numbers(), numbers);
        }
    }

    void consecutiveDrawsDiffer_data()
    {
        QTest::addColumn<bool>("constant");
        QTest::addRow("a source that repeats itself") << true;
        QTest::addRow("a seeded source") << false;
    }
    void consecutiveDrawsDiffer()
    {
        QFETCH(bool, constant);
        QTemporaryDir dir;
        const auto db = writeAndOpen(dir, fourGroups());
        QVERIFY(db);
        const exam::RandomDraw random = constant ? sequence({0.5f}) : seeded(3);
        exam::DrawHistory history;
        QStringList previous;
        for (int run = 0; run < 20; ++run) {
            const Exam drawn(u'T', exam::drawExam(db->pool(), u'T', random, history.last(u'T')));
            history.remember(u'T', drawn.numbers());
            QCOMPARE(drawn.questionCount(), 4);
            QVERIFY2(drawn.numbers() != previous, qPrintable(drawn.numbers().join(' ')));
            previous = drawn.numbers();
        }
    }

    void unusableQuestionsNeverDrawn_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("usable");

        QTest::addRow("plain") << QVariant("T3A01") << QVariant(2) << true;
        QTest::addRow("spaces around the number") << QVariant("  T3A01 ") << QVariant("4") << true;
        QTest::addRow("answer 5") << QVariant("T3A01") << QVariant(5) << false;
        QTest::addRow("answer 2.5") << QVariant("T3A01") << QVariant("2.5") << false;
        QTest::addRow("no answer") << QVariant("T3A01") << QVariant() << false;
        QTest::addRow("number too short") << QVariant("T3") << QVariant(1) << false;
        QTest::addRow("other element") << QVariant("G3A01") << QVariant(1) << false;
        QTest::addRow("lower-case letter") << QVariant("t3A01") << QVariant(1) << false;
    }
    void unusableQuestionsNeverDrawn()
    {
        QFETCH(QVariant, number);
        QFETCH(QVariant, answer);
        QFETCH(bool, usable);
        fixtures::PoolRow row = poolRow(QStringLiteral("X"), 1);
        row.number = number;
        row.answer = answer;
        QTemporaryDir dir;
        const auto db = writeAndOpen(dir, {row});
        QVERIFY(db);
        QCOMPARE(pool::hasQuestionsOf(db->pool(), u'T'), usable);
        const std::vector<exam::Question> drawn =
            exam::drawExam(db->pool(), u'T', sequence({0.0f}));
        QCOMPARE(drawn.size(), std::size_t(usable ? 1 : 0));
        if (usable)
            QCOMPARE(drawn.front().number, QStringLiteral("T3A01"));
    }

    void passMarks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mark");
        QTest::addRow("35") << 35 << 26;
        QTest::addRow("50") << 50 << 37;
        QTest::addRow("4") << 4 << 3;
        QTest::addRow("100, exactly 74") << 100 << 74;
        QTest::addRow("1") << 1 << 1;
        QTest::addRow("none") << 0 << 0;
    }
    void passMarks()
    {
        QFETCH(int, count);
        QFETCH(int, mark);
        QCOMPARE(pool::passMark(count), mark);
        // The smallest count at or above 74%: one fewer would fall below.
        QVERIFY(100 * mark >= 74 * count);
        if (mark > 0)
            QVERIFY(100 * (mark - 1) < 74 * count);
    }

    void scoring_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<bool>("passed");

        QTest::addRow("all right") << 35 << 0 << 0 << true;
        QTest::addRow("pass mark exactly") << 26 << 9 << 0 << true;
        QTest::addRow("one below") << 25 << 10 << 0 << false;
        QTest::addRow("unanswered count as wrong") << 25 << 0 << 10 << false;
        QTest::addRow("pass mark with unanswered") << 26 << 4 << 5 << true;
        QTest::addRow("nothing answered") << 0 << 0 << 35 << false;
    }
    void scoring()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, unanswered);
        QFETCH(bool, passed);
        Exam taken = examOf(right + wrong + unanswered);
        // Mixed: the wrong and unanswered questions stand between the right ones.
        std::vector<int> given;
        given.insert(given.end(), std::size_t(right), 2);
        given.insert(given.end(), std::size_t(wrong), 3);
        given.insert(given.end(), std::size_t(unanswered), 0);
        std::shuffle(given.begin(), given.end(), std::mt19937(5));
        QStringList missed;
        for (int i = 0; i < int(given.size()); ++i) {
            if (given[std::size_t(i)] != 0)
                QVERIFY(taken.choose(i, given[std::size_t(i)]));
            if (given[std::size_t(i)] != 2)
                missed << taken.question(i).number;
        }
        QCOMPARE(taken.unansweredCount(), unanswered);
        taken.finish();
        const exam::Score score = taken.score();
        QCOMPARE(score.correct, right);
        QCOMPARE(score.total, right + wrong + unanswered);
        QCOMPARE(score.passMark, 26);
        QCOMPARE(score.passed(), passed);
        QCOMPARE(taken.missedNumbers(), missed);

        int subelementTotal = 0;
        int subelementCorrect = 0;
        for (const exam::SubelementScore& s : taken.subelementScores()) {
            subelementTotal += s.total;
            subelementCorrect += s.correct;
        }
        QCOMPARE(subelementTotal, score.total);
        QCOMPARE(subelementCorrect, score.correct);
    }

    void subelementScoresAndReview()
    {
        QTemporaryDir dir;
        const auto db = writeAndOpen(dir, fourGroups());
        QVERIFY(db);
        Exam taken(u'T', exam::drawExam(db->pool(), u'T', sequence({0.0f})));
        // T1A01 right (answer 1), T1B01 wrong, T2A01 right, T0A01 unanswered.
        QVERIFY(taken.choose(0, 1));
        QVERIFY(taken.choose(1, 4));
        QVERIFY(taken.choose(2, 1));
        taken.finish();

        const std::vector<exam::SubelementScore> scores = taken.subelementScores();
        QCOMPARE(scores.size(), std::size_t(3));
        const std::array<std::tuple<QString, int, int>, 3> expected = {
            {{"T1", 1, 2}, {"T2", 1, 1}, {"T0", 0, 1}}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(scores[i].subelement, std::get<0>(expected[i]));
            QCOMPARE(scores[i].correct, std::get<1>(expected[i]));
            QCOMPARE(scores[i].total, std::get<2>(expected[i]));
        }

        const std::vector<exam::ReviewEntry> review = taken.review();
        QCOMPARE(review.size(), std::size_t(2));
        QCOMPARE(review[0].index, 1);
        QCOMPARE(review[0].number, QStringLiteral("T1B01"));
        QCOMPARE(review[0].question, QStringLiteral("Question of T1B01"));
        QCOMPARE(review[0].givenText, QStringLiteral("D. T1B01 answer 4"));
        QCOMPARE(review[0].correctText, QStringLiteral("A. T1B01 answer 1"));
        QCOMPARE(review[1].number, QStringLiteral("T0A01"));
        QCOMPARE(review[1].given, 0);
        QVERIFY(review[1].givenText.isEmpty());
        QCOMPARE(review[1].correctText, QStringLiteral("A. T0A01 answer 1"));
    }

    void answersChangeUntilTheFinish()
    {
        Exam taken = examOf(4);
        QVERIFY(taken.choose(0, 3));
        QVERIFY(taken.choose(0, 2));
        QCOMPARE(taken.answer(0), 2);
        QVERIFY(!taken.choose(0, 5));
        QVERIFY(!taken.choose(4, 1));
        QVERIFY(taken.goTo(3));
        QVERIFY(taken.isLast());
        QVERIFY(!taken.next());
        QVERIFY(!taken.goTo(-1));
        QCOMPARE(taken.current(), 3);
        taken.finish();
        QVERIFY(!taken.choose(0, 3));
        QCOMPARE(taken.answer(0), 2);
        QCOMPARE(taken.score().correct, 1);
    }

    void record()
    {
        Exam taken = examOf(3);
        QVERIFY(taken.choose(0, 2));
        QVERIFY(taken.choose(2, 1));
        taken.finish();
        const pool::PoolPeriod period{u'T',
                                      QStringLiteral("2026-2030 Technician Class Question Pool"),
                                      QDate(2026, 7, 1), QDate(2030, 6, 30)};
        const QDateTime when(QDate(2027, 1, 2), QTime(10, 30));
        const exam::ExamRecord record = taken.record(&period, when);
        QCOMPARE(record.element, QChar(u'T'));
        QCOMPARE(record.poolTitle, period.title);
        QCOMPARE(record.poolValidFrom, period.validFrom);
        QCOMPARE(record.poolValidTo, period.validTo);
        QCOMPARE(record.finishedAt, when);
        QCOMPARE(record.numbers, taken.numbers());
        QCOMPARE(record.given, (std::vector<int>{2, 0, 1}));
        QCOMPARE(record.correct, (std::vector<int>{2, 2, 2}));
        QCOMPARE(record.score.correct, 1);
        QCOMPARE(record.score.passMark, 3);

        const exam::ExamRecord unnamed = taken.record(nullptr, when);
        QVERIFY(unnamed.poolTitle.isEmpty());
        QVERIFY(!unnamed.poolValidTo.isValid());
    }

    void keptExamComesBackAsItWas()
    {
        Exam taken = examOf(5);
        QVERIFY(taken.choose(0, 2));
        QVERIFY(taken.choose(3, 4));
        QVERIFY(taken.goTo(3));
        const QDateTime started(QDate(2027, 1, 2), QTime(14, 5), Qt::UTC);
        const exam::KeptExam kept = taken.kept(started);
        const std::optional<exam::KeptExam> read = exam::keptExamFrom(exam::keptExamText(kept));
        QVERIFY(read.has_value());
        QCOMPARE(*read, kept);
        QCOMPARE(read->answeredCount(), 2);
        std::vector<exam::Question> questions;
        for (int i = 0; i < taken.questionCount(); ++i)
            questions.push_back(taken.question(i));
        const Exam again(*read, questions);
        QCOMPARE(again.numbers(), taken.numbers());
        QCOMPARE(again.current(), 3);
        QCOMPARE(again.answer(0), 2);
        QCOMPARE(again.answer(3), 4);
        QCOMPARE(again.unansweredCount(), 3);
        QCOMPARE(
            exam::keptExamDescription(kept, QDateTime(QDate(2027, 1, 2), QTime(18, 0), Qt::UTC)),
            QStringLiteral("the Technician exam you started today at 14:05, 2 of 5 answered"));
        QCOMPARE(
            exam::keptExamDescription(kept, QDateTime(QDate(2027, 1, 3), QTime(9, 0), Qt::UTC)),
            QStringLiteral("the Technician exam you started on 2 January at 14:05, 2 of 5 "
                           "answered"));
    }

    void keptExamOfNoSense_data()
    {
        QTest::addColumn<QString>("text");
        const QString good = QStringLiteral(
            R"({"element":"T","numbers":["T1A01","T1B01"],"answers":[1,0],"current":1,"started":1798000000000})");
        QTest::addRow("the good one, for contrast") << good;
        QTest::addRow("nothing") << QString();
        QTest::addRow("no JSON") << QStringLiteral("exam in progress");
        QTest::addRow("two letters") << QString(good).replace(R"("T",)", R"("TG",)");
        QTest::addRow("another class's number") << QString(good).replace("T1B01", "G1B01");
        QTest::addRow("an answer of 5") << QString(good).replace("[1,0]", "[1,5]");
        QTest::addRow("answers short") << QString(good).replace("[1,0]", "[1]");
        QTest::addRow("beyond the last")
            << QString(good).replace(R"("current":1)", R"("current":2)");
        QTest::addRow("no time") << QString(good).replace(R"(,"started":1798000000000)", "");
        QString many = QStringLiteral(R"({"element":"T","numbers":[)");
        for (int i = 0; i < 60; ++i)
            many += QStringLiteral(R"(%1"T1A%2")").arg(i ? "," : "").arg(i, 2, 10, QChar(u'0'));
        many += QStringLiteral(R"(],"answers":[)");
        for (int i = 0; i < 60; ++i)
            many += i ? QStringLiteral(",0") : QStringLiteral("0");
        many += QStringLiteral(R"(],"current":0,"started":1798000000000})");
        QTest::addRow("sixty questions") << many;
    }
    void keptExamOfNoSense()
    {
        QFETCH(QString, text);
        const bool good = QString::fromLatin1(QTest::currentDataTag()).startsWith("the good");
        QCOMPARE(exam::keptExamFrom(text).has_value(), good);
    }

    void captionAndNotice_data()
    {
        QTest::addColumn<QChar>("element");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("notice"); // empty: none

        const QDate from(2026, 7, 1);
        const QDate to(2030, 6, 30);
        QTest::addRow("in force") << QChar(u'T') << from << to << QDate(2027, 3, 1)
                                  << "Technician practice exam, 2026-2030 pool"
                                  << "";
        QTest::addRow("last day") << QChar(u'G') << from << to << to
                                  << "General practice exam, 2026-2030 pool"
                                  << "";
        QTest::addRow("ended") << QChar(u'E') << from << to << to.addDays(1)
                               << "Extra practice exam, 2026-2030 pool"
                               << "This pool was used for exams until June 30, 2030. Exams given "
                                  "today use a newer pool: questions may differ.";
        QTest::addRow("not begun") << QChar(u'T') << from << to << from.addDays(-1)
                                   << "Technician practice exam, 2026-2030 pool"
                                   << "This pool is used for exams from July 1, 2026 on. Exams "
                                      "given today use the pool before it: questions may differ.";
        QTest::addRow("period unknown")
            << QChar(u'T') << QDate() << QDate() << QDate(2040, 1, 1) << "Technician practice exam"
            << "";
    }
    void captionAndNotice()
    {
        QFETCH(QChar, element);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, today);
        QFETCH(QString, caption);
        QFETCH(QString, notice);
        const pool::PoolPeriod period{element, QStringLiteral("A pool"), from, to};
        QCOMPARE(exam::examCaption(element, &period), caption);
        QCOMPARE(pool::periodNotice(&period, today).value_or(QString()), notice);
    }
};

QTEST_GUILESS_MAIN(TestExamModel)
#include "tst_exammodel.moc"
