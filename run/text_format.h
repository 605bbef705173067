// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fast formatting for the per-candidate lines: the debug log, the report
// and the percent text are written for every candidate, so they avoid the
// printf machinery while producing exactly what "%3d", "%4.1d" and
// "%0.1f%% Complete" would. And the wording of counts and sizes that the
// copy, the reports and the front ends share.

#include <cstdint>
#include <string>
#include <string_view>

namespace varevor {

// Appends value in decimal, right-aligned in at least `width` columns, as
// "%<width>d" does (and "%<width>.1d", which is the same for any int).
void AppendPadded(std::string& out, int32_t value, int width);

// "%0.1f%% Complete" of 100.0 * (i + 1) / count.
std::string PercentCompleteText(int i, int count);

// "1 file", "2 files": a count with the singular or the plural of a noun.
std::string CountOf(long long count, const char* singular, const char* plural);

// A byte count for people: "512 bytes", "16.0 KiB", "1.21 GiB".
std::string ReadableBytes(std::uint64_t bytes);

}  // namespace varevor
