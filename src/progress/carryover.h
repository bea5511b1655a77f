// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store.h"

#include <functional>

namespace pool {
class Database;
}

// What was learned on an earlier edition of a pool, counted for the questions of the pool in
// use that are the same questions (the database's lineage, made by its import). The store
// keeps every answer under the pool and number it was given to; the counting happens when
// the answers are read, so nothing of the old edition's history is changed or lost.
namespace progress {

// The history with, for each pool in use whose questions have a lineage, the answers that
// count for its questions under their numbers in it: answers of the earlier questions they
// are (added), its own answers that an errata made stale or that belong to withdrawn
// questions (left out). Answers of other pools stay as they were.
History withCarriedAnswers(History history, const pool::Database& database);

// The answers that count for the questions of `pool` (a pool in use), oldest first;
// `answersOf` reads those of one pool.
std::vector<Store::PoolAnswer>
carriedAnswersOf(const PoolKey& pool, const pool::Database& database,
                 const std::function<std::vector<Store::PoolAnswer>(const PoolKey&)>& answersOf);

// How many questions of an element's pool learn from an earlier pool.
struct CarryOver {
    QChar element;
    int carried = 0;
    int questions = 0;
    PoolKey from; // the earlier pool most of them learn from
};
std::vector<CarryOver> carryOversOf(const pool::Database& database);

// "312 of 412 questions carried over from the 2023–2027 pool".
QString carryOverText(const CarryOver& carryOver);

} // namespace progress
