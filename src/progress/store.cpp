// SPDX-License-Identifier: GPL-3.0-or-later
#include "store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <sqlite3.h>
#include <unordered_map>

namespace progress {

namespace {

// Long enough for another copy's transaction (a few milliseconds, a migration or "forget"
// somewhat longer) to end; the recording thread waits, never the window.
constexpr int kBusyTimeoutMs = 5000;

// Step i brings a file of version i to version i + 1. A step, once released, never changes.
const std::array<const char*, kSchemaVersion> kMigrations = {
    // 1: quiz answers, each against the pool it was asked from.
    R"sql(
CREATE TABLE pools (
  id INTEGER PRIMARY KEY,
  element TEXT NOT NULL,
  title TEXT NOT NULL,
  valid_from TEXT NOT NULL,
  valid_to TEXT NOT NULL,
  UNIQUE (element, title, valid_from, valid_to)
);
CREATE TABLE answers (
  id INTEGER PRIMARY KEY,
  pool INTEGER NOT NULL REFERENCES pools (id),
  question TEXT NOT NULL,
  correct INTEGER NOT NULL CHECK (correct IN (0, 1)),
  answered_at INTEGER NOT NULL,
  source TEXT NOT NULL
);
CREATE INDEX answers_by_question ON answers (pool, question, answered_at);
)sql",
    // 2: finished practice exams; their answers count with the others.
    R"sql(
CREATE TABLE exams (
  id INTEGER PRIMARY KEY,
  pool INTEGER NOT NULL REFERENCES pools (id),
  finished_at INTEGER NOT NULL,
  pass_mark INTEGER NOT NULL,
  score INTEGER NOT NULL
);
CREATE TABLE exam_questions (
  exam INTEGER NOT NULL REFERENCES exams (id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  question TEXT NOT NULL,
  chosen INTEGER NOT NULL,
  right_answer INTEGER NOT NULL,
  PRIMARY KEY (exam, position)
);
ALTER TABLE answers ADD COLUMN exam INTEGER REFERENCES exams (id) ON DELETE CASCADE;
)sql",
    // 3: choices kept between runs, such as the class last studied.
    R"sql(
CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql",
};

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

Statement prepare(sqlite3* db, const char* sql, int* code)
{
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return Statement(stmt);
}

void bindText(sqlite3_stmt* stmt, int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

bool isUnwritable(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

// A single integer from a statement such as a pragma; `code` receives the outcome.
int queryInt(sqlite3* db, const char* sql, int* code)
{
    Statement stmt = prepare(db, sql, code);
    if (*code != SQLITE_OK)
        return 0;
    *code = sqlite3_step(stmt.get());
    if (*code != SQLITE_ROW)
        return 0;
    *code = SQLITE_OK;
    return sqlite3_column_int(stmt.get(), 0);
}

QString sourceName(AnswerSource source)
{
    switch (source) {
    case AnswerSource::Quiz:
        return QStringLiteral("quiz");
    case AnswerSource::Exam:
        return QStringLiteral("exam");
    case AnswerSource::Study:
        return QStringLiteral("study");
    }
    return {};
}

AnswerSource sourceOf(const QString& name)
{
    if (name == u"exam")
        return AnswerSource::Exam;
    if (name == u"study")
        return AnswerSource::Study;
    return AnswerSource::Quiz;
}

// Commits on success; rolls back otherwise, also when the work returned early.
class Transaction {
public:
    enum class Kind { Read, Write };
    explicit Transaction(sqlite3* db, Kind kind = Kind::Write)
        : m_db(db)
    {
        // A writer takes the write lock at once, so that two writers queue up at the start
        // instead of one failing midway.
        m_code = sqlite3_exec(db, kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr,
                              nullptr, nullptr);
        m_open = m_code == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    int beginCode() const { return m_code; }
    int commit()
    {
        const int code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            m_open = false;
        return code;
    }

private:
    sqlite3* m_db;
    int m_code;
    bool m_open = false;
};

struct Outcome {
    int code = SQLITE_OK;
    int newerVersion = 0; // set when the file is of a version this program does not know
};

// Brings the schema to the current version in one transaction. Always writes the version,
// so that a file that cannot be written shows now rather than at the first answer.
Outcome migrate(sqlite3* db)
{
    Transaction transaction(db);
    if (transaction.beginCode() != SQLITE_OK)
        return {transaction.beginCode()};
    int code = SQLITE_OK;
    // Read inside the transaction: another copy may have migrated meanwhile.
    const int version = queryInt(db, "PRAGMA user_version", &code);
    if (code != SQLITE_OK)
        return {code};
    if (version > kSchemaVersion)
        return {SQLITE_OK, version};
    for (int step = version; step < kSchemaVersion; ++step) {
        code = sqlite3_exec(db, kMigrations[std::size_t(step)], nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            return {code};
    }
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(kSchemaVersion);
    code = sqlite3_exec(db, setVersion.constData(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return {code};
    return {transaction.commit()};
}

// Opens the file, checks it and migrates it.
Outcome openChecked(const QString& path, DbHandle& out)
{
    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    out.reset(raw);
    if (code != SQLITE_OK)
        return {code};
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_extended_result_codes(raw, 1);
    // The version is read before anything is written: a newer program's file stays as it is.
    const int version = queryInt(raw, "PRAGMA user_version", &code);
    if (code != SQLITE_OK)
        return {code};
    if (version > kSchemaVersion)
        return {SQLITE_OK, version};
    {
        Statement check = prepare(raw, "PRAGMA quick_check", &code);
        if (code != SQLITE_OK)
            return {code};
        code = sqlite3_step(check.get());
        if (code != SQLITE_ROW)
            return {code};
        if (columnText(check.get(), 0) != u"ok")
            return {SQLITE_CORRUPT};
    }
    // Readers and the writer do not block each other; a commit needs no sync of the whole
    // file, and what was committed survives the program being killed.
    sqlite3_exec(raw, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return migrate(raw);
}

// A free name beside the file: progress-damaged-20261213-143005.sqlite.
QString asideName(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = info.dir().filePath(
        QStringLiteral("%1-damaged-%2.sqlite").arg(info.completeBaseName(), stamp));
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        candidate = info.dir().filePath(
            QStringLiteral("%1-damaged-%2-%3.sqlite").arg(info.completeBaseName(), stamp).arg(n));
    }
    return candidate;
}

Fault unwritable(const QString& path, const QString& detail)
{
    return {Fault::Kind::Unwritable, path, detail};
}

QString versionDetail(int found)
{
    return QStringLiteral("its format is %1; this version knows formats up to %2")
        .arg(found)
        .arg(kSchemaVersion);
}

using PoolIndex = std::unordered_map<sqlite3_int64, int>;

// The exams with their questions, oldest first; the reason when they cannot be read.
std::optional<QString> readExams(sqlite3* db, const PoolIndex& poolIndex,
                                 std::vector<History::Exam>& exams)
{
    int code = SQLITE_OK;
    Statement rows = prepare(db,
                             "SELECT e.id, e.pool, e.finished_at, e.pass_mark, e.score, "
                             "q.question, q.chosen, q.right_answer FROM exams e "
                             "LEFT JOIN exam_questions q ON q.exam = e.id "
                             "ORDER BY e.finished_at, e.id, q.position",
                             &code);
    if (code != SQLITE_OK)
        return errorText(db);
    sqlite3_int64 current = 0;
    bool known = false;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(rows.get(), 0);
        if (exams.empty() || id != current) {
            current = id;
            const auto pool = poolIndex.find(sqlite3_column_int64(rows.get(), 1));
            known = pool != poolIndex.end();
            if (known) {
                exams.push_back({pool->second,
                                 sqlite3_column_int64(rows.get(), 2),
                                 sqlite3_column_int(rows.get(), 3),
                                 sqlite3_column_int(rows.get(), 4),
                                 {}});
            }
        }
        if (known && sqlite3_column_type(rows.get(), 5) != SQLITE_NULL) {
            exams.back().questions.push_back({columnText(rows.get(), 5),
                                              sqlite3_column_int(rows.get(), 6),
                                              sqlite3_column_int(rows.get(), 7)});
        }
    }
    if (code != SQLITE_DONE)
        return errorText(db);
    return std::nullopt;
}

} // namespace

Store::Store(sqlite3* db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
}

Store::~Store()
{
    sqlite3_close_v2(m_db);
}

Store::OpenResult Store::open(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return unwritable(folder, QStringLiteral("the folder cannot be made"));
    const QString path = QDir(folder).filePath(kProgressFileName);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return unwritable(path, QStringLiteral("it is not a regular file"));

    std::optional<Fault> notice;
    for (int attempt = 0; attempt < 2; ++attempt) {
        DbHandle db;
        const Outcome outcome = openChecked(path, db);
        if (outcome.newerVersion)
            return Fault{Fault::Kind::NewerVersion, path, versionDetail(outcome.newerVersion)};
        if (outcome.code == SQLITE_OK)
            return Opened{std::unique_ptr<Store>(new Store(db.release(), path)), notice};
        const QString detail = db ? errorText(db.get()) : QStringLiteral("out of memory");
        if (isUnwritable(outcome.code))
            return unwritable(QFileInfo::exists(path) ? path : folder, detail);
        if (!isDamage(outcome.code) || attempt > 0)
            return Fault{Fault::Kind::Failed, path, detail};
        db.reset();
        const QString aside = asideName(path);
        if (!QFile::rename(path, aside))
            return unwritable(folder, QStringLiteral("a damaged file cannot be moved aside"));
        // The journal files belong to the damaged file and go with it.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString companion = path + QLatin1String(suffix);
            if (QFileInfo::exists(companion) &&
                !QFile::rename(companion, aside + QLatin1String(suffix)))
                QFile::remove(companion);
        }
        notice = Fault{Fault::Kind::MovedAside, path, aside};
    }
    return Fault{Fault::Kind::Failed, path, QStringLiteral("it cannot be opened")};
}

std::optional<Fault> Store::failure(int code) const
{
    Fault fault{Fault::Kind::Failed, m_path, errorText(m_db)};
    if (isUnwritable(code))
        fault.kind = Fault::Kind::Unwritable;
    return fault;
}

qint64 Store::poolId(const PoolKey& pool, int* code)
{
    Statement add = prepare(m_db,
                            "INSERT OR IGNORE INTO pools (element, title, valid_from, valid_to) "
                            "VALUES (?1, ?2, ?3, ?4)",
                            code);
    if (*code != SQLITE_OK)
        return 0;
    Statement find = prepare(m_db,
                             "SELECT id FROM pools WHERE element = ?1 AND title = ?2 AND "
                             "valid_from = ?3 AND valid_to = ?4",
                             code);
    if (*code != SQLITE_OK)
        return 0;
    for (sqlite3_stmt* stmt : {add.get(), find.get()}) {
        bindText(stmt, 1, QString(pool.element));
        bindText(stmt, 2, pool.title);
        bindText(stmt, 3, pool.validFrom.toString(Qt::ISODate));
        bindText(stmt, 4, pool.validTo.toString(Qt::ISODate));
    }
    if ((*code = sqlite3_step(add.get())) != SQLITE_DONE)
        return 0;
    if ((*code = sqlite3_step(find.get())) != SQLITE_ROW)
        return 0;
    *code = SQLITE_OK;
    return sqlite3_column_int64(find.get(), 0);
}

int Store::insertAnswer(qint64 pool, const AnswerRecord& answer, qint64 exam)
{
    int code = SQLITE_OK;
    Statement add = prepare(m_db,
                            "INSERT INTO answers (pool, question, correct, answered_at, source, "
                            "exam) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                            &code);
    if (code != SQLITE_OK)
        return code;
    sqlite3_bind_int64(add.get(), 1, pool);
    bindText(add.get(), 2, answer.question);
    sqlite3_bind_int(add.get(), 3, answer.correct ? 1 : 0);
    sqlite3_bind_int64(add.get(), 4, answer.answeredAt.toMSecsSinceEpoch());
    bindText(add.get(), 5, sourceName(answer.source));
    if (exam != 0)
        sqlite3_bind_int64(add.get(), 6, exam);
    code = sqlite3_step(add.get());
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::optional<Fault> Store::addAnswers(const std::vector<AnswerRecord>& answers)
{
    Transaction transaction(m_db);
    if (transaction.beginCode() != SQLITE_OK)
        return failure(transaction.beginCode());
    int code = SQLITE_OK;
    std::optional<PoolKey> lastPool;
    qint64 pool = 0;
    for (const AnswerRecord& answer : answers) {
        if (!lastPool || !(*lastPool == answer.pool)) {
            if (pool = poolId(answer.pool, &code); code != SQLITE_OK)
                return failure(code);
            lastPool = answer.pool;
        }
        if ((code = insertAnswer(pool, answer, 0)) != SQLITE_OK)
            return failure(code);
    }
    if ((code = transaction.commit()) != SQLITE_OK)
        return failure(code);
    return std::nullopt;
}

std::optional<Fault> Store::addExam(const ExamRecord& exam)
{
    Transaction transaction(m_db);
    if (transaction.beginCode() != SQLITE_OK)
        return failure(transaction.beginCode());
    int code = SQLITE_OK;
    const qint64 pool = poolId(exam.pool, &code);
    if (code != SQLITE_OK)
        return failure(code);
    Statement addExam = prepare(
        m_db, "INSERT INTO exams (pool, finished_at, pass_mark, score) VALUES (?1, ?2, ?3, ?4)",
        &code);
    if (code != SQLITE_OK)
        return failure(code);
    sqlite3_bind_int64(addExam.get(), 1, pool);
    sqlite3_bind_int64(addExam.get(), 2, exam.finishedAt.toMSecsSinceEpoch());
    sqlite3_bind_int(addExam.get(), 3, exam.passMark);
    sqlite3_bind_int(addExam.get(), 4, exam.score());
    if ((code = sqlite3_step(addExam.get())) != SQLITE_DONE)
        return failure(code);
    const qint64 examId = sqlite3_last_insert_rowid(m_db);
    Statement addQuestion = prepare(m_db,
                                    "INSERT INTO exam_questions (exam, position, question, "
                                    "chosen, right_answer) VALUES (?1, ?2, ?3, ?4, ?5)",
                                    &code);
    if (code != SQLITE_OK)
        return failure(code);
    for (std::size_t i = 0; i < exam.questions.size(); ++i) {
        const ExamQuestion& question = exam.questions[i];
        sqlite3_reset(addQuestion.get());
        sqlite3_bind_int64(addQuestion.get(), 1, examId);
        sqlite3_bind_int64(addQuestion.get(), 2, qint64(i));
        bindText(addQuestion.get(), 3, question.question);
        sqlite3_bind_int(addQuestion.get(), 4, question.chosen);
        sqlite3_bind_int(addQuestion.get(), 5, question.key);
        if ((code = sqlite3_step(addQuestion.get())) != SQLITE_DONE)
            return failure(code);
        const AnswerRecord asAnswer{exam.pool, question.question, question.correct(),
                                    exam.finishedAt, AnswerSource::Exam};
        if ((code = insertAnswer(pool, asAnswer, examId)) != SQLITE_OK)
            return failure(code);
    }
    if ((code = transaction.commit()) != SQLITE_OK)
        return failure(code);
    return std::nullopt;
}

std::variant<History, Fault> Store::history() const
{
    // One read transaction, so that pools and answers agree.
    Transaction transaction(m_db, Transaction::Kind::Read);
    if (transaction.beginCode() != SQLITE_OK)
        return *failure(transaction.beginCode());
    History history;
    int code = SQLITE_OK;
    PoolIndex poolIndex;
    {
        Statement pools = prepare(
            m_db, "SELECT id, element, title, valid_from, valid_to FROM pools ORDER BY id", &code);
        if (code != SQLITE_OK)
            return *failure(code);
        while ((code = sqlite3_step(pools.get())) == SQLITE_ROW) {
            const QString element = columnText(pools.get(), 1);
            poolIndex[sqlite3_column_int64(pools.get(), 0)] = int(history.pools.size());
            history.pools.push_back({element.isEmpty() ? QChar() : element.at(0),
                                     columnText(pools.get(), 2),
                                     QDate::fromString(columnText(pools.get(), 3), Qt::ISODate),
                                     QDate::fromString(columnText(pools.get(), 4), Qt::ISODate)});
        }
        if (code != SQLITE_DONE)
            return *failure(code);
    }
    Statement answers = prepare(m_db,
                                "SELECT pool, question, correct, answered_at, source FROM answers "
                                "ORDER BY answered_at, id",
                                &code);
    if (code != SQLITE_OK)
        return *failure(code);
    while ((code = sqlite3_step(answers.get())) == SQLITE_ROW) {
        const auto pool = poolIndex.find(sqlite3_column_int64(answers.get(), 0));
        if (pool == poolIndex.end())
            continue;
        history.answers.push_back(
            {pool->second, columnText(answers.get(), 1), sqlite3_column_int(answers.get(), 2) != 0,
             sqlite3_column_int64(answers.get(), 3), sourceOf(columnText(answers.get(), 4))});
    }
    if (code != SQLITE_DONE)
        return *failure(code);
    if (std::optional<QString> reason = readExams(m_db, poolIndex, history.exams))
        return Fault{Fault::Kind::Failed, m_path, *reason};
    return history;
}

std::variant<std::vector<Store::PoolAnswer>, Fault> Store::answersOf(const PoolKey& pool) const
{
    int code = SQLITE_OK;
    Statement rows = prepare(m_db,
                             "SELECT a.question, a.correct, a.answered_at FROM answers a "
                             "JOIN pools p ON p.id = a.pool WHERE p.element = ?1 AND "
                             "p.title = ?2 AND p.valid_from = ?3 AND p.valid_to = ?4 "
                             "ORDER BY a.answered_at, a.id",
                             &code);
    if (code != SQLITE_OK)
        return *failure(code);
    bindText(rows.get(), 1, QString(pool.element));
    bindText(rows.get(), 2, pool.title);
    bindText(rows.get(), 3, pool.validFrom.toString(Qt::ISODate));
    bindText(rows.get(), 4, pool.validTo.toString(Qt::ISODate));
    std::vector<PoolAnswer> answers;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        answers.push_back({columnText(rows.get(), 0), sqlite3_column_int(rows.get(), 1) != 0,
                           sqlite3_column_int64(rows.get(), 2)});
    }
    if (code != SQLITE_DONE)
        return *failure(code);
    return answers;
}

std::variant<QString, Fault> Store::setting(const QString& name) const
{
    int code = SQLITE_OK;
    Statement row = prepare(m_db, "SELECT value FROM settings WHERE name = ?1", &code);
    if (code != SQLITE_OK)
        return *failure(code);
    bindText(row.get(), 1, name);
    code = sqlite3_step(row.get());
    if (code == SQLITE_ROW)
        return columnText(row.get(), 0);
    if (code != SQLITE_DONE)
        return *failure(code);
    return QString();
}

std::optional<Fault> Store::setSetting(const QString& name, const QString& value)
{
    int code = SQLITE_OK;
    Statement row =
        prepare(m_db, "INSERT OR REPLACE INTO settings (name, value) VALUES (?1, ?2)", &code);
    if (code != SQLITE_OK)
        return failure(code);
    bindText(row.get(), 1, name);
    bindText(row.get(), 2, value);
    if ((code = sqlite3_step(row.get())) != SQLITE_DONE)
        return failure(code);
    return std::nullopt;
}

std::optional<Fault> Store::forget()
{
    Transaction transaction(m_db);
    if (transaction.beginCode() != SQLITE_OK)
        return failure(transaction.beginCode());
    const int code = sqlite3_exec(m_db,
                                  "DELETE FROM answers; DELETE FROM exam_questions; "
                                  "DELETE FROM exams; DELETE FROM pools;",
                                  nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return failure(code);
    if (const int committed = transaction.commit(); committed != SQLITE_OK)
        return failure(committed);
    return std::nullopt;
}

} // namespace progress
