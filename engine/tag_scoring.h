// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Region codes "(U)" and option codes "[!]" turned into points and an
// exclusion verdict by the region and option tables.

#include <cstdint>

#include "engine/settings_model.h"

namespace varevor {

constexpr int MAX_NAME_TAGS = 10;  // tags of one kind looked at per name

// Both return the points of the name by the settings' tables and write the
// exclusion verdict (nonzero: exclude the file) through `exclude` on every
// path.
int GetRegionRank(const SelectionSettings& settings, const char* fileName, int* exclude);
int GetOptionRank(const SelectionSettings& settings, const char* fileName, int* exclude);

}  // namespace varevor
