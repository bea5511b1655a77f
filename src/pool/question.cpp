// SPDX-License-Identifier: GPL-3.0-or-later
#include "question.h"

#include "database.h"
#include "text/text.h"

#include <QSet>
#include <algorithm>

namespace pool {

namespace {

// The right answer 1 to 4 as stored, or 0 when the stored text names none of them.
int storedAnswer(const Table& pool, const QuestionColumns& columns, qsizetype row)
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

} // namespace

QuestionColumns::QuestionColumns(const Table& pool)
    : number(pool.columnIndex(schema::numberField))
    , question(pool.columnIndex(schema::questionField))
    , answer(pool.columnIndex(schema::answerNumberField))
{
    for (std::size_t k = 0; k < answers.size(); ++k)
        answers[k] = pool.columnIndex(schema::answerFields.at(qsizetype(k)));
}

bool QuestionColumns::complete() const
{
    return number >= 0 && question >= 0 && answer >= 0 &&
           std::none_of(answers.begin(), answers.end(), [](int c) { return c < 0; });
}

std::optional<QString> usableNumber(const Table& pool, const QuestionColumns& columns,
                                    qsizetype row, QChar element)
{
    const QString number = text::trimSpaces(pool.value(row, columns.number));
    if (number.size() < 3 || number.front() != element)
        return std::nullopt;
    if (storedAnswer(pool, columns, row) == 0)
        return std::nullopt;
    return number;
}

Question questionAt(const Table& pool, const QuestionColumns& columns, qsizetype row)
{
    Question question;
    question.number = text::trimSpaces(pool.value(row, columns.number));
    question.text = pool.value(row, columns.question);
    for (std::size_t k = 0; k < question.answers.size(); ++k)
        question.answers[k] = pool.value(row, columns.answers[k]);
    question.correct = storedAnswer(pool, columns, row);
    return question;
}

std::vector<qsizetype> usableRows(const Table& pool, QChar element)
{
    const QuestionColumns columns(pool);
    std::vector<qsizetype> rows;
    if (!columns.complete())
        return rows;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        if (usableNumber(pool, columns, row, element))
            rows.push_back(row);
    }
    return rows;
}

Question questionAt(const Table& pool, qsizetype row)
{
    const QuestionColumns columns(pool);
    if (!columns.complete() || row < 0 || row >= pool.rowCount())
        return {};
    return questionAt(pool, columns, row);
}

bool hasQuestionsOf(const Table& pool, QChar element)
{
    const QuestionColumns columns(pool);
    if (!columns.complete())
        return false;
    for (qsizetype row = 0; row < pool.rowCount(); ++row) {
        if (usableNumber(pool, columns, row, element))
            return true;
    }
    return false;
}

QString answerWithLetter(const Question& question, int answer)
{
    if (answer < 1 || answer > 4)
        return {};
    return QChar(u'A' + answer - 1) + QStringLiteral(". ") +
           question.answers[std::size_t(answer - 1)];
}

ClassQuestions questionsOf(const Database& database, QChar element)
{
    const Table& table = database.pool();
    const int numberColumn = table.columnIndex(schema::numberField);
    ClassQuestions questions;
    QSet<QString> seen;
    for (qsizetype row : usableRows(table, element)) {
        const QString number = text::trimSpaces(table.value(row, numberColumn));
        if (seen.contains(number))
            continue;
        seen.insert(number);
        questions.numbers << number;
        questions.rows.push_back(row);
    }
    return questions;
}

} // namespace pool
