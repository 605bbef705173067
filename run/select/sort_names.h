// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "engine/candidates.h"
#include "engine/release_rules.h"

namespace varevor {

// Sorts the candidates in place into the order of Comparison_Function;
// names that compare equal keep their scan order. Under
// rules.keepGamesApart the names are ordered by their set key first, so
// that every set stands together. Under rules.namesAsText the names are
// ordered by their text keys (TextComparisonKey) instead; an ASCII name's
// key is its folded name, so such names keep their order.
void SortFileNames(const ReleaseRules& rules, std::vector<Candidate>& candidates);

}  // namespace varevor
