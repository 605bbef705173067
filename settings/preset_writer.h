// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A preset written out as the text of a preset file, in the form the
// preset reader takes (settings/presets.h), so that reading the text gives
// the same tables, switches, release rules, archive choice and clone list.

#include <string>

#include "settings/presets.h"

namespace varevor {

// The preset file's text. Every row up to the last one in use of each
// table is written with all its columns; the extensions are those switched
// on, in their order; the user's own groups are no part of a preset and are
// left out.
std::string PresetText(const Preset& preset);

}  // namespace varevor
