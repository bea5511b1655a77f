// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fault.h"
#include "progressfile.h"
#include "records.h"
#include "sqlite/connection.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace progress {

inline const QString kProgressFileName = QStringLiteral("progress.sqlite");

// The schema version this program writes. Older files are migrated forward when opened;
// a newer one is never written.
inline constexpr int kSchemaVersion = 4;

// How long a call waits, by default, for another connection's transaction to end before it
// fails as busy: long enough for another copy's transaction (a few milliseconds, a migration
// or "forget" somewhat longer).
inline constexpr int kDefaultBusyTimeoutMs = 5000;

// Everything recorded, in the order it was recorded. Answers refer to `pools` by index.
struct History {
    struct Answer {
        int pool = 0;
        QString question;
        bool correct = false;
        qint64 answeredAtMs = 0; // UTC milliseconds since the epoch
        AnswerSource source = AnswerSource::Quiz;
    };
    struct Exam {
        int pool = 0;
        qint64 finishedAtMs = 0;
        int passMark = 0;
        int score = 0;
        std::vector<ExamQuestion> questions;
        bool passed() const { return score >= passMark; }
    };
    std::vector<PoolKey> pools;
    // Quiz and study answers, and the answers of every exam, oldest first.
    std::vector<Answer> answers;
    // Oldest first.
    std::vector<Exam> exams;
};

// The learner's progress file, progress.sqlite in the user's data folder. One connection,
// used from one thread at a time. Several connections, also from other processes, may
// write at once: SQLite's locks order them, and a connection waits for another's
// transaction to end (up to its busy timeout) instead of failing. A lock held longer, or a
// full disk, fails a call with a fault of kind Delayed, and the file stays as it was.
class Store {
public:
    struct Opened {
        std::unique_ptr<Store> store;
        // Set when a damaged file was moved aside and a new one started.
        std::optional<Fault> notice;
    };
    using OpenResult = std::variant<Opened, Fault>;

    // Opens or creates the file in `folder` (made when missing), checks it and migrates it
    // to the current schema. Only a regular file is opened, never what a symbolic link
    // points to. A damaged file, one of a format number no version writes, and a link are
    // moved aside under a dated name, and a new file started. A new file takes its name only
    // once its format is written, so that copies opening at once never see it half made;
    // `beforeFormat` runs in between (a test lets another copy in there).
    static OpenResult open(const QString& folder, int busyTimeoutMs = kDefaultBusyTimeoutMs,
                           const std::function<void()>& beforeFormat = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const QString& filePath() const { return m_path; }
    // How long a call waits for another connection's lock before it fails as Delayed.
    void setBusyTimeout(int ms) { m_db.setBusyTimeout(ms); }

    // Each call is one transaction: all of it is kept, or none.
    std::optional<Fault> addAnswers(const std::vector<AnswerRecord>& answers);
    // The exam, and each of its questions as an answer (one left open counts as wrong).
    std::optional<Fault> addExam(const ExamRecord& exam);
    std::variant<History, Fault> history() const;

    // The answers of one pool, from every window, oldest first.
    struct PoolAnswer {
        QString question;
        bool correct = false;
        qint64 answeredAtMs = 0; // UTC milliseconds since the epoch
    };
    std::variant<std::vector<PoolAnswer>, Fault> answersOf(const PoolKey& pool) const;

    // Choices the program keeps between runs, such as the class last studied. A name never
    // set reads as the empty text.
    std::variant<QString, Fault> setting(const QString& name) const;
    std::optional<Fault> setSetting(const QString& name, const QString& value);
    // Every choice whose name starts with `prefix`, by name.
    std::variant<std::map<QString, QString>, Fault>
    settingsStartingWith(const QString& prefix) const;
    // Empties the store of answers and exams; its schema and settings stay.
    std::optional<Fault> forget();

    // The name of this store's computer: 32 hexadecimal digits, made when the store was, and
    // made anew when the store is first used on another machine.
    std::variant<QString, Fault> computer();

    // Every answer and exam, as a progress file carries them.
    std::variant<SharedRecords, Fault> sharedRecords() const;
    // The answers and exams that this computer's file in the sync folder does not hold yet,
    // and the rows up to which they were read, for markInSyncFolder.
    struct Unshared {
        SharedRecords records;
        qint64 lastAnswerRow = 0;
        qint64 lastExamRow = 0;
    };
    std::variant<Unshared, Fault> unsharedRecords() const;
    // The records read by unsharedRecords() are in the sync folder now.
    std::optional<Fault> markInSyncFolder(qint64 lastAnswerRow, qint64 lastExamRow);
    // Forgets what the sync folder holds, so that a new folder is given everything.
    std::optional<Fault> markNothingInSyncFolder();

    // What a merge read and added.
    struct MergeCounts {
        qint64 answersRead = 0;
        qint64 answersNew = 0;
        qint64 examsRead = 0;
        qint64 examsNew = 0;
        // The merge was stopped (MergeOptions::goOn) and added nothing.
        bool stopped = false;
        MergeCounts& operator+=(const MergeCounts& other);
    };
    struct MergeOptions {
        // The records came from the sync folder, which therefore needs no copy of them from
        // this computer.
        bool inSyncFolder = false;
        // Choices written in the same transaction (where a read of the sync folder reached).
        std::vector<std::pair<QString, QString>> settings = {};
        // Told the share of the records added so far; false stops the merge, which then adds
        // nothing.
        std::function<bool(double share)> goOn = {};
    };
    // Adds the answers and exams that the store does not hold yet, known by their identities,
    // in one transaction; a record given twice is added once.
    std::variant<MergeCounts, Fault> merge(const SharedRecords& records,
                                           const MergeOptions& options);
    // What a merge of the records would add, without adding it.
    std::variant<MergeCounts, Fault> countNew(const SharedRecords& records) const;

private:
    Store(sqlite::Connection db, QString path);
    Fault failure(const sqlite::Error& error) const;
    // The pool's row, added when missing.
    std::variant<qint64, sqlite::Error> poolId(const PoolKey& pool);
    std::optional<sqlite::Error> insertAnswer(qint64 pool, const AnswerRecord& answer, qint64 exam,
                                              const RecordId& id);

    // Reading is no change to the store, yet it runs statements on the connection.
    mutable sqlite::Connection m_db;
    QString m_path;
};

// The answers and exams of a progress store file from outside, such as one moved aside: read
// as an untrusted database (its write-ahead log taken in on a private copy), each record
// checked as a progress file's line is. Why not, when it cannot be read.
std::variant<SharedRecords, QString> readStoreFile(const QString& path);

} // namespace progress
