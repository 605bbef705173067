// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small generator of our own, so the same seed gives the same collection
// with every standard library.

#include <cstddef>
#include <cstdint>

namespace varevor::bench {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(double p) { return static_cast<double>(Next() % 1000000) < p * 1000000.0; }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() % 1000000) / 1000000.0; }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<int>(N))];
    }

private:
    uint64_t state_;
};

}  // namespace varevor::bench
