// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Region codes "(U)" and option codes "[!]" turned into points and an
// exclusion verdict by the region and option tables.

#include <cstdint>

namespace varevor {

constexpr int MAX_NAME_TAGS = 10;  // tags of one kind looked at per name

// Both return the points of the name and write the exclusion verdict
// (nonzero: exclude the file) through `exclude` on every path.
int GetRegionRank(const char* fileName, int* exclude);
int GetOptionRank(const char* fileName, int* exclude);

}  // namespace varevor
