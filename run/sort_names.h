// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace varevor {

// Sorts fileNameArray[0..count-1] in place into the order of
// Comparison_Function; names that compare equal keep their scan order.
// Under g_releaseRules.keepGamesApart the names are ordered by their set
// key first, so that every set stands together.
void SortFileNames(int count);

}  // namespace varevor
