// SPDX-License-Identifier: GPL-3.0-or-later
#include "poolfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace poolimport {

StagedFile::StagedFile(QString target)
    : m_target(std::move(target))
{
    const QFileInfo info(m_target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        m_error = QStringLiteral("cannot create a file in %1 (%2)")
                      .arg(info.absolutePath(), temp.errorString());
        return;
    }
    m_tempPath = temp.fileName();
    // Temporary files are private to their owner; the finished file gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(m_tempPath).constData(), 0666 & ~mask);
}

StagedFile::~StagedFile()
{
    if (!m_committed && !m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}

bool StagedFile::commit(bool replace)
{
    if (m_tempPath.isEmpty())
        return false;
    const QByteArray from = QFile::encodeName(m_tempPath);
    const QByteArray to = QFile::encodeName(m_target);
    if (replace) {
        std::error_code error;
        std::filesystem::rename(from.constData(), to.constData(), error);
        if (error) {
            m_error = QString::fromStdString(error.message());
            return false;
        }
    } else {
        // link() fails when the target exists, so a file that appeared meanwhile is kept.
        // File systems without hard links get a check and a rename instead.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
        } else if (errno == EEXIST || QFileInfo::exists(m_target)) {
            m_error = QStringLiteral("the file exists");
            return false;
        } else if (::rename(from.constData(), to.constData()) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    m_committed = true;
    return true;
}

namespace {
using DbHandle = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

class Writer {
public:
    explicit Writer(sqlite3* db)
        : m_db(db)
    {
    }

    bool exec(const char* sql) { return check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }

    StmtHandle prepare(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr));
        return StmtHandle(stmt, &sqlite3_finalize);
    }

    void bind(sqlite3_stmt* stmt, int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        check(sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }

    void bind(sqlite3_stmt* stmt, int index, int value)
    {
        check(sqlite3_bind_int(stmt, index, value));
    }

    void step(sqlite3_stmt* stmt)
    {
        if (m_failed)
            return;
        if (sqlite3_step(stmt) != SQLITE_DONE)
            check(sqlite3_errcode(m_db));
        sqlite3_reset(stmt);
    }

    bool failed() const { return m_failed; }
    const QString& error() const { return m_error; }

private:
    bool check(int code)
    {
        if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW || m_failed)
            return !m_failed;
        m_failed = true;
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }

    sqlite3* m_db;
    bool m_failed = false;
    QString m_error;
};
} // namespace

std::optional<QString> writePoolDatabase(const QString& path, const PoolContents& contents)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbHandle db(raw, &sqlite3_close_v2);
    if (opened != SQLITE_OK)
        return QStringLiteral("cannot create the database (%1)")
            .arg(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"));

    Writer w(db.get());
    w.exec("BEGIN;"
           "CREATE TABLE pool (GNumber TEXT, Question TEXT, A TEXT, B TEXT, C TEXT, D TEXT, "
           "answer INTEGER);"
           "CREATE TABLE Hints (GN TEXT, hints TEXT);"
           "CREATE TABLE Figures (GNumber TEXT, file TEXT, handling TEXT);"
           "CREATE TABLE Pools (element TEXT, title TEXT, validFrom TEXT, validTo TEXT);");
    {
        StmtHandle insert = w.prepare("INSERT INTO pool VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        StmtHandle hint = w.prepare("INSERT INTO Hints VALUES (?1, ?2)");
        for (const Question& q : contents.questions) {
            if (w.failed())
                break;
            w.bind(insert.get(), 1, q.number);
            w.bind(insert.get(), 2, q.question);
            for (int k = 0; k < 4; ++k)
                w.bind(insert.get(), 3 + k, q.answers[k]);
            w.bind(insert.get(), 7, q.answer);
            w.step(insert.get());
            if (!q.hint.isEmpty()) {
                w.bind(hint.get(), 1, q.number);
                w.bind(hint.get(), 2, q.hint);
                w.step(hint.get());
            }
        }
        StmtHandle figure = w.prepare("INSERT INTO Figures VALUES (?1, ?2, ?3)");
        for (const FigureRow& row : contents.figures) {
            w.bind(figure.get(), 1, row.number);
            w.bind(figure.get(), 2, row.file);
            w.bind(figure.get(), 3, row.handling);
            w.step(figure.get());
        }
        StmtHandle period = w.prepare("INSERT INTO Pools VALUES (?1, ?2, ?3, ?4)");
        for (const pool::PoolPeriod& row : contents.pools) {
            w.bind(period.get(), 1, QString(row.element));
            w.bind(period.get(), 2, row.title);
            // An unknown date is stored as empty text.
            w.bind(period.get(), 3, row.validFrom.toString(Qt::ISODate));
            w.bind(period.get(), 4, row.validTo.toString(Qt::ISODate));
            w.step(period.get());
        }
    }
    w.exec("COMMIT;");
    if (w.failed())
        return QStringLiteral("cannot write the database (%1)").arg(w.error());
    return std::nullopt;
}

} // namespace poolimport
