// SPDX-License-Identifier: GPL-3.0-or-later
// The find criteria parser: whatever it accepts, it gives back unchanged when written again.
#include "pool/criteria.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<pool::Criteria> criteria = pool::parseCriteria(text);
    if (criteria && pool::makeCriteria(criteria->field, criteria->value) != text)
        std::abort();
    return 0;
}
