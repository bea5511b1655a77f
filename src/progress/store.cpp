// SPDX-License-Identifier: GPL-3.0-or-later
#include "store.h"

#include "files/regularfile.h"
#include "files/stagedfile.h"
#include "pool/sqlitereader.h"
#include "sqlite/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace progress {

namespace {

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
    // 4: every answer and exam has an identity of 16 random bytes, the same on every computer
    // it is copied to, so that merging progress files skips what a store holds already;
    // in_sync_folder says whether this computer's file in the sync folder holds the record.
    // The store names its computer (32 hexadecimal digits) for its file there. An exam's
    // answers are found by their exam when it is written to a progress file.
    R"sql(
ALTER TABLE answers ADD COLUMN stable_id BLOB;
ALTER TABLE answers ADD COLUMN in_sync_folder INTEGER NOT NULL DEFAULT 0;
UPDATE answers SET stable_id = randomblob(16);
CREATE UNIQUE INDEX answers_by_stable_id ON answers (stable_id);
CREATE INDEX answers_to_share ON answers (id) WHERE in_sync_folder = 0;
ALTER TABLE exams ADD COLUMN stable_id BLOB;
ALTER TABLE exams ADD COLUMN in_sync_folder INTEGER NOT NULL DEFAULT 0;
UPDATE exams SET stable_id = randomblob(16);
CREATE UNIQUE INDEX exams_by_stable_id ON exams (stable_id);
CREATE INDEX answers_by_exam ON answers (exam) WHERE exam IS NOT NULL;
INSERT OR IGNORE INTO settings (name, value) VALUES ('computer', lower(hex(randomblob(16))));
)sql",
};

using sqlite::Connection;
using sqlite::Error;
using sqlite::Statement;
using sqlite::Transaction;

bool isDamage(const Error& error)
{
    return error.kind == Error::Kind::Corrupt || error.kind == Error::Kind::NotADatabase;
}

// A statement that gave no row where one was certain.
Error missingRow(const char* sql)
{
    return {Error::Kind::Other, 0, QStringLiteral("no result from \"%1\"").arg(QLatin1String(sql))};
}

// A single integer from a statement such as a pragma.
std::variant<qint64, Error> queryInt(Connection& db, const char* sql)
{
    Statement stmt = db.prepare(sql);
    if (stmt.step())
        return stmt.columnInt(0);
    return stmt.error().value_or(missingRow(sql));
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

// The kind of fault that a failed call on the store gives.
Fault::Kind faultKindOf(const Error& error)
{
    switch (error.kind) {
    case Error::Kind::CantOpen:
    case Error::Kind::ReadOnly:
    case Error::Kind::Permission:
        return Fault::Kind::Unwritable;
    // A lock, a full disk and a failed write of the file or its logs can all pass: what was to
    // be written waits for the next try.
    case Error::Kind::Busy:
    case Error::Kind::Full:
    case Error::Kind::IoError:
        return Fault::Kind::Delayed;
    default:
        return Fault::Kind::Failed;
    }
}

// The failure in the learner's words where SQLite's are vague: a full disk shows as "disk I/O
// error" when the shared-memory file cannot grow.
QString faultDetail(const Error& error)
{
    if (error.kind == Error::Kind::Full || error.systemErrno == ENOSPC ||
        error.systemErrno == EDQUOT)
        return QStringLiteral("the disk is full");
    if (error.kind == Error::Kind::IoError && error.systemErrno != 0)
        return QStringLiteral("%1: %2").arg(
            error.message, QString::fromLocal8Bit(std::strerror(error.systemErrno)));
    return error.message;
}

// A later version numbers its formats on from kSchemaVersion, one a release at most; a
// number beyond this one, or below zero, no version of the program ever wrote.
constexpr qint64 kHighestCredibleVersion = 1000;

struct Outcome {
    std::optional<Error> error;
    qint64 newerVersion = 0; // set when a later version of the program wrote the file
    // Set when the file is damaged in a way SQLite does not see: why, in words.
    QString damage = {};
};

// The file's format number, when this version knows it; otherwise the outcome: a newer
// version, damage, or the failure of the read.
std::variant<qint64, Outcome> knownVersion(Connection& db)
{
    const std::variant<qint64, Error> read = queryInt(db, "PRAGMA user_version");
    if (const auto* error = std::get_if<Error>(&read))
        return Outcome{*error};
    const qint64 version = std::get<qint64>(read);
    if (version > kSchemaVersion && version <= kHighestCredibleVersion)
        return Outcome{std::nullopt, version};
    if (version < 0 || version > kSchemaVersion) {
        return Outcome{std::nullopt, 0,
                       QStringLiteral("its format number is %1, which no version of Vorpella "
                                      "writes")
                           .arg(version)};
    }
    if (version == 0) {
        // A file this program has not started yet is empty; tables in it belong to another.
        const std::variant<qint64, Error> objects =
            queryInt(db, "SELECT count(*) FROM sqlite_schema");
        if (const auto* error = std::get_if<Error>(&objects))
            return Outcome{*error};
        if (std::get<qint64>(objects) > 0)
            return Outcome{std::nullopt, 0,
                           QStringLiteral("it holds tables, but no format number of Vorpella")};
    }
    return version;
}

// Brings the schema to the current version in one transaction. Always writes the version,
// so that a file that cannot be written shows now rather than at the first answer.
Outcome migrate(Connection& db)
{
    Transaction transaction(db);
    if (transaction.beginError())
        return {transaction.beginError()};
    // Read inside the transaction: another copy may have migrated meanwhile.
    const std::variant<qint64, Outcome> version = knownVersion(db);
    if (const auto* unknown = std::get_if<Outcome>(&version))
        return *unknown;
    for (qint64 step = std::get<qint64>(version); step < kSchemaVersion; ++step) {
        if (auto error = db.exec(kMigrations[std::size_t(step)])) {
            // A step that does not fit the tables there (a table of a later step exists
            // already): the format number is wrong, as a damaged header gives it.
            if (faultKindOf(*error) != Fault::Kind::Failed)
                return {error};
            return {std::nullopt, 0,
                    QStringLiteral("its tables do not fit its format number %1 (%2)")
                        .arg(std::get<qint64>(version))
                        .arg(error->message)};
        }
    }
    if (auto error = db.exec("PRAGMA user_version = " + QByteArray::number(kSchemaVersion)))
        return {error};
    return {transaction.commit()};
}

// The file's format number as one read transaction sees it, with the check of its pages: the
// version and the tables it counts agree even while another copy migrates the file. A file
// that looks damaged is looked at again under the write lock, which a copy that is migrating
// holds: a verdict of damage given then is final.
std::variant<qint64, Outcome> checkedVersion(Connection& db)
{
    std::variant<qint64, Outcome> version;
    {
        Transaction reading(db, Transaction::Kind::Deferred);
        if (reading.beginError())
            return Outcome{reading.beginError()};
        version = knownVersion(db);
        if (const auto* unknown = std::get_if<Outcome>(&version)) {
            if (unknown->damage.isEmpty())
                return *unknown;
        } else {
            Statement check = db.prepare("PRAGMA quick_check");
            if (!check.step())
                return Outcome{check.error().value_or(missingRow("PRAGMA quick_check"))};
            const QString verdict = check.columnText(0);
            if (verdict != u"ok")
                return Outcome{Error{Error::Kind::Corrupt, 0, verdict}};
            return version;
        }
    }
    Transaction writing(db);
    if (writing.beginError())
        return Outcome{writing.beginError()};
    return knownVersion(db);
}

// Opens the file, checks it and migrates it. `out` receives the connection when the file
// could be opened at all. `sqlitePath` names the same file as `path`, through folders
// without links, so that SQLite can refuse a link that takes the file's place meanwhile.
Outcome openChecked(const QString& sqlitePath, int busyTimeoutMs, std::optional<Connection>& out)
{
    Connection::OpenResult opened = Connection::openWithoutLinks(sqlitePath);
    if (auto* error = std::get_if<Error>(&opened))
        return {*error};
    Connection& db = out.emplace(std::get<Connection>(std::move(opened)));
    db.setBusyTimeout(busyTimeoutMs);
    // The version is read before anything is written: a newer program's file, and another
    // program's database, stay as they are.
    const std::variant<qint64, Outcome> version = checkedVersion(db);
    if (const auto* unknown = std::get_if<Outcome>(&version))
        return *unknown;
    // Readers and the writer do not block each other; a commit needs no sync of the whole
    // file, and what was committed survives the program being killed.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("PRAGMA foreign_keys = ON");
    return migrate(db);
}

// What is at a path, looked at without following a symbolic link.
struct AtPath {
    enum class What { Nothing, RegularFile, SymbolicLink, Other };
    What what = What::Nothing;
    // For a link, where it points; for anything else that is there, why it is no regular file.
    QString detail;
};

AtPath lookAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return {AtPath::What::Nothing, {}};
        return {AtPath::What::Other, files::openFailure(errno)};
    }
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), target.size());
        return {AtPath::What::SymbolicLink,
                length < 0 ? QString() : QFile::decodeName(target.left(length))};
    }
    if (S_ISREG(info.st_mode))
        return {AtPath::What::RegularFile, {}};
    return {AtPath::What::Other, files::notRegularReason(info.st_mode)};
}

bool isThere(const QString& path)
{
    return lookAt(path).what != AtPath::What::Nothing;
}

// A free name beside the file: progress-damaged-20261213-143005.sqlite.
QString asideName(const QString& path, const QString& why)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = info.dir().filePath(
        QStringLiteral("%1-%2-%3.sqlite").arg(info.completeBaseName(), why, stamp));
    for (int n = 2; isThere(candidate); ++n) {
        candidate = info.dir().filePath(
            QStringLiteral("%1-%2-%3-%4.sqlite").arg(info.completeBaseName(), why, stamp).arg(n));
    }
    return candidate;
}

// Renames what is at `from` itself: a link is moved as a link, and what it points to is
// never read or written.
bool renameEntry(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves the file at `path` aside, with the journal files that belong to it; the new name,
// or nothing when it cannot be moved.
std::optional<QString> moveAside(const QString& path, const QString& why)
{
    const QString aside = asideName(path, why);
    if (!renameEntry(path, aside))
        return std::nullopt;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (isThere(companion) && !renameEntry(companion, aside + QLatin1String(suffix)))
            ::unlink(QFile::encodeName(companion).constData());
    }
    return aside;
}

Fault unwritable(const QString& path, const QString& detail)
{
    return {Fault::Kind::Unwritable, path, detail};
}

// Makes a new store at `path`, whole: its schema and format number are written under a
// temporary name, which becomes `path` only when committed, and only when no other copy made
// the file meanwhile. So no copy ever finds a store half made and takes it for damaged.
// `beforeFormat` runs between the file's creation and the writing of its format.
std::optional<Fault> makeStore(const QString& folder, const QString& path,
                               const std::function<void()>& beforeFormat)
{
    std::variant<files::StagedFile, QString> staged = files::StagedFile::create(path);
    if (const auto* failure = std::get_if<QString>(&staged))
        return Fault{Fault::Kind::Unwritable, folder, *failure};
    files::StagedFile& file = std::get<files::StagedFile>(staged);
    {
        Connection::OpenResult opened = Connection::open(file.tempPath());
        if (const auto* error = std::get_if<Error>(&opened))
            return Fault{faultKindOf(*error), folder, faultDetail(*error)};
        Connection& db = std::get<Connection>(opened);
        if (beforeFormat)
            beforeFormat();
        const Outcome outcome = migrate(db);
        if (outcome.error)
            return Fault{faultKindOf(*outcome.error), folder, faultDetail(*outcome.error)};
    }
    const std::optional<QString> failure = file.commit(false);
    // Another copy made the store first: that one is used.
    if (failure && !isThere(path))
        return Fault{Fault::Kind::Unwritable, folder, *failure};
    return std::nullopt;
}

QString versionDetail(qint64 found)
{
    return QStringLiteral("its format is %1; this version knows formats up to %2")
        .arg(found)
        .arg(kSchemaVersion);
}

using PoolIndex = std::unordered_map<qint64, int>;

// The exams with their questions, oldest first; the failure, if any.
std::optional<Error> readExams(Connection& db, const PoolIndex& poolIndex,
                               std::vector<History::Exam>& exams)
{
    Statement rows = db.prepare("SELECT e.id, e.pool, e.finished_at, e.pass_mark, e.score, "
                                "q.question, q.chosen, q.right_answer FROM exams e "
                                "LEFT JOIN exam_questions q ON q.exam = e.id "
                                "ORDER BY e.finished_at, e.id, q.position");
    qint64 current = 0;
    bool known = false;
    while (rows.step()) {
        const qint64 id = rows.columnInt(0);
        if (exams.empty() || id != current) {
            current = id;
            const auto pool = poolIndex.find(rows.columnInt(1));
            known = pool != poolIndex.end();
            if (known) {
                exams.push_back({pool->second,
                                 rows.columnInt(2),
                                 int(rows.columnInt(3)),
                                 int(rows.columnInt(4)),
                                 {}});
            }
        }
        if (known && !rows.columnIsNull(5)) {
            exams.back().questions.push_back(
                {rows.columnText(5), int(rows.columnInt(6)), int(rows.columnInt(7))});
        }
    }
    return rows.error();
}

} // namespace

Store::Store(Connection db, QString path)
    : m_db(std::move(db))
    , m_path(std::move(path))
{
}

Store::~Store() = default;

Store::OpenResult Store::open(const QString& folder, int busyTimeoutMs,
                              const std::function<void()>& beforeFormat)
{
    if (!QDir().mkpath(folder))
        return unwritable(folder, QStringLiteral("the folder cannot be made"));
    // A store that a killed copy was making.
    files::removeStaleTemporaryFiles(folder);
    const QString path = QDir(folder).filePath(kProgressFileName);
    // SQLite is given the folder with its links resolved, so that it can refuse any link
    // in the path: one that takes the file's place between the look below and its open.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString sqlitePath =
        QDir(canonicalFolder.isEmpty() ? folder : canonicalFolder).filePath(kProgressFileName);

    std::optional<Fault> notice;
    // A link moved aside, a damaged file moved aside, a file made by another copy meanwhile:
    // each takes one more round.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const AtPath found = lookAt(path);
        switch (found.what) {
        case AtPath::What::Other:
            return unwritable(path, found.detail);
        case AtPath::What::SymbolicLink: {
            const std::optional<QString> aside = moveAside(path, QStringLiteral("link"));
            if (!aside)
                return unwritable(folder, QStringLiteral("a symbolic link cannot be moved aside"));
            notice = Fault{Fault::Kind::MovedAside, path, *aside,
                           QStringLiteral("it was a symbolic link to \"%1\", which Vorpella does "
                                          "not follow; what it points to is left as it is")
                               .arg(found.detail)};
            continue;
        }
        case AtPath::What::Nothing:
            if (std::optional<Fault> fault = makeStore(folder, path, beforeFormat))
                return *fault;
            continue;
        case AtPath::What::RegularFile:
            break;
        }
        // SQLite refuses a journal file that is a link; say which, rather than its "unable to
        // open database file".
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString companion = path + QLatin1String(suffix);
            if (lookAt(companion).what == AtPath::What::SymbolicLink) {
                return unwritable(path, QStringLiteral("its journal \"%1\" is a symbolic link, "
                                                       "which Vorpella does not follow")
                                            .arg(companion));
            }
        }

        std::optional<Connection> db;
        const Outcome outcome = openChecked(sqlitePath, busyTimeoutMs, db);
        if (outcome.newerVersion)
            return Fault{Fault::Kind::NewerVersion, path, versionDetail(outcome.newerVersion)};
        if (!outcome.error && outcome.damage.isEmpty())
            return Opened{std::unique_ptr<Store>(new Store(std::move(*db), path)), notice};
        db.reset();
        // A link that took the file's place after the look above: moved aside next round.
        if (lookAt(path).what == AtPath::What::SymbolicLink)
            continue;
        const bool damaged = !outcome.damage.isEmpty() || isDamage(*outcome.error);
        if (!damaged || notice) {
            if (!outcome.error)
                return Fault{Fault::Kind::Failed, path, outcome.damage};
            const Fault::Kind kind = faultKindOf(*outcome.error);
            return Fault{kind, kind == Fault::Kind::Unwritable && !isThere(path) ? folder : path,
                         faultDetail(*outcome.error)};
        }
        const std::optional<QString> aside = moveAside(path, QStringLiteral("damaged"));
        if (!aside)
            return unwritable(folder, QStringLiteral("a damaged file cannot be moved aside"));
        notice = Fault{Fault::Kind::MovedAside, path, *aside, outcome.damage};
    }
    return Fault{Fault::Kind::Failed, path, QStringLiteral("it cannot be opened")};
}

Fault Store::failure(const Error& error) const
{
    return {faultKindOf(error), m_path, faultDetail(error)};
}

namespace {
void bindPool(Statement& stmt, const PoolKey& pool)
{
    stmt.bindText(1, QString(pool.element));
    stmt.bindText(2, pool.title);
    stmt.bindText(3, pool.validFrom.toString(Qt::ISODate));
    stmt.bindText(4, pool.validTo.toString(Qt::ISODate));
}
} // namespace

std::variant<qint64, Error> Store::poolId(const PoolKey& pool)
{
    Statement add = m_db.prepare("INSERT OR IGNORE INTO pools (element, title, valid_from, "
                                 "valid_to) VALUES (?1, ?2, ?3, ?4)");
    if (add.error())
        return *add.error();
    const char* const findSql = "SELECT id FROM pools WHERE element = ?1 AND title = ?2 AND "
                                "valid_from = ?3 AND valid_to = ?4";
    Statement find = m_db.prepare(findSql);
    if (find.error())
        return *find.error();
    bindPool(add, pool);
    bindPool(find, pool);
    if (auto error = add.run())
        return *error;
    if (!find.step())
        return find.error().value_or(missingRow(findSql));
    return find.columnInt(0);
}

namespace {

// Writes an exam's questions under its row, in their order, and has `addAnswer` record the
// answer each of them gave.
std::optional<Error> insertExamQuestions(
    Connection& db, qint64 examRow, const std::vector<ExamQuestion>& questions,
    const std::function<std::optional<Error>(std::size_t, const ExamQuestion&)>& addAnswer)
{
    Statement addQuestion = db.prepare("INSERT INTO exam_questions (exam, position, question, "
                                       "chosen, right_answer) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const ExamQuestion& question = questions[i];
        addQuestion.bindInt(1, examRow);
        addQuestion.bindInt(2, qint64(i));
        addQuestion.bindText(3, question.question);
        addQuestion.bindInt(4, question.chosen);
        addQuestion.bindInt(5, question.key);
        if (auto error = addQuestion.run())
            return error;
        if (auto error = addAnswer(i, question))
            return error;
    }
    return std::nullopt;
}

} // namespace

std::optional<Error> Store::insertAnswer(qint64 pool, const AnswerRecord& answer, qint64 exam,
                                         const RecordId& id)
{
    Statement add = m_db.prepare("INSERT INTO answers (pool, question, correct, answered_at, "
                                 "source, exam, stable_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    add.bindInt(1, pool);
    add.bindText(2, answer.question);
    add.bindInt(3, answer.correct ? 1 : 0);
    add.bindInt(4, answer.answeredAt.toMSecsSinceEpoch());
    add.bindText(5, sourceName(answer.source));
    if (exam != 0)
        add.bindInt(6, exam);
    add.bindBlob(7, id.bytes());
    return add.run();
}

std::optional<Fault> Store::addAnswers(const std::vector<AnswerRecord>& answers)
{
    Transaction transaction(m_db);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    std::optional<PoolKey> lastPool;
    qint64 pool = 0;
    for (const AnswerRecord& answer : answers) {
        if (!lastPool || !(*lastPool == answer.pool)) {
            const std::variant<qint64, Error> id = poolId(answer.pool);
            if (const auto* error = std::get_if<Error>(&id))
                return failure(*error);
            pool = std::get<qint64>(id);
            lastPool = answer.pool;
        }
        if (auto error = insertAnswer(pool, answer, 0, RecordId::random()))
            return failure(*error);
    }
    if (auto error = transaction.commit())
        return failure(*error);
    return std::nullopt;
}

std::optional<Fault> Store::addExam(const ExamRecord& exam)
{
    Transaction transaction(m_db);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    const std::variant<qint64, Error> id = poolId(exam.pool);
    if (const auto* error = std::get_if<Error>(&id))
        return failure(*error);
    const qint64 pool = std::get<qint64>(id);
    Statement addExam = m_db.prepare(
        "INSERT INTO exams (pool, finished_at, pass_mark, score, stable_id) VALUES (?1, ?2, ?3, "
        "?4, ?5)");
    addExam.bindInt(1, pool);
    addExam.bindInt(2, exam.finishedAt.toMSecsSinceEpoch());
    addExam.bindInt(3, exam.passMark);
    addExam.bindInt(4, exam.score());
    addExam.bindBlob(5, RecordId::random().bytes());
    if (auto error = addExam.run())
        return failure(*error);
    const qint64 examId = m_db.lastInsertRowId();
    if (auto error = insertExamQuestions(
            m_db, examId, exam.questions, [&](std::size_t, const ExamQuestion& question) {
                const AnswerRecord asAnswer{exam.pool, question.question, question.correct(),
                                            exam.finishedAt, AnswerSource::Exam};
                return insertAnswer(pool, asAnswer, examId, RecordId::random());
            }))
        return failure(*error);
    if (auto error = transaction.commit())
        return failure(*error);
    return std::nullopt;
}

std::variant<History, Fault> Store::history() const
{
    // One read transaction, so that pools and answers agree.
    Transaction transaction(m_db, Transaction::Kind::Deferred);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    History history;
    PoolIndex poolIndex;
    {
        Statement pools =
            m_db.prepare("SELECT id, element, title, valid_from, valid_to FROM pools ORDER BY id");
        while (pools.step()) {
            const QString element = pools.columnText(1);
            poolIndex[pools.columnInt(0)] = int(history.pools.size());
            history.pools.push_back({element.isEmpty() ? QChar() : element.at(0),
                                     pools.columnText(2),
                                     QDate::fromString(pools.columnText(3), Qt::ISODate),
                                     QDate::fromString(pools.columnText(4), Qt::ISODate)});
        }
        if (pools.error())
            return failure(*pools.error());
    }
    Statement answers = m_db.prepare("SELECT pool, question, correct, answered_at, source FROM "
                                     "answers ORDER BY answered_at, id");
    while (answers.step()) {
        const auto pool = poolIndex.find(answers.columnInt(0));
        if (pool == poolIndex.end())
            continue;
        history.answers.push_back({pool->second, answers.columnText(1), answers.columnInt(2) != 0,
                                   answers.columnInt(3), sourceOf(answers.columnText(4))});
    }
    if (answers.error())
        return failure(*answers.error());
    if (std::optional<Error> error = readExams(m_db, poolIndex, history.exams))
        return failure(*error);
    return history;
}

std::variant<std::vector<Store::PoolAnswer>, Fault> Store::answersOf(const PoolKey& pool) const
{
    Statement rows = m_db.prepare("SELECT a.question, a.correct, a.answered_at FROM answers a "
                                  "JOIN pools p ON p.id = a.pool WHERE p.element = ?1 AND "
                                  "p.title = ?2 AND p.valid_from = ?3 AND p.valid_to = ?4 "
                                  "ORDER BY a.answered_at, a.id");
    bindPool(rows, pool);
    std::vector<PoolAnswer> answers;
    while (rows.step())
        answers.push_back({rows.columnText(0), rows.columnInt(1) != 0, rows.columnInt(2)});
    if (rows.error())
        return failure(*rows.error());
    return answers;
}

std::variant<QString, Fault> Store::setting(const QString& name) const
{
    Statement row = m_db.prepare("SELECT value FROM settings WHERE name = ?1");
    row.bindText(1, name);
    if (row.step())
        return row.columnText(0);
    if (row.error())
        return failure(*row.error());
    return QString();
}

std::optional<Fault> Store::setSetting(const QString& name, const QString& value)
{
    Statement row = m_db.prepare("INSERT OR REPLACE INTO settings (name, value) VALUES (?1, ?2)");
    row.bindText(1, name);
    row.bindText(2, value);
    if (auto error = row.run())
        return failure(*error);
    return std::nullopt;
}

std::variant<std::map<QString, QString>, Fault>
Store::settingsStartingWith(const QString& prefix) const
{
    // Compared as text, not as a LIKE pattern: the prefix may hold % or _.
    Statement rows =
        m_db.prepare("SELECT name, value FROM settings WHERE substr(name, 1, length(?1)) = ?1");
    rows.bindText(1, prefix);
    std::map<QString, QString> found;
    while (rows.step())
        found.emplace(rows.columnText(0), rows.columnText(1));
    if (rows.error())
        return failure(*rows.error());
    return found;
}

std::optional<Fault> Store::forget()
{
    Transaction transaction(m_db);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    if (auto error = m_db.exec("DELETE FROM answers; DELETE FROM exam_questions; "
                               "DELETE FROM exams; DELETE FROM pools;"))
        return failure(*error);
    if (auto error = transaction.commit())
        return failure(*error);
    return std::nullopt;
}

std::variant<QString, Fault> Store::computer()
{
    // A progress file copied to another machine (a data folder moved to a new laptop) takes
    // a name of its own there: two machines of one name would write one file in the sync
    // folder, and neither would read the other's.
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (!machine.isEmpty()) {
        const QString machineSetting = QStringLiteral("computer.machine");
        const std::variant<QString, Fault> kept = setting(machineSetting);
        if (const auto* fault = std::get_if<Fault>(&kept))
            return *fault;
        const QString& keptMachine = std::get<QString>(kept);
        if (keptMachine != machine) {
            Transaction transaction(m_db);
            if (transaction.beginError())
                return failure(*transaction.beginError());
            if (!keptMachine.isEmpty()) {
                if (auto error = m_db.exec("UPDATE settings SET value = lower(hex(randomblob(16))) "
                                           "WHERE name = 'computer'"))
                    return failure(*error);
            }
            if (std::optional<Fault> fault = setSetting(machineSetting, machine))
                return *fault;
            if (auto error = transaction.commit())
                return failure(*error);
        }
    }
    return setting(QStringLiteral("computer"));
}

Store::MergeCounts& Store::MergeCounts::operator+=(const MergeCounts& other)
{
    answersRead += other.answersRead;
    answersNew += other.answersNew;
    examsRead += other.examsRead;
    examsNew += other.examsNew;
    return *this;
}

namespace {

struct RecordRows {
    qint64 lastAnswerRow = 0;
    qint64 lastExamRow = 0;
};

// The store's records as a progress file carries them: all, or those not yet in the sync
// folder. Runs inside a read transaction.
std::optional<Error> readShared(Connection& db, bool onlyUnshared, SharedRecords& records,
                                RecordRows& rows)
{
    std::unordered_map<qint64, int> poolIndex;
    {
        Statement pools = db.prepare("SELECT id, element, title, valid_from, valid_to FROM pools");
        while (pools.step()) {
            const QString element = pools.columnText(1);
            poolIndex[pools.columnInt(0)] =
                records.poolIndex({element.isEmpty() ? QChar() : element.at(0), pools.columnText(2),
                                   QDate::fromString(pools.columnText(3), Qt::ISODate),
                                   QDate::fromString(pools.columnText(4), Qt::ISODate)});
        }
        if (pools.error())
            return pools.error();
    }
    for (const auto& [sql, last] :
         {std::pair{"SELECT coalesce(max(id), 0) FROM answers", &rows.lastAnswerRow},
          std::pair{"SELECT coalesce(max(id), 0) FROM exams", &rows.lastExamRow}}) {
        const std::variant<qint64, Error> max = queryInt(db, sql);
        if (const auto* error = std::get_if<Error>(&max))
            return *error;
        *last = std::get<qint64>(max);
    }
    Statement answers = db.prepare(
        onlyUnshared
            ? "SELECT stable_id, pool, question, correct, answered_at, source FROM answers "
              "WHERE in_sync_folder = 0 AND exam IS NULL ORDER BY id"
            : "SELECT stable_id, pool, question, correct, answered_at, source FROM answers "
              "WHERE exam IS NULL ORDER BY id");
    while (answers.step()) {
        const auto pool = poolIndex.find(answers.columnInt(1));
        const std::optional<RecordId> id = RecordId::fromBytes(answers.columnBlob(0));
        if (pool == poolIndex.end() || !id)
            continue;
        records.answers.push_back({*id, pool->second, answers.columnText(2),
                                   answers.columnInt(3) != 0, answers.columnInt(4),
                                   sourceOf(answers.columnText(5))});
    }
    if (answers.error())
        return answers.error();

    Statement exams = db.prepare(
        onlyUnshared ? "SELECT id, stable_id, pool, finished_at, pass_mark FROM exams WHERE "
                       "in_sync_folder = 0 ORDER BY id"
                     : "SELECT id, stable_id, pool, finished_at, pass_mark FROM exams ORDER BY id");
    Statement questions = db.prepare("SELECT question, chosen, right_answer FROM exam_questions "
                                     "WHERE exam = ?1 ORDER BY position");
    Statement answerIds = db.prepare("SELECT stable_id FROM answers WHERE exam = ?1 ORDER BY id");
    while (exams.step()) {
        const auto pool = poolIndex.find(exams.columnInt(2));
        const std::optional<RecordId> id = RecordId::fromBytes(exams.columnBlob(1));
        if (pool == poolIndex.end() || !id)
            continue;
        SharedRecords::Exam exam{*id, pool->second, exams.columnInt(3), int(exams.columnInt(4)), {},
                                 {}};
        questions.bindInt(1, exams.columnInt(0));
        while (questions.step()) {
            exam.questions.push_back({questions.columnText(0), int(questions.columnInt(1)),
                                      int(questions.columnInt(2))});
        }
        answerIds.bindInt(1, exams.columnInt(0));
        while (answerIds.step())
            exam.answerIds.push_back(
                RecordId::fromBytes(answerIds.columnBlob(0)).value_or(RecordId::random()));
        if (questions.error())
            return questions.error();
        if (answerIds.error())
            return answerIds.error();
        questions.reset();
        answerIds.reset();
        // An exam recorded before its answers were tied to their questions one by one.
        exam.answerIds.resize(exam.questions.size());
        for (RecordId& answerId : exam.answerIds) {
            if (answerId.isNull())
                answerId = RecordId::random();
        }
        records.exams.push_back(std::move(exam));
    }
    return exams.error();
}

} // namespace

std::variant<SharedRecords, Fault> Store::sharedRecords() const
{
    Transaction transaction(m_db, Transaction::Kind::Deferred);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    SharedRecords records;
    RecordRows rows;
    if (std::optional<Error> error = readShared(m_db, false, records, rows))
        return failure(*error);
    return records;
}

std::variant<Store::Unshared, Fault> Store::unsharedRecords() const
{
    Transaction transaction(m_db, Transaction::Kind::Deferred);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    Unshared unshared;
    RecordRows rows;
    if (std::optional<Error> error = readShared(m_db, true, unshared.records, rows))
        return failure(*error);
    unshared.lastAnswerRow = rows.lastAnswerRow;
    unshared.lastExamRow = rows.lastExamRow;
    return unshared;
}

std::optional<Fault> Store::markInSyncFolder(qint64 lastAnswerRow, qint64 lastExamRow)
{
    Transaction transaction(m_db);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    Statement answers =
        m_db.prepare("UPDATE answers SET in_sync_folder = 1 WHERE in_sync_folder = 0 AND id <= ?1");
    answers.bindInt(1, lastAnswerRow);
    if (auto error = answers.run())
        return failure(*error);
    Statement exams =
        m_db.prepare("UPDATE exams SET in_sync_folder = 1 WHERE in_sync_folder = 0 AND id <= ?1");
    exams.bindInt(1, lastExamRow);
    if (auto error = exams.run())
        return failure(*error);
    if (auto error = transaction.commit())
        return failure(*error);
    return std::nullopt;
}

std::optional<Fault> Store::markNothingInSyncFolder()
{
    // Both or neither: a folder given the answers but not the exams would never get those.
    Transaction transaction(m_db);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    if (auto error = m_db.exec("UPDATE answers SET in_sync_folder = 0 WHERE in_sync_folder = 1; "
                               "UPDATE exams SET in_sync_folder = 0 WHERE in_sync_folder = 1;"))
        return failure(*error);
    if (auto error = transaction.commit())
        return failure(*error);
    return std::nullopt;
}

std::variant<Store::MergeCounts, Fault> Store::merge(const SharedRecords& records,
                                                     const MergeOptions& options)
{
    const bool inSyncFolder = options.inSyncFolder;
    // A large merge touches every page of the indexes on answers: with SQLite's usual cache of
    // 2 MiB it would write pages out and read them back thousands of times.
    m_db.exec("PRAGMA cache_size = -65536");
    const auto usualCache = qScopeGuard([this] { m_db.exec("PRAGMA cache_size = -2000"); });
    Transaction transaction(m_db);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    std::vector<qint64> poolIds;
    for (const PoolKey& pool : records.pools) {
        const std::variant<qint64, Error> id = poolId(pool);
        if (const auto* error = std::get_if<Error>(&id))
            return failure(*error);
        poolIds.push_back(std::get<qint64>(id));
    }
    MergeCounts counts;
    counts.answersRead = qint64(records.answers.size());
    counts.examsRead = qint64(records.exams.size());
    // An answer known already is left out before this; the conflict clause keeps one that
    // a damaged file gives twice (an exam's answer that is also a plain answer) from failing
    // the merge.
    Statement addAnswer = m_db.prepare(
        "INSERT INTO answers (pool, question, correct, answered_at, source, exam, stable_id, "
        "in_sync_folder) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (stable_id) DO "
        "NOTHING");
    const auto add = [&](qint64 pool, const QString& question, bool correct, qint64 atMs,
                         AnswerSource source, qint64 exam,
                         const RecordId& id) -> std::optional<Error> {
        addAnswer.bindInt(1, pool);
        addAnswer.bindText(2, question);
        addAnswer.bindInt(3, correct ? 1 : 0);
        addAnswer.bindInt(4, atMs);
        addAnswer.bindText(5, sourceName(source));
        if (exam != 0)
            addAnswer.bindInt(6, exam);
        else
            addAnswer.bindNull(6);
        addAnswer.bindBlob(7, id.bytes());
        addAnswer.bindInt(8, inSyncFolder ? 1 : 0);
        return addAnswer.run();
    };
    // The identities held already. A few records are looked up one by one; for many, the
    // store's identities are read into memory once: most of a file read again, or of a
    // computer's file read by the others, is known.
    std::vector<const SharedRecords::Answer*> fresh;
    constexpr std::size_t kLookedUpOneByOne = 2000;
    if (records.answers.size() <= kLookedUpOneByOne) {
        Statement find = m_db.prepare("SELECT 1 FROM answers WHERE stable_id = ?1");
        std::unordered_set<RecordId, RecordIdHash> given;
        for (const SharedRecords::Answer& answer : records.answers) {
            if (!given.insert(answer.id).second)
                continue;
            find.bindBlob(1, answer.id.bytes());
            if (!find.step())
                fresh.push_back(&answer);
            if (const std::optional<Error> error = find.error())
                return failure(*error);
            find.reset();
        }
    } else {
        std::unordered_set<RecordId, RecordIdHash> known;
        Statement ids = m_db.prepare("SELECT stable_id FROM answers");
        while (ids.step()) {
            if (const std::optional<RecordId> id = RecordId::fromBytes(ids.columnBlob(0)))
                known.insert(*id);
        }
        if (ids.error())
            return failure(*ids.error());
        for (const SharedRecords::Answer& answer : records.answers) {
            if (known.insert(answer.id).second)
                fresh.push_back(&answer);
        }
    }
    // In the order of the index by question, the inserts visit its pages one after another
    // instead of at random: the costliest of the indexes to add to.
    std::sort(fresh.begin(), fresh.end(), [](const auto* a, const auto* b) {
        return std::tie(a->pool, a->question, a->answeredAtMs) <
               std::tie(b->pool, b->question, b->answeredAtMs);
    });
    const double work = double(fresh.size() + records.exams.size()) + 1;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const SharedRecords::Answer* answer = fresh[i];
        if (const std::optional<Error> error =
                add(poolIds.at(std::size_t(answer->pool)), answer->question, answer->correct,
                    answer->answeredAtMs, answer->source, 0, answer->id))
            return failure(*error);
        // Stopped: the transaction is rolled back as it goes.
        if (options.goOn && i % 4096 == 4095 && !options.goOn(double(i) / work)) {
            MergeCounts stopped;
            stopped.stopped = true;
            return stopped;
        }
    }
    counts.answersNew = qint64(fresh.size());

    Statement findExam = m_db.prepare("SELECT id FROM exams WHERE stable_id = ?1");
    Statement addExam =
        m_db.prepare("INSERT INTO exams (pool, finished_at, pass_mark, score, stable_id, "
                     "in_sync_folder) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const SharedRecords::Exam& exam : records.exams) {
        findExam.bindBlob(1, exam.id.bytes());
        const bool held = findExam.step();
        if (const std::optional<Error> error = findExam.error())
            return failure(*error);
        findExam.reset();
        if (held)
            continue;
        const qint64 pool = poolIds.at(std::size_t(exam.pool));
        addExam.bindInt(1, pool);
        addExam.bindInt(2, exam.finishedAtMs);
        addExam.bindInt(3, exam.passMark);
        addExam.bindInt(4, scoreOf(exam.questions));
        addExam.bindBlob(5, exam.id.bytes());
        addExam.bindInt(6, inSyncFolder ? 1 : 0);
        if (auto error = addExam.run())
            return failure(*error);
        const qint64 examRow = m_db.lastInsertRowId();
        if (auto error = insertExamQuestions(
                m_db, examRow, exam.questions, [&](std::size_t i, const ExamQuestion& question) {
                    const RecordId answerId =
                        i < exam.answerIds.size() ? exam.answerIds[i] : RecordId::random();
                    return add(pool, question.question, question.correct(), exam.finishedAtMs,
                               AnswerSource::Exam, examRow, answerId);
                }))
            return failure(*error);
        ++counts.examsNew;
    }
    for (const auto& [name, value] : options.settings) {
        if (std::optional<Fault> fault = setSetting(name, value))
            return *fault;
    }
    if (auto error = transaction.commit())
        return failure(*error);
    return counts;
}

std::variant<Store::MergeCounts, Fault> Store::countNew(const SharedRecords& records) const
{
    Transaction transaction(m_db, Transaction::Kind::Deferred);
    if (transaction.beginError())
        return failure(*transaction.beginError());
    MergeCounts counts;
    counts.answersRead = qint64(records.answers.size());
    counts.examsRead = qint64(records.exams.size());
    Statement findAnswer = m_db.prepare("SELECT 1 FROM answers WHERE stable_id = ?1");
    for (const SharedRecords::Answer& answer : records.answers) {
        findAnswer.bindBlob(1, answer.id.bytes());
        if (!findAnswer.step())
            ++counts.answersNew;
        if (const std::optional<Error> error = findAnswer.error())
            return failure(*error);
        findAnswer.reset();
    }
    Statement findExam = m_db.prepare("SELECT 1 FROM exams WHERE stable_id = ?1");
    for (const SharedRecords::Exam& exam : records.exams) {
        findExam.bindBlob(1, exam.id.bytes());
        if (!findExam.step())
            ++counts.examsNew;
        if (const std::optional<Error> error = findExam.error())
            return failure(*error);
        findExam.reset();
    }
    return counts;
}

std::variant<SharedRecords, QString> readStoreFile(const QString& path)
{
    // A store is read within the limits a progress file has.
    constexpr int kTimeoutMs = 10000;
    std::variant<QByteArray, QString> bytes = files::readRegularFile(path, kMaxProgressFileBytes);
    if (const auto* refusal = std::get_if<QString>(&bytes))
        return *refusal;
    const QString walPath = path + QStringLiteral("-wal");
    if (isThere(walPath)) {
        const std::variant<QByteArray, QString> wal =
            files::readRegularFile(walPath, kMaxProgressFileBytes);
        if (const auto* refusal = std::get_if<QString>(&wal))
            return QStringLiteral("%1: %2").arg(walPath, *refusal);
        std::variant<QByteArray, QString> settled =
            pool::applySQLiteLogs(std::get<QByteArray>(bytes), std::get<QByteArray>(wal), {},
                                  kTimeoutMs, kMaxProgressFileBytes);
        if (const auto* failure = std::get_if<QString>(&settled))
            return *failure;
        bytes = std::move(settled);
    }
    Connection::OpenResult opened = Connection::openUntrusted(
        std::get<QByteArray>(std::move(bytes)), sqlite::CpuDeadline(kTimeoutMs));
    if (const auto* error = std::get_if<Error>(&opened))
        return error->message;
    Connection& db = std::get<Connection>(opened);
    SharedRecords found;
    RecordRows rows;
    if (const std::optional<Error> error = readShared(db, false, found, rows))
        return error->message;
    // Its records pass the checks of a progress file's lines: written as lines, read back.
    QByteArray lines;
    appendProgressLines(found, lines);
    ProgressLines checked;
    readProgressLines(lines, RecordLimits::at(QDateTime::currentMSecsSinceEpoch()), checked);
    return std::move(checked.records);
}

} // namespace progress
