// SPDX-License-Identifier: GPL-3.0-or-later
#include "exammodel.h"

#include "pool/database.h"
#include "text/text.h"

#include <QLocale>
#include <algorithm>

namespace exam {

namespace {

struct PoolColumns {
    int number = -1;
    int question = -1;
    std::array<int, 4> answers{-1, -1, -1, -1};
    int answer = -1;

    explicit PoolColumns(const pool::Table& pool)
        : number(pool.columnIndex(pool::schema::numberField))
        , question(pool.columnIndex(pool::schema::questionField))
        , answer(pool.columnIndex(pool::schema::answerNumberField))
    {
        for (std::size_t k = 0; k < answers.size(); ++k)
            answers[k] = pool.columnIndex(pool::schema::answerFields.at(qsizetype(k)));
    }
    bool complete() const
    {
        return number >= 0 && question >= 0 && answer >= 0 &&
               std::none_of(answers.begin(), answers.end(), [](int c) { return c < 0; });
    }
};

// The right answer 1 to 4 as stored, or 0 when the stored text names none of them.
int storedAnswer(const pool::Table& pool, const PoolColumns& columns, qsizetype row)
{
    const std::optional<double> value = text::toDouble(pool.value(row, columns.answer));
    if (!value)
        return 0;
    for (int k = 1; k <= 4; ++k) {
        if (*value == double(k))
            return k;
    }
    return 0;
}

// The number of a row that an exam of the element can use, or nothing.
std::optional<QString> usableNumber(const pool::Table& pool, const PoolColumns& columns,
                                    qsizetype row, QChar element)
{
    const QString number = text::trimSpaces(pool.value(row, columns.number));
    if (number.size() < 3 || number.front() != element)
        return std::nullopt;
    if (storedAnswer(pool, columns, row) == 0)
        return std::nullopt;
    return number;
}

// Subelements 1 to 9 come first and 0 last, as the official pools are laid out.
int subelementRank(QChar digit)
{
    if (digit == u'0')
        return 10;
    if (digit >= u'1' && digit <= u'9')
        return digit.unicode() - u'0';
    return 11 + digit.unicode();
}

Question questionAt(const pool::Table& pool, const PoolColumns& columns, qsizetype row)
{
    Question question;
    question.number = text::trimSpaces(pool.value(row, columns.number));
    question.text = pool.value(row, columns.question);
    for (std::size_t k = 0; k < question.answers.size(); ++k)
        question.answers[k] = pool.value(row, columns.answers[k]);
    question.correct = storedAnswer(pool, columns, row);
    return question;
}

QString longDate(QDate date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, "MMMM d, yyyy");
}

} // namespace

QString elementName(QChar element)
{
    switch (element.unicode()) {
    case u'T':
        return QStringLiteral("Technician");
    case u'G':
        return QStringLiteral("General");
    case u'E':
        return QStringLiteral("Extra");
    default:
        return {};
    }
}

int passMark(int questionCount)
{
    // Whole numbers only: 74% of n, rounded up.
    return (74 * questionCount + 99) / 100;
}

QString groupOf(const QString& number)
{
    return text::trimSpaces(number).left(3);
}

QString subelementOf(const QString& number)
{
    return text::trimSpaces(number).left(2);
}

bool poolOrderBefore(const QString& a, const QString& b)
{
    if (a.size() < 2 || b.size() < 2)
        return a < b;
    const int rankA = subelementRank(a.at(1));
    const int rankB = subelementRank(b.at(1));
    if (rankA != rankB)
        return rankA < rankB;
    return a < b;
}

std::vector<qsizetype> usableRows(const pool::Table& pool, QChar element)
{
    const PoolColumns columns(pool);
    std::vector<qsizetype> rows;
    if (!columns.complete())
        return rows;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        if (usableNumber(pool, columns, row, element))
            rows.push_back(row);
    }
    return rows;
}

Question questionAt(const pool::Table& pool, qsizetype row)
{
    const PoolColumns columns(pool);
    if (!columns.complete() || row < 0 || row >= pool.rowCount())
        return {};
    return questionAt(pool, columns, row);
}

bool hasQuestionsOf(const pool::Table& pool, QChar element)
{
    const PoolColumns columns(pool);
    if (!columns.complete())
        return false;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        if (usableNumber(pool, columns, row, element))
            return true;
    }
    return false;
}

std::vector<Question> drawExam(const pool::Table& pool, QChar element, const RandomDraw& random,
                               const QStringList& previous)
{
    const PoolColumns columns(pool);
    if (!columns.complete())
        return {};

    struct Group {
        QString name;
        std::vector<qsizetype> rows; // in record order
    };
    std::vector<Group> groups;
    std::map<QString, std::size_t> groupIndex;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        const std::optional<QString> number = usableNumber(pool, columns, row, element);
        if (!number)
            continue;
        const QString group = number->left(3);
        const auto [place, added] = groupIndex.try_emplace(group, groups.size());
        if (added)
            groups.push_back({group, {}});
        groups[place->second].rows.push_back(row);
    }
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return poolOrderBefore(a.name, b.name); });

    std::vector<std::size_t> picks;
    picks.reserve(groups.size());
    for (const Group& group : groups) {
        const float r = std::clamp(random(), 0.0f, 1.0f);
        const auto count = group.rows.size();
        picks.push_back(std::min(std::size_t(double(r) * double(count)), count - 1));
    }

    auto numberOf = [&](std::size_t g) {
        return text::trimSpaces(pool.value(groups[g].rows[picks[g]], columns.number));
    };
    if (!previous.isEmpty() && qsizetype(groups.size()) == previous.size()) {
        bool same = true;
        for (std::size_t g = 0; same && g < groups.size(); ++g)
            same = numberOf(g) == previous.at(qsizetype(g));
        if (same) {
            for (std::size_t g = 0; g < groups.size(); ++g) {
                if (groups[g].rows.size() > 1) {
                    picks[g] = (picks[g] + 1) % groups[g].rows.size();
                    break;
                }
            }
        }
    }

    std::vector<Question> questions;
    questions.reserve(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        questions.push_back(questionAt(pool, columns, groups[g].rows[picks[g]]));
    return questions;
}

QString answerWithLetter(const Question& question, int answer)
{
    if (answer < 1 || answer > 4)
        return {};
    return QChar(u'A' + answer - 1) + QStringLiteral(". ") +
           question.answers[std::size_t(answer - 1)];
}

Exam::Exam(QChar element, std::vector<Question> questions)
    : m_element(element)
    , m_questions(std::move(questions))
    , m_answers(m_questions.size(), 0)
{
}

QStringList Exam::numbers() const
{
    QStringList numbers;
    numbers.reserve(questionCount());
    for (const Question& question : m_questions)
        numbers << question.number;
    return numbers;
}

int Exam::unansweredCount() const
{
    return int(std::count(m_answers.begin(), m_answers.end(), 0));
}

bool Exam::choose(int index, int answer)
{
    if (m_finished || index < 0 || index >= questionCount() || answer < 1 || answer > 4)
        return false;
    m_answers[std::size_t(index)] = answer;
    return true;
}

bool Exam::goTo(int index)
{
    if (index < 0 || index >= questionCount())
        return false;
    m_current = index;
    return true;
}

bool Exam::isCorrect(int index) const
{
    return answer(index) != 0 && answer(index) == question(index).correct;
}

Score Exam::score() const
{
    Score score;
    score.total = questionCount();
    score.passMark = passMark(score.total);
    for (int i = 0; i < questionCount(); ++i)
        score.correct += isCorrect(i) ? 1 : 0;
    return score;
}

std::vector<SubelementScore> Exam::subelementScores() const
{
    std::vector<SubelementScore> scores;
    for (int i = 0; i < questionCount(); ++i) {
        const QString subelement = subelementOf(question(i).number);
        auto found = std::find_if(scores.begin(), scores.end(), [&](const SubelementScore& s) {
            return s.subelement == subelement;
        });
        if (found == scores.end())
            found = scores.insert(scores.end(), {subelement, 0, 0});
        ++found->total;
        found->correct += isCorrect(i) ? 1 : 0;
    }
    return scores;
}

std::vector<ReviewEntry> Exam::review() const
{
    std::vector<ReviewEntry> entries;
    for (int i = 0; i < questionCount(); ++i) {
        if (isCorrect(i))
            continue;
        const Question& q = question(i);
        entries.push_back({i, q.number, q.text, answer(i), answerWithLetter(q, answer(i)),
                           q.correct, answerWithLetter(q, q.correct)});
    }
    return entries;
}

QStringList Exam::missedNumbers() const
{
    QStringList numbers;
    for (const ReviewEntry& entry : review())
        numbers << entry.number;
    return numbers;
}

ExamRecord Exam::record(const pool::PoolPeriod* pool, const QDateTime& finishedAt) const
{
    ExamRecord record;
    record.element = m_element;
    if (pool) {
        record.poolTitle = pool->title;
        record.poolValidFrom = pool->validFrom;
        record.poolValidTo = pool->validTo;
    }
    record.finishedAt = finishedAt;
    record.numbers = numbers();
    record.given = m_answers;
    for (const Question& question : m_questions)
        record.correct.push_back(question.correct);
    record.score = score();
    return record;
}

QString examCaption(QChar element, const pool::PoolPeriod* pool)
{
    const QString caption = QStringLiteral("%1 practice exam").arg(elementName(element));
    const QString years = pool ? pool->years() : QString();
    if (years.isEmpty())
        return caption;
    return QStringLiteral("%1, %2 pool").arg(caption, years);
}

std::optional<QString> periodNotice(const pool::PoolPeriod* pool, QDate today)
{
    if (!pool)
        return std::nullopt;
    if (pool->hasEnded(today))
        return QStringLiteral("This pool was used for exams until %1. Exams given today use a "
                              "newer pool: questions may differ.")
            .arg(longDate(pool->validTo));
    if (pool->hasNotBegun(today))
        return QStringLiteral("This pool is used for exams from %1 on. Exams given today use "
                              "the pool before it: questions may differ.")
            .arg(longDate(pool->validFrom));
    return std::nullopt;
}

QStringList DrawHistory::last(QChar element) const
{
    const auto found = m_last.find(element.unicode());
    return found == m_last.end() ? QStringList() : found->second;
}

void DrawHistory::remember(QChar element, const QStringList& numbers)
{
    m_last[element.unicode()] = numbers;
}

} // namespace exam
