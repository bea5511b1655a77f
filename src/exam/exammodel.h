// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pool/poolperiod.h"
#include "pool/question.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pool {
class Table;
}

// Practice exams as a test session composes them: one question from each group of an
// element's pool, answered in any order, scored only at the end. No widgets here; the
// exam window shows what this decides.
namespace exam {

// A pseudo-random r with 0 <= r < 1; the window hands in the program's random source.
using RandomDraw = std::function<float()>;

using pool::Question;

// One question from each group of the element, groups in the pool's order (subelements 1
// to 9, then 0; groups by letter). A question whose answer number is not 1 to 4 cannot be
// scored and is never drawn. When `previous` is given and the draw would repeat it, one
// group takes another of its questions, so that two exams in a row differ whenever the
// pool allows it.
std::vector<Question> drawExam(const pool::Table& pool, QChar element, const RandomDraw& random,
                               const QStringList& previous = {});

struct Score {
    int correct = 0;
    int total = 0;
    int passMark = 0;
    bool passed() const { return total > 0 && correct >= passMark; }
};

struct SubelementScore {
    QString subelement; // "T1"
    int correct = 0;
    int total = 0;
};

// A question answered wrongly or not at all.
struct ReviewEntry {
    int index = 0; // 0-based position in the exam
    QString number;
    QString question;
    int given = 0;     // 1 to 4, 0 when unanswered
    QString givenText; // "B. 146 MHz", empty when unanswered
    int correct = 0;
    QString correctText;
};

// What a finished exam leaves behind for the learner's progress: plain values only.
struct ExamRecord {
    QChar element;
    QString poolTitle; // empty when the database does not name its pools
    QDate poolValidFrom;
    QDate poolValidTo;
    QDateTime finishedAt;
    QStringList numbers;      // in exam order
    std::vector<int> given;   // 1 to 4, 0 when unanswered; one per number
    std::vector<int> correct; // the right answer of each number, 1 to 4
    Score score;
};

// An exam under way as the progress store keeps it between runs: its draw, the answers given
// so far and where the learner was, so that a closed window, the end of the program or a
// logout loses nothing.
struct KeptExam {
    QChar element;
    QStringList numbers;
    std::vector<int> answers; // 0 to 4, one per number
    int current = 0;
    QDateTime startedAt; // UTC
    int answeredCount() const;
    friend bool operator==(const KeptExam&, const KeptExam&) = default;
};

class Exam {
public:
    Exam(QChar element, std::vector<Question> questions);
    // An exam taken up again where the learner left it.
    Exam(const KeptExam& kept, std::vector<Question> questions);
    // The exam as it stands, to keep.
    KeptExam kept(const QDateTime& startedAt) const;

    QChar element() const { return m_element; }
    int questionCount() const { return int(m_questions.size()); }
    const Question& question(int index) const { return m_questions.at(std::size_t(index)); }
    QStringList numbers() const;

    // The chosen answer of a question, 1 to 4, or 0 when none is chosen yet.
    int answer(int index) const { return m_answers.at(std::size_t(index)); }
    bool isAnswered(int index) const { return answer(index) != 0; }
    int unansweredCount() const;
    // Chooses or changes an answer; refused (false) after the finish or out of range.
    bool choose(int index, int answer);

    int current() const { return m_current; }
    bool isLast() const { return m_current + 1 == questionCount(); }
    bool goTo(int index);
    bool next() { return goTo(m_current + 1); }
    bool previous() { return goTo(m_current - 1); }

    bool isFinished() const { return m_finished; }
    // Ends the exam: answers are fixed from now on; unanswered ones count as wrong.
    void finish() { m_finished = true; }
    bool isCorrect(int index) const;

    Score score() const;
    // Subelements in the order of their first question.
    std::vector<SubelementScore> subelementScores() const;
    std::vector<ReviewEntry> review() const;
    // The numbers of the review, for the missed list.
    QStringList missedNumbers() const;
    ExamRecord record(const pool::PoolPeriod* pool, const QDateTime& finishedAt) const;

private:
    QChar m_element;
    std::vector<Question> m_questions;
    std::vector<int> m_answers;
    int m_current = 0;
    bool m_finished = false;
};

// The name under which the progress store keeps the class's exam under way; empty for none.
QString keptExamSetting(QChar element);

// One line of JSON, and back; nothing for text that is no kept exam of a size an exam has (it
// comes from a file, and another computer may have written it).
QString keptExamText(const KeptExam& kept);
std::optional<KeptExam> keptExamFrom(const QString& text);

// The kept exam's questions from the question database: nothing when one of them is no longer
// there, or can no longer be scored (another pool was imported meanwhile).
std::optional<std::vector<Question>> questionsOf(const KeptExam& kept, const pool::Table& pool);

// "the Technician exam you started on 14 December at 14:05, 10 of 35 answered".
QString keptExamDescription(const KeptExam& kept, const QDateTime& now);

// The window caption: "Technician practice exam, 2026-2030 pool", or without the pool
// part when its period is unknown.
QString examCaption(QChar element, const pool::PoolPeriod* pool);

// The last draw of each element, so that the next exam of that element differs from it.
class DrawHistory {
public:
    QStringList last(QChar element) const;
    void remember(QChar element, const QStringList& numbers);

private:
    std::map<char16_t, QStringList> m_last;
};

} // namespace exam
