// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pool/database.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <vector>

// Small question databases made by the tests themselves.
namespace fixtures {

// One record of table pool; values are stored as given (a QVariant of int stays an integer
// column value, a null QVariant is NULL).
struct PoolRow {
    QVariant number;
    QVariant question;
    QVariant a, b, c, d;
    QVariant answer;
};

struct HintRow {
    QVariant number;
    QVariant hint;
};

struct FigureRow {
    QString number;
    QString file;
    QString handling;
};

// A plain pool record "Question of N" with answers "N answer 1".."N answer 4".
PoolRow poolRow(const QString& number, int answer);

// Writes an SQLite question database with tables pool and Hints (and Figures when
// `figures` is not empty). Fails the running test when it cannot.
void writeSqlitePool(const QString& path, const std::vector<PoolRow>& pool,
                     const std::vector<HintRow>& hints = {},
                     const std::vector<FigureRow>& figures = {});

// Runs SQL statements on an SQLite file (for fixtures the writer above does not cover).
void execSql(const QString& path, const QString& sql);

// Adds the Explanations table to a question database the test wrote: for each number an
// explanation written for the question's present wording (its own fingerprint), or with
// `fingerprint` when given (an explanation of another wording).
struct ExplanationRow {
    QString number;
    QString text;
    QString fingerprint = {};
};
void addExplanations(const QString& path, const std::vector<ExplanationRow>& rows);

// Opens a question database; null, after a warning with the store's message, when it
// cannot be opened.
std::shared_ptr<const pool::Database> openDatabase(const QString& path);
// Why a question database cannot be opened; an empty error when it can.
pool::StoreError openError(const QString& path);

// The path of the Jet reader built beside the tests.
QString jetReaderPath();

// Whether the tests run in continuous integration (CI=true), where every file and program
// that scripts/install-deps.sh provides must be there.
bool inContinuousIntegration();

// Writes the bytes to the file, replacing what it held.
void writeFile(const QString& path, const QByteArray& bytes);
// The SHA-256 of a file's content; empty when it cannot be read.
QByteArray fileHash(const QString& path);
// All values of a table, row by row ("a|b|c"), for comparing databases.
QStringList tableRows(const pool::Table* table);

} // namespace fixtures

// For a test that needs a file or program that scripts/install-deps.sh provides: without it
// the test is skipped on a developer's machine, but fails in continuous integration, so that
// its checks never drop out unseen.
#define REQUIRE_INSTALLED(present, what)                                                           \
    do {                                                                                           \
        if (!(present)) {                                                                          \
            if (fixtures::inContinuousIntegration())                                               \
                QFAIL(what " is missing in CI; scripts/install-deps.sh must provide it");          \
            QSKIP(what " is missing (scripts/install-deps.sh provides it)");                       \
        }                                                                                          \
    } while (false)
