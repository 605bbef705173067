// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole collection tree: one folder per system, each kept in one of the
// forms of disc_layouts.h, filled from the real name lists.

#include <map>
#include <string>

#include "bench/disc_layouts.h"
#include "bench/name_lists.h"
#include "bench/random.h"

namespace varevor::bench {

struct TreePlan {
    int systems = 30;
    long files = 300000;      // files in the whole tree
    long candidates = 45000;  // names in the whole tree, spread evenly over the systems
};

// The systems take turns through a fixed round of list and form (disc
// lists as sheets, disc folders, images with playlists and per-letter
// sheets; cartridge lists as archives, flat or per letter). A list used
// again takes its next names. Every name is one candidate; the files the
// names do not fill are track files, spread over the sheets. `lists` holds
// every list of KnownNameLists() by id.
PlannedCollection PlanTree(const std::map<std::string, NameList>& lists, const TreePlan& plan,
                           Random& random);

}  // namespace varevor::bench
