// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The release rules as a TOML table, shared by the sidecar file and the
// presets. Only the settings library sees toml++.

#include <string>
#include <vector>

#include <toml++/toml.h>

#include "engine/release_rules.h"

namespace varevor {

// Reads the keys of a [releases] table over rules. A key that is missing
// keeps its value; a key of the wrong type keeps it too and is named in
// problems.
void ReadReleaseRules(const toml::table& table, ReleaseRules& rules,
                      std::vector<std::string>& problems);

// Writes the rules into table, leaving any other keys of it alone.
void WriteReleaseRules(toml::table& table, const ReleaseRules& rules);

}  // namespace varevor
