// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "engine/candidates.h"
#include "engine/release_rules.h"

namespace varevor {

// Sorts the candidates in place into the order of Comparison_Function;
// names that compare equal keep their scan order. Under
// rules.keepGamesApart the names are ordered by their set key first, so
// that every set stands together.
void SortFileNames(const ReleaseRules& rules, std::vector<Candidate>& candidates);

}  // namespace varevor
