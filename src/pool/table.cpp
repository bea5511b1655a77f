// SPDX-License-Identifier: GPL-3.0-or-later
#include "table.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <limits>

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
        std::size_t capacity = 16;
        while (capacity < std::size_t(table.rowCount()) * 2)
            capacity *= 2;
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        std::string key;
        std::string scratch;
        for (qsizetype row = 0; row < table.rowCount(); ++row) {
            foldCase(table.utf8Value(row, column), key);
            const std::uint32_t hash = hashOf(key);
            std::size_t slot = hash & m_mask;
            bool present = false;
            while (m_slots[slot] != 0) {
                if (sameKey(table, column, m_slots[slot], hash, key, scratch)) {
                    present = true;
                    break;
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

Table::Table(QString name, QStringList columns)
    : m_name(std::move(name))
    , m_columns(std::move(columns))
{
    m_indexes.resize(m_columns.size());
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

QByteArrayView Table::utf8Value(qsizetype row, int column) const
{
    const std::size_t cell = std::size_t(row) * std::size_t(m_columns.size()) + std::size_t(column);
    const std::uint32_t begin = column == 0 ? 0 : m_ends[cell - 1];
    return QByteArrayView(m_rowStarts[std::size_t(row)] + begin, qsizetype(m_ends[cell] - begin));
}

QString Table::value(qsizetype row, int column) const
{
    return QString::fromUtf8(utf8Value(row, column));
}

bool Table::appendRow(std::span<const QByteArrayView> values)
{
    std::size_t rowSize = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        rowSize += i < qsizetype(values.size()) ? std::size_t(values[i].size()) : 0;
    if (rowSize > std::numeric_limits<std::uint32_t>::max() ||
        m_rowCount >= std::numeric_limits<std::int32_t>::max() - 1)
        return false;
    if (m_chunks.empty() || m_chunkUsed + rowSize > kChunkSize) {
        // A row larger than a chunk gets a chunk of its own.
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(std::max(rowSize, kChunkSize)));
        m_chunkUsed = rowSize > kChunkSize ? kChunkSize : 0;
    }
    char* const rowStart = m_chunks.back().get() + (rowSize > kChunkSize ? 0 : m_chunkUsed);
    std::size_t end = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i < qsizetype(values.size()) && !values[i].isEmpty()) {
            std::memcpy(rowStart + end, values[i].data(), std::size_t(values[i].size()));
            end += std::size_t(values[i].size());
        }
        m_ends.push_back(std::uint32_t(end));
    }
    if (rowSize <= kChunkSize)
        m_chunkUsed += rowSize;
    m_rowStarts.push_back(rowStart);
    ++m_rowCount;
    for (auto& index : m_indexes)
        index.reset(); // an index no longer covers the table
    return true;
}

void Table::indexColumn(int column)
{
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
        foldCase(utf8Value(row, column), scratch);
        if (scratch == key)
            return row;
    }
    return -1;
}

} // namespace pool
