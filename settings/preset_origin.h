// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which preset the options tables came from, and whether they were edited
// since: kept in the sidecar file's [preset] table ("name", "changed"), shown
// by the options panel and named by the settings printer.

#include <string>

#include "engine/release_rules.h"

namespace varevor {

// The preset the settings of the options panel (its tables, switches and
// the release rules) were last loaded from; an empty name when that is not
// known (settings from before presets were kept, or edited by hand).
struct PresetOrigin {
    std::string name;
    bool changed = false;  // edited since the preset was loaded
    bool operator==(const PresetOrigin& other) const {
        return name == other.name && changed == other.changed;
    }
};

// The preset that Restore Defaults gives: the built-in settings.
constexpr const char* DEFAULT_PRESET_NAME = "classic";

// "goodtools", "goodtools, changed", or "none" when no preset is known.
std::string DescribePresetOrigin(const PresetOrigin& origin);

}  // namespace varevor
