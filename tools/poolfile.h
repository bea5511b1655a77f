// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "poolsource.h"

#include <QString>
#include <optional>
#include <vector>

namespace poolimport {

// A file that is written under a temporary name in its target's folder and takes the
// target's name only when complete, so that no reader ever sees it half written.
class StagedFile {
public:
    explicit StagedFile(QString target);
    ~StagedFile(); // removes the temporary file unless it was committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Empty when no temporary file could be made; error() then says why.
    const QString& tempPath() const { return m_tempPath; }
    const QString& target() const { return m_target; }
    const QString& error() const { return m_error; }

    // Gives the file its target name. Without `replace` an existing target is left alone
    // and the commit fails.
    bool commit(bool replace);

private:
    QString m_target;
    QString m_tempPath;
    QString m_error;
    bool m_committed = false;
};

struct PoolContents {
    std::vector<Question> questions; // in record order; the hint comes with each
    std::vector<FigureRow> figures = {};
    std::vector<pool::PoolPeriod> pools = {};
};

// Writes a new SQLite question database with the tables pool, Hints, Figures and Pools into
// `path`, which must not hold a database yet. Returns the error text on failure.
std::optional<QString> writePoolDatabase(const QString& path, const PoolContents& contents);

} // namespace poolimport
