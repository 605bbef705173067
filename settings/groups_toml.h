// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which clone list a run uses and the user's own groups, as the keys of a
// TOML [groups] table, shared by the sidecar file and the presets:
//
//   [groups]
//   clone_list = "auto"   # or "none", a list's set name, a list file
//   same = [["Pocket Monsters Aka", "Pokemon - Red Version"]]
//   apart = [["Contra", "Probotector"]]

#include <toml++/toml.h>

#include <string>
#include <vector>

#include "settings/clone_lists.h"

namespace varevor {

// Reads the keys of a [groups] table over setting. A missing key keeps its
// value; a clone_list that is no text keeps it too, and an entry of same or
// apart that is not a list of at least two titles is left out; each is
// named in problems, and the rest is read.
void ReadGroups(const toml::table& table, CloneListSetting& setting,
                std::vector<std::string>& problems);

// Writes the setting into table, leaving any other keys of it alone, and
// same and apart as they are when they read as the setting's.
void WriteGroups(toml::table& table, const CloneListSetting& setting);

// Whether the setting is what no [groups] table means: no list, no groups
// of the user's.
bool IsDefaultGroups(const CloneListSetting& setting);

}  // namespace varevor
