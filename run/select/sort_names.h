// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "engine/candidates.h"
#include "engine/release_rules.h"
#include "run/select/collection_folders.h"

namespace varevor {

// Sorts the candidates in place into the order of Comparison_Function;
// names that compare equal keep their scan order. Under
// rules.keepGamesApart the names are ordered by their set key first, so
// that every set stands together. Under rules.namesAsText the names are
// ordered by their text keys (TextComparisonKey) instead; an ASCII name's
// key is its folded name, so such names keep their order.
void SortFileNames(const ReleaseRules& rules, std::vector<Candidate>& candidates);

// The order SortFileNames puts the candidates in, as the index of the
// candidate for each place, without moving them. Each folder's candidates
// stand together already (GatherFolders), and `folders` are their ranges.
std::vector<int32_t> NameOrder(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                               const std::vector<FolderRange>& folders);

}  // namespace varevor
