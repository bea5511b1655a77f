// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <cmath>

namespace text {

QString trimSpaces(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    if (begin == 0 && end == s.size())
        return s;
    return s.mid(begin, end - begin);
}

std::optional<double> toDouble(const QString& s)
{
    const QString trimmed = trimSpaces(s);
    if (trimmed.isEmpty())
        return std::nullopt;
    // QString::toDouble uses the C locale: '.' as decimal point, no group separators.
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace text
