// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free words in the title of a file name ("Demo") turned into points and an
// exclusion verdict by the text table.

#include "engine/settings_model.h"

namespace varevor {

// Returns the text points of the name by the settings' text table and
// writes the exclusion verdict (nonzero: exclude the file) through `exclude`
// on every path.
int GetTextRank(const SelectionSettings& settings, const char* fileName, int* exclude);

}  // namespace varevor
