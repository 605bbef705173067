// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parse stage and best-of-set selection of a run, collection folder by
// collection folder on the machine's cores: the sets of a tree never span
// two folders, so each folder is scored and selected apart, and the result
// is the one a single pass over all candidates gives.

#include <cstdint>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/settings_model.h"

namespace varevor {

// ParseFilenames over sorted candidates: the points of every name and the
// set numbers, counted on from folder to folder.
void ParseFolders(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                  std::vector<RomRecord>& records, const GameGroups* groups = nullptr);

// FindBestRoms over the scored candidates: the chosen candidates of every
// folder, the folders in their order.
std::vector<int32_t> FindBestInFolders(const SelectionSettings& settings,
                                       const std::vector<Candidate>& candidates,
                                       std::vector<RomRecord>& records,
                                       const GameGroups* groups = nullptr);

}  // namespace varevor
