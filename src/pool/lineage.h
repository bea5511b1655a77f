// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "poolperiod.h"

#include <QString>
#include <vector>

namespace pool {

class Database;

// Where the learning of one question of the database comes from. A question without any
// record learns from its own answers, all of them. A question with records learns only from
// the answers they name: those given to `fromNumber` of the pool `from` between `sinceMs`
// and `untilMs`. So a new edition's question counts the answers of the old question it
// rewords, and a question reworded by an errata counts only answers given since.
struct LineageRecord {
    QString number;     // in the database's pool of its element
    PoolPeriod from;    // the pool whose answers count (its element is the number's)
    QString fromNumber; // empty: no answer counts (a withdrawn question)
    qint64 sinceMs = 0; // UTC milliseconds since the epoch; 0 for no bound
    qint64 untilMs = 0;
};

// The records of the database's Lineage table; those that cannot be read are left out.
std::vector<LineageRecord> lineageOf(const Database& database);

// Whether two records route answers of the same number of the same pool to the same question.
bool sameRoute(const LineageRecord& a, const LineageRecord& b);

// The records with one route per question and (pool, number) it learns from, where the spans
// of a route overlap or meet, so that no answer counts twice for one question: their spans
// joined into one. Routes with spans apart stay apart; a withdrawn question keeps one record.
// In the order the routes first appear.
std::vector<LineageRecord> mergedRoutes(std::vector<LineageRecord> records);

// Two records of the database's Lineage table through which the same answers count twice for
// one question: the same route with spans that overlap.
struct OverlappingRoutes {
    qsizetype row = 0;     // of the later record, from 0
    qsizetype earlier = 0; // the row of the record it overlaps
    LineageRecord record;  // the later one
};
std::vector<OverlappingRoutes> overlappingRoutes(const Database& database);

} // namespace pool
