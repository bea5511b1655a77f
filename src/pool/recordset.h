// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database.h"

#include <QObject>
#include <memory>

namespace pool {

// A cursor over one table of the question database: a current record, finds by criteria
// text, and moves in record order. Every move and every find announces itself with
// aboutToMove while the old record is still current, also one that cannot land (a failed
// find, next on the last record): a bound window validates its record at each of them.
// currentRecordChanged follows when another record (or the same one again) became current;
// a move that cannot land changes nothing else.
class Recordset : public QObject {
    Q_OBJECT
public:
    explicit Recordset(QObject* parent = nullptr);

    // Opens the table and makes its first record current; an empty table, or no table,
    // leaves no current record.
    void open(std::shared_ptr<const Database> database, const Table* table);

    bool isOpen() const { return m_table != nullptr; }
    bool hasCurrent() const { return m_current >= 0; }
    qsizetype currentRow() const { return m_current; }
    qsizetype recordCount() const { return m_table ? m_table->rowCount() : 0; }

    // The current record's value of a field by name (any case); empty without a record
    // or for an unknown field.
    QString field(QStringView name) const;

    // Finds the first record, in record order over the whole table, whose field equals the
    // value of a criteria text "Field = 'value'", without regard to letter case. A
    // criteria text that cannot be read, or names no field of the table, finds nothing.
    // Returns whether a record was found.
    bool FindFirst(const QString& criteria);
    bool NoMatch() const { return m_noMatch; }

    // Each returns false, and keeps the current record, when it cannot move.
    bool MoveNext();
    bool MovePrevious();
    bool MoveFirst();
    bool MoveLast();

signals:
    void aboutToMove();
    void currentRecordChanged();

private:
    bool moveTo(qsizetype row);

    std::shared_ptr<const Database> m_database;
    const Table* m_table = nullptr;
    qsizetype m_current = -1;
    bool m_noMatch = false;
};

} // namespace pool
