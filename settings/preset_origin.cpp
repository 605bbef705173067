// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/preset_origin.h"

namespace varevor {

std::string DescribePresetOrigin(const PresetOrigin& origin) {
    if (origin.name.empty()) return "none";
    return origin.changed ? origin.name + ", changed" : origin.name;
}

}  // namespace varevor
