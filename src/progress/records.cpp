// SPDX-License-Identifier: GPL-3.0-or-later
#include "records.h"

#include <algorithm>

namespace progress {

namespace {
QString elementName(QChar element)
{
    switch (element.unicode()) {
    case u'T':
        return QStringLiteral("Technician");
    case u'G':
        return QStringLiteral("General");
    case u'E':
        return QStringLiteral("Extra");
    default:
        return QString(element);
    }
}
} // namespace

PoolKey PoolKey::of(const pool::PoolPeriod& period)
{
    return {period.element, period.title, period.validFrom, period.validTo};
}

PoolKey PoolKey::unknownPeriod(QChar element)
{
    return {element, {}, {}, {}};
}

int passMarkOf(int questionCount)
{
    return (questionCount * 74 + 99) / 100;
}

int ExamRecord::score() const
{
    return int(std::count_if(questions.begin(), questions.end(),
                             [](const ExamQuestion& q) { return q.correct(); }));
}

PoolKey poolKeyFor(const pool::Database* database, const QString& number)
{
    const QChar element = number.isEmpty() ? QChar() : number.at(0);
    if (const pool::PoolPeriod* period = database ? database->poolOf(element) : nullptr)
        return PoolKey::of(*period);
    return PoolKey::unknownPeriod(element);
}

QString PoolKey::displayName() const
{
    if (!title.isEmpty())
        return title;
    const pool::PoolPeriod period{element, {}, validFrom, validTo};
    if (const QString years = period.years(); !years.isEmpty())
        return QStringLiteral("%1 %2 pool").arg(years, elementName(element));
    return QStringLiteral("%1 pool of unknown period").arg(elementName(element));
}

} // namespace progress
