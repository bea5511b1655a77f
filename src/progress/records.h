// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pool/database.h"
#include "pool/poolperiod.h"
#include "pool/questionnumber.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace progress {

// Which official pool an answer belongs to. Answers are only ever compared within one pool:
// a new pool period brings new questions under old numbers. A question database that names
// no pools gives, per element, the pool of unknown period (empty title, invalid dates).
struct PoolKey {
    QChar element;
    QString title;
    QDate validFrom;
    QDate validTo;

    static PoolKey of(const pool::PoolPeriod& period);
    static PoolKey unknownPeriod(QChar element);
    bool isUnknownPeriod() const { return title.isEmpty() && !validFrom.isValid(); }
    // "2026-2030 Technician Class Question Pool", or the element's pool of unknown period.
    QString displayName() const;
    friend bool operator==(const PoolKey&, const PoolKey&) = default;
};

// The pool that a question of the database belongs to: the pool the database names for
// the question's element, or that element's pool of unknown period.
PoolKey poolKeyFor(const pool::Database* database, const QString& number);

// "Technician", "General", "Extra", or the letter itself for another element.
QString elementName(QChar element);

// A recorded time as the windows show it, in local time: "2026-12-13 14:30".
QString localTimeText(qint64 utcMs);

// The identity of a recorded answer or finished exam, the same on every computer the record
// reaches: 128 random bits. Random rather than a computer's number and a count, because a
// progress file restored from a backup, or copied to a second computer, would hand out the
// same numbers again; random identities of records never met cannot collide in practice.
struct RecordId {
    quint64 high = 0;
    quint64 low = 0;

    static constexpr int kBytes = 16;
    // A new identity from the system's random source.
    static RecordId random();
    // From 16 bytes, or from 32 hexadecimal digits; nothing for anything else.
    static std::optional<RecordId> fromBytes(QByteArrayView bytes);
    static std::optional<RecordId> fromHex(QByteArrayView hex);
    QByteArray bytes() const;
    QByteArray hex() const;
    bool isNull() const { return high == 0 && low == 0; }
    friend bool operator==(const RecordId&, const RecordId&) = default;
};

struct RecordIdHash {
    std::size_t operator()(const RecordId& id) const
    {
        // The bits are random already.
        return std::size_t(id.high ^ (id.low * 0x9e3779b97f4a7c15ULL));
    }
};

// Where an answer was given. The study window's answers feed the same history.
enum class AnswerSource { Quiz, Exam, Study };

// One answer given in the quiz or study window.
struct AnswerRecord {
    PoolKey pool;
    QString question; // "T6A02", without surrounding spaces
    bool correct = false;
    QDateTime answeredAt;
    AnswerSource source = AnswerSource::Quiz;
};

// One question of a finished practice exam, in the order it was asked.
struct ExamQuestion {
    QString question;
    int chosen = 0; // the learner's answer, 1 to 4 for A to D in the pool's order; 0 for none
    int key = 0;    // the right answer, 1 to 4
    bool correct() const { return chosen != 0 && chosen == key; }
    friend bool operator==(const ExamQuestion&, const ExamQuestion&) = default;
};

// How many of an exam's questions were answered right.
int scoreOf(const std::vector<ExamQuestion>& questions);

// A finished practice exam.
struct ExamRecord {
    PoolKey pool;
    QDateTime finishedAt;
    std::vector<ExamQuestion> questions;
    int passMark = 0;

    int score() const { return scoreOf(questions); }
    bool passed() const { return score() >= passMark; }
};

} // namespace progress
