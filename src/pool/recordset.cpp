// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordset.h"

#include "criteria.h"

namespace pool {

Recordset::Recordset(QObject* parent)
    : QObject(parent)
{
}

void Recordset::open(std::shared_ptr<const Database> database, const Table* table)
{
    m_database = std::move(database);
    m_table = table;
    m_current = -1;
    m_noMatch = false;
    // Opening is no move: nothing is validated.
    if (m_table && m_table->rowCount() > 0) {
        m_current = 0;
        emit currentRecordChanged();
    }
}

QString Recordset::field(QStringView name) const
{
    if (!hasCurrent())
        return {};
    const int column = m_table->columnIndex(name);
    return column < 0 ? QString() : m_table->value(m_current, column);
}

bool Recordset::FindFirst(const QString& criteria)
{
    emit aboutToMove();
    qsizetype found = -1;
    const std::optional<Criteria> parsed = parseCriteria(criteria);
    if (m_table && parsed)
        found = m_table->findFirst(m_table->columnIndex(parsed->field), parsed->value);
    m_noMatch = found < 0;
    if (m_noMatch)
        return false;
    return moveTo(found);
}

bool Recordset::MoveNext()
{
    emit aboutToMove();
    return hasCurrent() && m_current + 1 < recordCount() && moveTo(m_current + 1);
}

bool Recordset::MovePrevious()
{
    emit aboutToMove();
    return hasCurrent() && m_current > 0 && moveTo(m_current - 1);
}

bool Recordset::MoveFirst()
{
    emit aboutToMove();
    return recordCount() > 0 && moveTo(0);
}

bool Recordset::MoveLast()
{
    emit aboutToMove();
    return recordCount() > 0 && moveTo(recordCount() - 1);
}

bool Recordset::moveTo(qsizetype row)
{
    m_current = row;
    emit currentRecordChanged();
    return true;
}

} // namespace pool
