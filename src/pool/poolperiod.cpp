// SPDX-License-Identifier: GPL-3.0-or-later
#include "poolperiod.h"

namespace pool {

QString PoolPeriod::years() const
{
    if (!validFrom.isValid() || !validTo.isValid())
        return {};
    return QStringLiteral("%1-%2").arg(validFrom.year()).arg(validTo.year());
}

} // namespace pool
