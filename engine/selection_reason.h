// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why best-of-set selection marked a file as it did, in one sentence, for
// the user who wonders why a file with fewer points is the one copied.

#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/settings_model.h"

namespace varevor {

// Explains the mark a FindBestRoms pass gave candidate i, from the
// settings, candidates and records of that pass: what excluded it, the
// cutoff it missed, or which file of its game it beat or lost to and on
// what (art points, which points, a tie-break). With game groups, a file
// of another title of the game is named with the list that joined them,
// and a choice by the titles' priority says so.
std::string ExplainSelection(const SelectionSettings& settings,
                             const std::vector<Candidate>& candidates,
                             const std::vector<RomRecord>& records, int i,
                             const GameGroups* groups = nullptr);

}  // namespace varevor
