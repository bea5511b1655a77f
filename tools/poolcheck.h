// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pool/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace poolimport {

// What `vorpella-pool check` finds wrong in a question database: duplicate numbers,
// answers outside 1 to 4, empty fields, hints without a question, missing figure files
// (named relative to the database's folder) and Pools rows the program does not use as they
// stand (no element of one letter, a second row of an element, a date that is none, a period
// that ends before it begins, a title no import carries), Groups rows the program does not
// use (no group such as T5D, a second row of a group, a title that is empty, too long or holds
// control characters) or that name a group without questions, and Lineage records through
// which one answer counts twice. One line per finding.
QStringList checkDatabase(const pool::Database& database);

// One line per pool the database holds, by the first letters of its question numbers and
// its Pools table: "pool T: 2026-2030 Technician Class Question Pool, valid 2026-07-01 to
// 2030-06-30".
QStringList describePools(const pool::Database& database);
QString describePool(const pool::PoolPeriod& period);

// How many questions of each pool (by the first letter of their numbers) have a current
// explanation, then the stale ones (written for another wording; with the fingerprint the
// question has now) and the missing ones. Nothing when the database holds no explanations.
QStringList explanationCoverage(const pool::Database& database);

// One note per figure file named in table Figures that has no description in table
// FigureTexts: a learner who cannot see the figure has nothing else to go by.
QStringList undescribedFigures(const pool::Database& database);

// One warning per pool whose period has ended, or not yet begun, on `today`.
QStringList periodWarnings(const std::vector<pool::PoolPeriod>& pools, QDate today);

} // namespace poolimport
