// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/text_format.h"

#include <charconv>
#include <cstdio>

namespace varevor {

void AppendPadded(std::string& out, int32_t value, int width) {
    char digits[12];  // "-2147483648" at its longest
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
    out.append(digits, static_cast<std::size_t>(end - digits));
}

std::string PercentCompleteText(int i, int count) {
    // Tenths of a percent as an exact fraction: the rounded one-decimal value
    // of the double is the rounded fraction unless the fraction lies exactly
    // on a half, where the double's own representation decides.
    const int64_t numerator = int64_t{1000} * (i + 1);
    int64_t tenths = numerator / count;
    const int64_t twiceRemainder = 2 * (numerator % count);
    if (twiceRemainder == count) {
        char text[32];
        std::snprintf(text, sizeof text, "%0.1f%% Complete", 100.0 * (i + 1) / count);
        return text;
    }
    if (twiceRemainder > count) ++tenths;
    std::string text = std::to_string(tenths / 10);
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
    text += "% Complete";
    return text;
}

std::string CountOf(long long count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string ReadableBytes(std::uint64_t bytes) {
    if (bytes < 1024) return CountOf(static_cast<long long>(bytes), "byte", "bytes");
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text,
                  value < 10.0    ? "%.2f %s"
                  : value < 100.0 ? "%.1f %s"
                                  : "%.0f %s",
                  value, kUnits[unit]);
    return text;
}

}  // namespace varevor
