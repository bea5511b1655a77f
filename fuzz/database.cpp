// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a question database from the bytes of an SQLite file, through the store, then
// reading every record as the quiz window does.
#include "pool/database.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pool::OpenOptions options;
    // Short, so that a slow input shows as a finding of its own kind rather than a hang.
    options.sqliteTimeoutMs = 2000;
    const auto opened = pool::Database::fromSQLite(
        QStringLiteral("fuzz.mdb"),
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), options);
    if (const auto* database = std::get_if<std::shared_ptr<const pool::Database>>(&opened)) {
        const pool::Table& questions = (*database)->pool();
        for (qsizetype row = 0; row < questions.rowCount(); ++row) {
            for (int column = 0; column < questions.columns().size(); ++column)
                (void)questions.value(row, column);
            (void)questions.findFirst(0, questions.value(row, 0));
        }
    }
    return 0;
}
