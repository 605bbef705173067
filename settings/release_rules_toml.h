// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The release rules as a TOML table, shared by the sidecar file and the
// presets. Only the settings library sees toml++.

#include <toml++/toml.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/release_rules.h"

namespace varevor {

// Bounds of the game tags a file may give: every name of a run is matched
// against every tag, so a list without end would make a run without end.
constexpr std::size_t MAX_GAME_TAGS = 1000;
constexpr std::size_t MAX_GAME_TAG_BYTES = 100;

// Reads the keys of a [releases] table over rules. A key that is missing
// keeps its value; a key of the wrong type keeps it too and is named in
// problems. Game tags beyond MAX_GAME_TAGS, and tags longer than
// MAX_GAME_TAG_BYTES, are left out and named in problems; the others are
// read.
void ReadReleaseRules(const toml::table& table, ReleaseRules& rules,
                      std::vector<std::string>& problems);

// Writes the rules into table, leaving any other keys of it alone.
// names_as_text is written only when on (a missing key means off).
void WriteReleaseRules(toml::table& table, const ReleaseRules& rules);

}  // namespace varevor
