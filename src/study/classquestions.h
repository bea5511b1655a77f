// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace pool {
class Database;
}

namespace study {

// The classes that can be studied from the question database ('T', 'G', 'E'), in that order:
// those it holds a question of that can be judged.
std::vector<QChar> classesOf(const pool::Database& database);

// The hint of a question, its rule reference in the official pools; empty when it has none.
// `number` as the pool stores it; the hint may name it without the spaces around it.
QString hintOf(const pool::Database& database, const QString& number);

} // namespace study
