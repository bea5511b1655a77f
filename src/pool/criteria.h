// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace pool {

// A find criteria text: field name, " = '", value, "'". The value is everything between
// the first quote after " = " and the closing quote at the very end, so a value with a
// quote in it ("O'Brien") is read whole. It is compared as data, never run as a query.
struct Criteria {
    QString field;
    QString value;
};

std::optional<Criteria> parseCriteria(const QString& criteria);

// The criteria text that finds `value` in `field`; the value is put in unchanged.
QString makeCriteria(const QString& field, const QString& value);

} // namespace pool
