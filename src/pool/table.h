// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pool {

// Reads the columns of a table that are not kept in memory, one record at a time.
class DeferredColumns {
public:
    virtual ~DeferredColumns() = default;
    // The UTF-8 values of the record's deferred columns, in the table's column order, or
    // nothing when they cannot be read (the file changed or broke since it was opened).
    // Called from one thread at a time.
    virtual std::optional<std::vector<QByteArray>> read(qsizetype row) = 0;
};

// One table of the question database, loaded whole or, where it has deferred columns, the
// columns that are searched and counted kept in memory and the others read when a record
// needs them (a pool of a million questions then costs its numbers, not its texts). Values are kept
// as UTF-8 in one buffer (NULL reads as the empty text), which keeps a pool of a million records
// small; they become QStrings only when a record is shown.
class Table {
public:
    Table(QString name, QStringList columns);
    // A table whose columns at `deferred` are read through `reader` when asked for; the
    // rows appended hold the other columns only.
    Table(QString name, QStringList columns, const QList<int>& deferred,
          std::unique_ptr<DeferredColumns> reader);
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();

    const QString& name() const { return m_name; }
    const QStringList& columns() const { return m_columns; }
    // Field names compare without regard to case, as in an Access database.
    int columnIndex(QStringView column) const;

    qsizetype rowCount() const { return m_rowCount; }
    // The value; empty for NULL and for a deferred value that cannot be read. Safe to call
    // from several threads.
    QString value(qsizetype row, int column) const;
    // Whether the column's values are kept in memory.
    bool isKept(int column) const { return m_slotOf[std::size_t(column)] >= 0; }
    // The value in memory, for a column that is kept (see isKept); an empty view otherwise.
    QByteArrayView utf8Value(qsizetype row, int column) const;

    // Appends a record; `values` holds one UTF-8 value per kept column. Returns false when
    // the table would outgrow what it can address.
    bool appendRow(std::span<const QByteArrayView> values);

    // Builds the index that makes finds on `column` independent of the table's size.
    void indexColumn(int column);
    // The first row, in record order, whose value in `column` equals `value` without
    // regard to letter case; -1 when there is none. Uses the index when there is one.
    qsizetype findFirst(int column, const QString& value) const;

private:
    class KeyIndex;
    struct DeferredSource;

    QByteArrayView keptValue(qsizetype row, int slot) const;

    // Rows are stored whole in fixed-size chunks, so a growing table never copies its
    // text (a single growing buffer would need twice its size at each reallocation).
    static constexpr std::size_t kChunkSize = std::size_t(4) << 20;
    static constexpr std::size_t kFirstChunkSize = std::size_t(16) << 10;

    QString m_name;
    QStringList m_columns;
    std::vector<int> m_slotOf; // per column: its place among the kept ones, or -1
    int m_keptCount = 0;
    std::unique_ptr<DeferredSource> m_deferred;
    qsizetype m_rowCount = 0;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_chunkCapacity = 0; // of the last chunk
    std::size_t m_chunkUsed = 0;     // bytes used in the last chunk
    std::vector<const char*> m_rowStarts;
    std::vector<std::uint32_t> m_ends; // end of each value, relative to its row's start
    std::vector<std::unique_ptr<KeyIndex>> m_indexes; // one slot per column
};

// Folds letter case for comparison, the same way for stored values and searched ones.
// Writes into `out` so that a caller can reuse its buffer.
void foldCase(QByteArrayView utf8, std::string& out);

} // namespace pool
