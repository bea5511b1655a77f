// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineage.h"

#include "database.h"
#include "questionnumber.h"
#include "text/text.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace pool {

namespace {
struct ReadRecord {
    qsizetype row = 0;
    LineageRecord record;
};

std::vector<ReadRecord> readRecords(const Database& database)
{
    std::vector<ReadRecord> records;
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
        records.push_back({row, std::move(record)});
    }
    return records;
}

// A span's bounds on one line, where 0 stands for no bound.
qint64 startOf(const LineageRecord& record)
{
    return record.sinceMs == 0 ? std::numeric_limits<qint64>::min() : record.sinceMs;
}

qint64 endOf(const LineageRecord& record)
{
    return record.untilMs == 0 ? std::numeric_limits<qint64>::max() : record.untilMs;
}

QString routeKey(const LineageRecord& record)
{
    return QStringList{record.number,
                       record.fromNumber,
                       QString(record.from.element),
                       record.from.title,
                       record.from.validFrom.toString(Qt::ISODate),
                       record.from.validTo.toString(Qt::ISODate)}
        .join(QChar(0x1f));
}
} // namespace

std::vector<LineageRecord> lineageOf(const Database& database)
{
    std::vector<LineageRecord> records;
    for (ReadRecord& read : readRecords(database))
        records.push_back(std::move(read.record));
    return records;
}

bool sameRoute(const LineageRecord& a, const LineageRecord& b)
{
    return a.number == b.number && a.fromNumber == b.fromNumber &&
           a.from.element == b.from.element && a.from.title == b.from.title &&
           a.from.validFrom == b.from.validFrom && a.from.validTo == b.from.validTo;
}

std::vector<LineageRecord> mergedRoutes(std::vector<LineageRecord> records)
{
    QHash<QString, std::size_t> groupOf;
    std::vector<std::vector<LineageRecord>> groups;
    for (LineageRecord& record : records) {
        const QString key = routeKey(record);
        const auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            groupOf.insert(key, groups.size());
            groups.push_back({std::move(record)});
        } else {
            groups[*found].push_back(std::move(record));
        }
    }
    std::vector<LineageRecord> merged;
    merged.reserve(records.size());
    for (std::vector<LineageRecord>& group : groups) {
        std::stable_sort(
            group.begin(), group.end(),
            [](const LineageRecord& a, const LineageRecord& b) { return startOf(a) < startOf(b); });
        const std::size_t first = merged.size();
        for (LineageRecord& record : group) {
            LineageRecord* last = merged.size() > first ? &merged.back() : nullptr;
            if (last && startOf(record) <= endOf(*last)) {
                if (endOf(record) > endOf(*last))
                    last->untilMs = record.untilMs;
                continue;
            }
            merged.push_back(std::move(record));
        }
    }
    return merged;
}

std::vector<OverlappingRoutes> overlappingRoutes(const Database& database)
{
    std::vector<ReadRecord> records = readRecords(database);
    QHash<QString, std::vector<std::size_t>> groups;
    QStringList order;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A withdrawn question's record routes no answer.
        if (records[i].record.fromNumber.isEmpty())
            continue;
        const QString key = routeKey(records[i].record);
        auto& group = groups[key];
        if (group.empty())
            order << key;
        group.push_back(i);
    }
    std::vector<OverlappingRoutes> found;
    for (const QString& key : order) {
        std::vector<std::size_t> group = groups.value(key);
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            return startOf(records[a].record) < startOf(records[b].record);
        });
        // The record that reaches furthest so far: a later start before its end overlaps it.
        std::size_t reaching = group.front();
        for (std::size_t k = 1; k < group.size(); ++k) {
            const ReadRecord& next = records[group[k]];
            const ReadRecord& open = records[reaching];
            if (startOf(next.record) < endOf(open.record)) {
                const bool nextIsLater = next.row > open.row;
                const ReadRecord& later = nextIsLater ? next : open;
                found.push_back({later.row, nextIsLater ? open.row : next.row, later.record});
            }
            if (endOf(next.record) > endOf(open.record))
                reaching = group[k];
        }
    }
    std::sort(found.begin(), found.end(),
              [](const OverlappingRoutes& a, const OverlappingRoutes& b) { return a.row < b.row; });
    return found;
}

} // namespace pool
