// SPDX-License-Identifier: GPL-3.0-or-later
#include "table.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace pool {

void foldCase(QByteArrayView utf8, std::string& out)
{
    out.assign(utf8.begin(), utf8.end());
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const QByteArray folded = QString::fromUtf8(utf8).toCaseFolded().toUtf8();
            out.assign(folded.constData(), std::size_t(folded.size()));
            return;
        }
        if (byte >= 'A' && byte <= 'Z')
            c = char(byte - 'A' + 'a');
    }
}

// Open addressing over row numbers. Each slot holds the key's hash in its high half and
// row + 1 in its low half (0 = empty); only the first row of each key is entered.
class Table::KeyIndex {
public:
    KeyIndex(const Table& table, int column)
    {
        const auto rows = std::size_t(table.rowCount());
        std::size_t capacity = 16;
        while (capacity < rows * 2)
            capacity *= 2;
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        // The hashes first, in one pass over the keys; then each slot is fetched ahead of
        // its insertion, since the slots of a large table are each a miss of the cache.
        std::vector<std::uint32_t> hashes(rows);
        std::string key;
        for (std::size_t row = 0; row < rows; ++row) {
            foldCase(table.utf8Value(qsizetype(row), column), key);
            hashes[row] = hashOf(key);
        }
        constexpr std::size_t kAhead = 16;
        std::string scratch;
        for (std::size_t row = 0; row < rows; ++row) {
            if (row + kAhead < rows)
                __builtin_prefetch(&m_slots[hashes[row + kAhead] & m_mask]);
            const std::uint32_t hash = hashes[row];
            std::size_t slot = hash & m_mask;
            bool present = false;
            while (m_slots[slot] != 0) {
                if (std::uint32_t(m_slots[slot] >> 32) == hash) {
                    foldCase(table.utf8Value(qsizetype(row), column), key);
                    if (sameKey(table, column, m_slots[slot], hash, key, scratch)) {
                        present = true;
                        break;
                    }
                }
                slot = (slot + 1) & m_mask;
            }
            if (!present)
                m_slots[slot] = (std::uint64_t(hash) << 32) | std::uint64_t(row + 1);
        }
    }

    qsizetype find(const Table& table, int column, const std::string& key) const
    {
        const std::uint32_t hash = hashOf(key);
        std::string scratch;
        for (std::size_t slot = hash & m_mask; m_slots[slot] != 0; slot = (slot + 1) & m_mask) {
            if (sameKey(table, column, m_slots[slot], hash, key, scratch))
                return qsizetype(m_slots[slot] & 0xffffffffu) - 1;
        }
        return -1;
    }

private:
    static std::uint32_t hashOf(const std::string& key)
    {
        return std::uint32_t(qHash(QByteArrayView(key.data(), qsizetype(key.size())), 0));
    }

    static bool sameKey(const Table& table, int column, std::uint64_t entry, std::uint32_t hash,
                        const std::string& key, std::string& scratch)
    {
        if (std::uint32_t(entry >> 32) != hash)
            return false;
        const qsizetype row = qsizetype(entry & 0xffffffffu) - 1;
        foldCase(table.utf8Value(row, column), scratch);
        return scratch == key;
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
};

// The reader of the deferred columns and the last record it read, which the several fields
// of one shown question share.
struct Table::DeferredSource {
    std::unique_ptr<DeferredColumns> reader;
    std::mutex mutex;
    qsizetype cachedRow = -1;
    std::vector<QByteArray> cachedValues;
};

Table::Table(QString name, QStringList columns)
    : Table(std::move(name), std::move(columns), {}, nullptr)
{
}

Table::Table(QString name, QStringList columns, const QList<int>& deferred,
             std::unique_ptr<DeferredColumns> reader)
    : m_name(std::move(name))
    , m_columns(std::move(columns))
{
    m_indexes.resize(m_columns.size());
    m_slotOf.assign(std::size_t(m_columns.size()), 0);
    int deferredSlot = 0;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (reader && deferred.contains(column))
            m_slotOf[std::size_t(column)] = -1 - deferredSlot++;
        else
            m_slotOf[std::size_t(column)] = m_keptCount++;
    }
    if (deferredSlot > 0) {
        m_deferred = std::make_unique<DeferredSource>();
        m_deferred->reader = std::move(reader);
    }
}

Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

int Table::columnIndex(QStringView column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArrayView Table::keptValue(qsizetype row, int slot) const
{
    const std::size_t cell = std::size_t(row) * std::size_t(m_keptCount) + std::size_t(slot);
    const std::uint32_t begin = slot == 0 ? 0 : m_ends[cell - 1];
    return QByteArrayView(m_rowStarts[std::size_t(row)] + begin, qsizetype(m_ends[cell] - begin));
}

QByteArrayView Table::utf8Value(qsizetype row, int column) const
{
    const int slot = m_slotOf[std::size_t(column)];
    return slot < 0 ? QByteArrayView() : keptValue(row, slot);
}

QString Table::value(qsizetype row, int column) const
{
    const int slot = m_slotOf[std::size_t(column)];
    if (slot >= 0)
        return QString::fromUtf8(keptValue(row, slot));
    const std::lock_guard lock(m_deferred->mutex);
    if (m_deferred->cachedRow != row) {
        std::optional<std::vector<QByteArray>> read = m_deferred->reader->read(row);
        m_deferred->cachedRow = read ? row : -1;
        m_deferred->cachedValues = read ? std::move(*read) : std::vector<QByteArray>();
    }
    const std::size_t deferredSlot = std::size_t(-1 - slot);
    return deferredSlot < m_deferred->cachedValues.size()
               ? QString::fromUtf8(m_deferred->cachedValues[deferredSlot])
               : QString();
}

bool Table::appendRow(std::span<const QByteArrayView> values)
{
    std::size_t rowSize = 0;
    for (int i = 0; i < m_keptCount; ++i)
        rowSize += i < qsizetype(values.size()) ? std::size_t(values[i].size()) : 0;
    if (rowSize > std::numeric_limits<std::uint32_t>::max() ||
        m_rowCount >= std::numeric_limits<std::int32_t>::max() - 1)
        return false;
    if (m_chunks.empty() || m_chunkUsed + rowSize > m_chunkCapacity) {
        // Chunks grow with the table, small for the small tables, up to kChunkSize; a row
        // larger than the next chunk gets a chunk of its own.
        m_chunkCapacity =
            std::max(std::clamp(m_chunkCapacity * 2, kFirstChunkSize, kChunkSize), rowSize);
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(m_chunkCapacity));
        m_chunkUsed = 0;
    }
    char* const rowStart = m_chunks.back().get() + m_chunkUsed;
    std::size_t end = 0;
    for (int i = 0; i < m_keptCount; ++i) {
        if (i < qsizetype(values.size()) && !values[i].isEmpty()) {
            std::memcpy(rowStart + end, values[i].data(), std::size_t(values[i].size()));
            end += std::size_t(values[i].size());
        }
        m_ends.push_back(std::uint32_t(end));
    }
    m_chunkUsed += rowSize;
    m_rowStarts.push_back(rowStart);
    ++m_rowCount;
    for (auto& index : m_indexes)
        index.reset(); // an index no longer covers the table
    return true;
}

void Table::indexColumn(int column)
{
    // Deferred columns are the ones nobody searches; a search of one reads it row by row.
    if (!isKept(column))
        return;
    m_indexes[column] = std::make_unique<KeyIndex>(*this, column);
}

qsizetype Table::findFirst(int column, const QString& value) const
{
    if (column < 0 || column >= m_columns.size())
        return -1;
    std::string key;
    foldCase(value.toUtf8(), key);
    if (const auto& index = m_indexes[column])
        return index->find(*this, column, key);
    std::string scratch;
    for (qsizetype row = 0; row < m_rowCount; ++row) {
        if (isKept(column))
            foldCase(utf8Value(row, column), scratch);
        else
            foldCase(Table::value(row, column).toUtf8(), scratch);
        if (scratch == key)
            return row;
    }
    return -1;
}

} // namespace pool
