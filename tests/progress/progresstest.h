// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/store.h"
#include "sqlite/connection.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTest>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Helpers for the progress tests: looking into a progress file without the store.
namespace progresstest {

// A single value of a query run on the file, or an empty text when the query fails.
inline QString queryValue(const QString& path, const char* sql)
{
    sqlite::Connection::OpenResult opened = sqlite::Connection::openReadOnly(path);
    auto* db = std::get_if<sqlite::Connection>(&opened);
    if (!db)
        return {};
    sqlite::Statement stmt = db->prepare(sql);
    return stmt.step() ? stmt.columnText(0) : QString();
}

inline QString integrity(const QString& path)
{
    return queryValue(path, "PRAGMA integrity_check");
}

inline int answerCount(const QString& path)
{
    return queryValue(path, "SELECT count(*) FROM answers").toInt();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A time of the tests: `seconds` after the start of 2026, a time a progress file may give.
inline QDateTime testTime(qint64 seconds)
{
    constexpr qint64 kStartOf2026 = 1767225600;
    return QDateTime::fromSecsSinceEpoch(kStartOf2026 + seconds, Qt::UTC);
}

inline progress::AnswerRecord answer(const progress::PoolKey& pool, const QString& number,
                                     bool correct, qint64 atSeconds,
                                     progress::AnswerSource source = progress::AnswerSource::Quiz)
{
    return {pool, number, correct, testTime(atSeconds), source};
}

inline progress::PoolKey technician2026()
{
    return {u'T', QStringLiteral("2026-2030 Technician Class Question Pool"), QDate(2026, 7, 1),
            QDate(2030, 6, 30)};
}

inline progress::PoolKey technician2022()
{
    return {u'T', QStringLiteral("2022-2026 Technician Class Question Pool"), QDate(2022, 7, 1),
            QDate(2026, 6, 30)};
}

// The limits on the records a file gives, for a file read now.
inline progress::RecordLimits nowLimits()
{
    return progress::RecordLimits::at(QDateTime::currentMSecsSinceEpoch());
}

// Opens the store, failing the test when it cannot.
inline std::unique_ptr<progress::Store> openStore(const QString& folder)
{
    progress::Store::OpenResult opened = progress::Store::open(folder);
    if (auto* fault = std::get_if<progress::Fault>(&opened)) {
        qWarning() << fault->message();
        return nullptr;
    }
    return std::move(std::get<progress::Store::Opened>(opened).store);
}

// A second connection holding the store's write lock, as another copy of the program amid a
// long transaction; the lock goes with it. Empty when the lock cannot be taken.
inline std::optional<sqlite::Connection> holdWriteLock(const QString& file)
{
    sqlite::Connection::OpenResult opened = sqlite::Connection::open(file);
    auto* db = std::get_if<sqlite::Connection>(&opened);
    if (!db)
        return std::nullopt;
    // The recorder may be amid a transaction of its own: wait for it to end.
    db->setBusyTimeout(10000);
    if (db->exec("BEGIN IMMEDIATE"))
        return std::nullopt;
    return std::move(*db);
}

// Root may write into any folder. For the life of this object the calling thread (and the
// threads it starts) lose that power, so that a folder's permissions count as for a user.
class WithoutRootOverride {
public:
    WithoutRootOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        m_valid = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_valid)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &m_header, lowered);
    }
    ~WithoutRootOverride()
    {
        if (m_valid)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutRootOverride(const WithoutRootOverride&) = delete;
    WithoutRootOverride& operator=(const WithoutRootOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_valid = false;
};

} // namespace progresstest
