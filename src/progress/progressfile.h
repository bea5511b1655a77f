// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// Progress files carry recorded answers and exams from one computer to another: the export
// and import of progress, and each computer's file in a sync folder. A file is JSON lines
// (one JSON object a line, in UTF-8): a header line, then one line per answer or exam, in any
// order. Lines can be appended without rewriting the file, a line cut short by a sync tool or
// a full disk spoils that line alone, and a learner can read the file.
namespace progress {

// The format this version writes and the newest it reads. A later version that changes the
// meaning of a line raises it, and this version then refuses its files.
inline constexpr int kProgressFileVersion = 1;

// A line longer than this is damaged: an exam of 50 questions takes about 4 KiB.
inline constexpr qsizetype kMaxProgressLineBytes = 64 * 1024;

// Answers and exams as progress files carry them: each with its identity, each against a
// pool of `pools`.
struct SharedRecords {
    struct Answer {
        RecordId id;
        int pool = 0;
        QString question;
        bool correct = false;
        qint64 answeredAtMs = 0; // UTC milliseconds since the epoch
        AnswerSource source = AnswerSource::Quiz;
    };
    struct Exam {
        RecordId id;
        int pool = 0;
        qint64 finishedAtMs = 0;
        int passMark = 0;
        std::vector<ExamQuestion> questions;
        // The identity of the answer each question gave, in the same order.
        std::vector<RecordId> answerIds;
    };
    std::vector<PoolKey> pools;
    // Answers of the quiz and study windows; an exam's answers come with their exam.
    std::vector<Answer> answers;
    std::vector<Exam> exams;

    // The index of the pool in `pools`, added when missing.
    int poolIndex(const PoolKey& pool);
};

// The first line of a file, its end included: the format and the computer that wrote it.
QByteArray progressFileHeader(const QString& computer);
// The records' lines, one for each answer and exam, appended to `out`.
void appendProgressLines(const SharedRecords& records, QByteArray& out);

// The header line's meaning, or why the file is refused ("it was written by a newer version
// of Vorpella …"): a reason that completes "FILE: …".
struct ProgressFileHeader {
    int version = 0;
    QString computer;
};
std::variant<ProgressFileHeader, QString> readProgressFileHeader(QByteArrayView line);

// What was read of the lines after the header.
struct ProgressLines {
    SharedRecords records;
    // Lines that are no answer or exam of this format: damaged, or cut short in the middle
    // of the file.
    qint64 damagedLines = 0;
    // The bytes read up to the end of the last whole line; what follows is a line that has
    // no end yet (a file still being written or synced).
    qsizetype wholeBytes = 0;
    // The bytes after the last whole line.
    qsizetype unfinishedBytes = 0;
};

// What a record must be to be taken from a file, beyond its form: a time from 2000 on and at
// most a day after now (another computer's clock may be a little off; an answer dated years
// ahead would stay the latest for ever), a class the program knows, an exam of at least one
// question and at most its class's exam, with a pass mark among its questions.
struct RecordLimits {
    qint64 earliestMs = 0;
    qint64 latestMs = 0;
    // The limits for a file read when the clock says `nowMs` (UTC milliseconds).
    static RecordLimits at(qint64 nowMs);
};

// Reads the whole lines of `bytes`, which start at a line's beginning after the header, into
// `into`; a damaged line, or one beyond the limits, is counted and passed over.
void readProgressLines(QByteArrayView bytes, const RecordLimits& limits, ProgressLines& into);

// A progress file read from its start: its header, and its lines. The file is taken as
// complete: a last line without its end is read when it is whole, and counts as damaged when
// it was cut short.
struct ProgressFile {
    ProgressFileHeader header;
    ProgressLines lines;
    // The reading was stopped (see ReadingProgress) before the end: the lines are not all read.
    bool stopped = false;
};
// Told the share of a file read so far (0 to 1) now and then; false stops the reading.
using ReadingProgress = std::function<bool(double share)>;
// The file's contents, or why it is refused: not a progress file, a newer format, no regular
// file, larger than kMaxProgressFileBytes, unreadable. A reason that completes "FILE: …".
std::variant<ProgressFile, QString> readProgressFile(const QString& path,
                                                     const RecordLimits& limits,
                                                     const ReadingProgress& progress = {});
std::variant<ProgressFile, QString> readProgressBytes(QByteArrayView bytes,
                                                      const RecordLimits& limits,
                                                      const ReadingProgress& progress = {});

// Far beyond a lifetime of study (a million answers take about 200 MiB), and keeps a wrong
// file from filling the memory.
inline constexpr qint64 kMaxProgressFileBytes = 512LL * 1024 * 1024;

} // namespace progress
