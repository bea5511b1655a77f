// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

#include <chrono>

namespace window {

SeededRandom::SeededRandom(quint64 seed)
    : m_engine(seed)
{
}

SeededRandom SeededRandom::fromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return SeededRandom(quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

float SeededRandom::nextSingle()
{
    // 24 random bits make every float in [0, 1) on a 2^-24 grid equally likely; a
    // uniform_real_distribution<float> may return 1 itself.
    return float(m_engine() >> 40) * (1.0f / 16777216.0f);
}

} // namespace window
