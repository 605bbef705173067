// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fast formatting for the per-candidate lines: the debug log, the report
// and the percent text are written for every candidate, so they avoid the
// printf machinery while producing exactly what "%3d", "%4.1d" and
// "%0.1f%% Complete" would.

#include <cstdint>
#include <string>
#include <string_view>

namespace varevor {

// Appends value in decimal, right-aligned in at least `width` columns, as
// "%<width>d" does (and "%<width>.1d", which is the same for any int).
void AppendPadded(std::string& out, int32_t value, int width);

// "%0.1f%% Complete" of 100.0 * (i + 1) / count.
std::string PercentCompleteText(int i, int count);

}  // namespace varevor
