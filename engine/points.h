// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points may be any int a settings file holds, so sums are taken in 64 bits
// and brought back into the 32-bit fields without wrapping.

#include <cstdint>
#include <limits>

namespace varevor {

inline int32_t SaturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace varevor
