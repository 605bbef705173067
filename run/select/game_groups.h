// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The grouping stage: every candidate's game by the clone list of its
// collection folder and the user's own groups, and the sort that puts the
// files of one game together.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/clone_list.h"
#include "engine/release_rules.h"
#include "run/run_values.h"

namespace varevor {

// Finds the game group of every candidate by its folder's list and `user`,
// and sorts the candidates (SortFileNames first) so that a group's files
// stand together: by directory, then by the group's name where a name has a
// group and its own set key where not, then as SortFileNames ordered them.
// Returns the groups of the sorted candidates; empty, with the candidates
// as SortFileNames leaves them, when no list and no user group applies.
GameGroups GroupByGame(const ReleaseRules& rules, const FolderCloneLists& lists,
                       const UserGroups& user, std::vector<Candidate>& candidates);

}  // namespace varevor
