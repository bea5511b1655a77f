// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// Questions as the question table holds them, for the windows that ask them one by one
// (exam, study) rather than through the question cursor.
namespace pool {

class Database;
class Table;

// One question, answers in the pool's order A to D: answers such as "Both A and B are
// correct" refer to that order.
struct Question {
    QString number; // without the spaces around it
    QString text;
    std::array<QString, 4> answers;
    int correct = 0; // 1 to 4 for A to D
};

// Where the fields of a question are in the question table; complete() when all are there.
struct QuestionColumns {
    int number = -1;
    int question = -1;
    std::array<int, 4> answers{-1, -1, -1, -1};
    int answer = -1;

    explicit QuestionColumns(const Table& pool);
    bool complete() const;
};

// The number of a row that an exam or a study session of the element can use: a number of
// at least three characters starting with the letter, and an answer number 1 to 4.
std::optional<QString> usableNumber(const Table& pool, const QuestionColumns& columns,
                                    qsizetype row, QChar element);
Question questionAt(const Table& pool, const QuestionColumns& columns, qsizetype row);

// Whether the pool holds a question of the element that can be asked and scored.
bool hasQuestionsOf(const Table& pool, QChar element);
// The rows of the element's questions that can be asked and scored, in record order.
std::vector<qsizetype> usableRows(const Table& pool, QChar element);
// The questions of one class, in the pool's order, each number once (the first record of a
// number counts): the class's live questions.
struct ClassQuestions {
    QStringList numbers;
    std::vector<qsizetype> rows; // the record of each number in the pool table
};
ClassQuestions questionsOf(const Database& database, QChar element);
// The question of a row; its answer is 0 when the stored answer names none of A to D.
Question questionAt(const Table& pool, qsizetype row);

// "C. 146 MHz" for answer 3 of a question.
QString answerWithLetter(const Question& question, int answer);

} // namespace pool
