// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <random>

namespace window {

// The program's pseudo-random numbers, behind an interface so that tests can fix them.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A single-precision r with 0 <= r < 1.
    virtual float nextSingle() = 0;
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(quint64 seed);
    // Seeded from the clock, so that every start draws afresh.
    static SeededRandom fromClock();

    float nextSingle() override;

private:
    std::mt19937_64 m_engine;
};

} // namespace window
