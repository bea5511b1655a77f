// SPDX-License-Identifier: GPL-3.0-or-later
#include "records.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>

namespace progress {

// The pool module's name for the element, or the element's own letter when that name is empty.
QString elementName(QChar element)
{
    const QString name = pool::elementName(element);
    return name.isEmpty() ? QString(element) : name;
}

QString localTimeText(qint64 utcMs)
{
    // Converted to local time before formatting, so the text follows this computer's clock, to the
    // minute without seconds.
    return QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

PoolKey PoolKey::of(const pool::PoolPeriod& period)
{
    return {period.element, period.title, period.validFrom, period.validTo};
}

PoolKey PoolKey::unknownPeriod(QChar element)
{
    // Empty title and null dates: isUnknownPeriod recognises exactly this shape by the empty title
    // and invalid validFrom.
    return {element, {}, {}, {}};
}

int scoreOf(const std::vector<ExamQuestion>& questions)
{
    return int(std::count_if(questions.begin(), questions.end(),
                             [](const ExamQuestion& q) { return q.correct(); }));
}

PoolKey poolKeyFor(const pool::Database* database, const QString& number)
{
    // An empty number gives a null element, and a missing database or unnamed element gives that
    // element's pool of unknown period.
    const QChar element = number.isEmpty() ? QChar() : number.at(0);
    if (const pool::PoolPeriod* period = database ? database->poolOf(element) : nullptr)
        return PoolKey::of(*period);
    return PoolKey::unknownPeriod(element);
}

QString PoolKey::displayName() const
{
    if (!title.isEmpty())
        return title;
    // A period is built only to reuse its years() text; with no usable dates that text is empty
    // and the element's unknown-period name is used.
    const pool::PoolPeriod period{element, {}, validFrom, validTo};
    if (const QString years = period.years(); !years.isEmpty())
        return QStringLiteral("%1 %2 pool").arg(years, elementName(element));
    return QStringLiteral("%1 pool of unknown period").arg(elementName(element));
}

RecordId RecordId::random()
{
    RecordId id;
    // The all-zero identity is what isNull treats as none, so it is drawn again.
    do {
        id.high = QRandomGenerator::system()->generate64();
        id.low = QRandomGenerator::system()->generate64();
    } while (id.isNull());
    return id;
}

std::optional<RecordId> RecordId::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != kBytes)
        return std::nullopt;
    // The first eight bytes, big-endian, are high and the next eight low, the order bytes()
    // writes, so fromBytes(bytes()) gives back the same identity.
    return RecordId{qFromBigEndian<quint64>(bytes.data()),
                    qFromBigEndian<quint64>(bytes.data() + 8)};
}

std::optional<RecordId> RecordId::fromHex(QByteArrayView hex)
{
    if (hex.size() != 2 * kBytes)
        return std::nullopt;
    quint64 halves[2] = {0, 0};
    // Digits 0 to 15 fill high and 16 to 31 fill low, most significant first: "000000000000000a"
    // followed by sixteen zeros gives high 10, low 0. Upper and lower case are both accepted.
    for (qsizetype i = 0; i < hex.size(); ++i) {
        const char c = hex[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        quint64& half = halves[i / 16];
        half = (half << 4) | quint64(digit);
    }
    return RecordId{halves[0], halves[1]};
}

QByteArray RecordId::bytes() const
{
    QByteArray result(kBytes, Qt::Uninitialized);
    qToBigEndian(high, result.data());
    qToBigEndian(low, result.data() + 8);
    return result;
}

QByteArray RecordId::hex() const
{
    // toHex writes lowercase, 32 digits, which fromHex reads back.
    return bytes().toHex();
}

} // namespace progress
