// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineage.h"

#include "database.h"
#include "questionnumber.h"
#include "text/text.h"

namespace pool {

std::vector<LineageRecord> lineageOf(const Database& database)
{
    std::vector<LineageRecord> records;
    const Table* table = database.lineage();
    if (!table)
        return records;
    int columns[7];
    for (int i = 0; i < 7; ++i)
        columns[i] = table->columnIndex(schema::lineageFields.at(i));
    for (qsizetype row = 0; row < table->rowCount(); ++row) {
        LineageRecord record;
        record.number = text::trimSpaces(table->value(row, columns[0]));
        if (record.number.isEmpty())
            continue;
        record.from.element = elementOf(record.number);
        record.from.title = table->value(row, columns[1]).trimmed();
        const auto from = readPoolDate(table->value(row, columns[2]));
        const auto to = readPoolDate(table->value(row, columns[3]));
        if (!from || !to)
            continue;
        record.from.validFrom = *from;
        record.from.validTo = *to;
        record.fromNumber = text::trimSpaces(table->value(row, columns[4]));
        bool sinceOk = false;
        bool untilOk = false;
        record.sinceMs = table->value(row, columns[5]).trimmed().toLongLong(&sinceOk);
        record.untilMs = table->value(row, columns[6]).trimmed().toLongLong(&untilOk);
        if (!sinceOk || !untilOk)
            continue;
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace pool
