// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings the program keeps between runs: what decides the selection,
// the main panel's two directories, and how the options panel opens. The
// settings file holds them as one fixed layout; the program holds them as
// one value, and a panel edits a copy of it.

#include <cstdint>

#include "engine/settings_model.h"

namespace varevor {

struct StoredSettings {
    SelectionSettings selection;
    char source[DIR_FIELD_LEN]{};
    char destination[DIR_FIELD_LEN]{};
    int32_t miscState = 0;  // nonzero: the options panel opens expanded
};

// What a first start installs before any settings file is read: every
// field zero, then the defaults of the selection settings.
StoredSettings DefaultStoredSettings();

}  // namespace varevor
