// SPDX-License-Identifier: GPL-3.0-or-later
#include "exammodel.h"

#include "pool/database.h"
#include "pool/questionnumber.h"
#include "text/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

namespace exam {

std::vector<Question> drawExam(const pool::Table& pool, QChar element, const RandomDraw& random,
                               const QStringList& previous)
{
    const pool::QuestionColumns columns(pool);
    if (!columns.complete())
        return {};

    struct Group {
        QString name;
        std::vector<qsizetype> rows; // in record order
    };
    std::vector<Group> groups;
    std::map<QString, std::size_t> groupIndex;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        const std::optional<QString> number = pool::usableNumber(pool, columns, row, element);
        if (!number)
            continue;
        const QString group = pool::groupOf(*number);
        const auto [place, added] = groupIndex.try_emplace(group, groups.size());
        if (added)
            groups.push_back({group, {}});
        groups[place->second].rows.push_back(row);
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return pool::officialOrderBefore(a.name, b.name);
    });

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
        questions.push_back(pool::questionAt(pool, columns, groups[g].rows[picks[g]]));
    return questions;
}

Exam::Exam(QChar element, std::vector<Question> questions)
    : m_element(element)
    , m_questions(std::move(questions))
    , m_answers(m_questions.size(), 0)
{
}

Exam::Exam(const KeptExam& kept, std::vector<Question> questions)
    : Exam(kept.element, std::move(questions))
{
    for (std::size_t i = 0; i < m_answers.size() && i < kept.answers.size(); ++i)
        m_answers[i] = kept.answers[i];
    goTo(kept.current);
}

KeptExam Exam::kept(const QDateTime& startedAt) const
{
    return {m_element, numbers(), m_answers, m_current, startedAt.toUTC()};
}

QString keptExamSetting(QChar element)
{
    return QStringLiteral("exam.unfinished.") + element;
}

int KeptExam::answeredCount() const
{
    return int(answers.size()) - int(std::count(answers.begin(), answers.end(), 0));
}

QString keptExamText(const KeptExam& kept)
{
    QJsonArray answers;
    for (int answer : kept.answers)
        answers.append(answer);
    const QJsonObject object{{QStringLiteral("element"), QString(kept.element)},
                             {QStringLiteral("numbers"), QJsonArray::fromStringList(kept.numbers)},
                             {QStringLiteral("answers"), answers},
                             {QStringLiteral("current"), kept.current},
                             {QStringLiteral("started"), kept.startedAt.toMSecsSinceEpoch()}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<KeptExam> keptExamFrom(const QString& text)
{
    // A kept exam is a few hundred bytes; anything far longer is not one.
    constexpr qsizetype kLongest = 16 * 1024;
    constexpr qsizetype kMostQuestions = 50;
    if (text.isEmpty() || text.size() > kLongest)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QString element = object.value(u"element").toString();
    const QJsonArray numbers = object.value(u"numbers").toArray();
    const QJsonArray answers = object.value(u"answers").toArray();
    const QJsonValue current = object.value(u"current");
    const QJsonValue started = object.value(u"started");
    if (!document.isObject() || element.size() != 1 || numbers.isEmpty() ||
        numbers.size() > kMostQuestions || answers.size() != numbers.size() ||
        !current.isDouble() || !started.isDouble())
        return std::nullopt;
    KeptExam kept;
    kept.element = element.front();
    for (const QJsonValue& number : numbers) {
        const QString value = number.toString();
        if (!number.isString() || pool::elementOf(value) != kept.element || value.size() > 16)
            return std::nullopt;
        kept.numbers << value;
    }
    for (const QJsonValue& answer : answers) {
        const int value = answer.toInt(-1);
        if (!answer.isDouble() || value < 0 || value > 4)
            return std::nullopt;
        kept.answers.push_back(value);
    }
    kept.current = current.toInt(-1);
    if (kept.current < 0 || kept.current >= numbers.size())
        return std::nullopt;
    kept.startedAt = QDateTime::fromMSecsSinceEpoch(qint64(started.toDouble()), Qt::UTC);
    if (!kept.startedAt.isValid())
        return std::nullopt;
    return kept;
}

std::optional<std::vector<Question>> questionsOf(const KeptExam& kept, const pool::Table& pool)
{
    const pool::QuestionColumns columns(pool);
    if (!columns.complete())
        return std::nullopt;
    std::map<QString, qsizetype> rows;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        if (const std::optional<QString> number =
                pool::usableNumber(pool, columns, row, kept.element))
            rows.try_emplace(*number, row);
    }
    std::vector<Question> questions;
    for (const QString& number : kept.numbers) {
        const auto found = rows.find(number);
        if (found == rows.end())
            return std::nullopt;
        questions.push_back(pool::questionAt(pool, columns, found->second));
    }
    return questions;
}

QString keptExamDescription(const KeptExam& kept, const QDateTime& now)
{
    const QDateTime started = kept.startedAt.toOffsetFromUtc(now.offsetFromUtc());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString when = started.date() == now.date()
                             ? QStringLiteral("today at %1")
                                   .arg(english.toString(started.time(), QStringLiteral("HH:mm")))
                             : QStringLiteral("on %1 at %2")
                                   .arg(english.toString(started.date(), QStringLiteral("d MMMM")),
                                        english.toString(started.time(), QStringLiteral("HH:mm")));
    return QStringLiteral("the %1 exam you started %2, %3 of %4 answered")
        .arg(pool::elementName(kept.element), when)
        .arg(kept.answeredCount())
        .arg(kept.numbers.size());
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
    score.passMark = pool::passMark(score.total);
    for (int i = 0; i < questionCount(); ++i)
        score.correct += isCorrect(i) ? 1 : 0;
    return score;
}

std::vector<SubelementScore> Exam::subelementScores() const
{
    std::vector<SubelementScore> scores;
    for (int i = 0; i < questionCount(); ++i) {
        const QString subelement = pool::subelementOf(question(i).number);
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
        entries.push_back({i, q.number, q.text, answer(i), pool::answerWithLetter(q, answer(i)),
                           q.correct, pool::answerWithLetter(q, q.correct)});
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
    const QString caption = QStringLiteral("%1 practice exam").arg(pool::elementName(element));
    const QString years = pool ? pool->years() : QString();
    if (years.isEmpty())
        return caption;
    return QStringLiteral("%1, %2 pool").arg(caption, years);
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
