// SPDX-License-Identifier: GPL-3.0-or-later
#include "criteria.h"

namespace pool {

// Splits at the first " = '": "GNumber = 'T1A01'" gives field "GNumber" (at 7), valueBegin 11 and
// value mid(11, 17 - 1 - 11) = "T1A01". An at of 0 rejects an empty field name and an at of -1 a
// missing separator.
std::optional<Criteria> parseCriteria(const QString& criteria)
{
    static const QString separator = QStringLiteral(" = '");
    const qsizetype at = criteria.indexOf(separator);
    if (at <= 0)
        return std::nullopt;
    const qsizetype valueBegin = at + separator.size();
    // The closing quote must follow the opening one, not be it.
    if (criteria.size() < valueBegin + 1 || !criteria.endsWith(u'\''))
        return std::nullopt;
    const QString field = criteria.left(at);
    if (field.contains(u' ') || field.contains(u'\''))
        return std::nullopt;
    return Criteria{field, criteria.mid(valueBegin, criteria.size() - 1 - valueBegin)};
}

QString makeCriteria(const QString& field, const QString& value)
{
    return field + QStringLiteral(" = '") + value + u'\'';
}

} // namespace pool
