// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/progress_text.h"

#include <cstdio>

namespace varevor {
namespace {

// Steps up by 1024 until the value is small enough, so 1536 becomes "1.5 KiB". The bound on `unit`
// keeps the index inside kUnits: past PiB the number just grows.
std::string ShortAmount(double value, const char* suffix) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    int unit = 0;
    // 1023.96 KiB would print as "1024.0 KiB": such a value takes the next unit.
    while (value >= 1023.95 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    char text[40];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%.0f %s%s", value, kUnits[unit], suffix);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s%s", value, kUnits[unit], suffix);
    }
    return text;
}

}  // namespace

std::string ShortBytes(std::uint64_t bytes) { return ShortAmount(static_cast<double>(bytes), ""); }

std::string TransferText(std::uint64_t bytes, double seconds) {
    std::string text = ShortBytes(bytes);
    // The rate is the average over the whole time: 3 MiB in 2 seconds give "3.0 MiB  1.5 MiB/s".
    // The test also keeps the division from zero.
    if (seconds > 0.0) text += "  " + ShortAmount(static_cast<double>(bytes) / seconds, "/s");
    return text;
}

}  // namespace varevor
