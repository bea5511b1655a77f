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

} // namespace pool
