// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pool/database.h"

#include <QString>
#include <QStringList>

namespace poolimport {

// What `vorpella-pool check` finds wrong in a question database: duplicate numbers,
// answers outside 1 to 4, empty fields, hints without a question and missing figure
// files (named relative to the database's folder). One line per finding.
QStringList checkDatabase(const pool::Database& database);

} // namespace poolimport
