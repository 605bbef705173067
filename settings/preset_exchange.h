// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Presets in and out of the user's settings: a preset stored as the
// settings of a data directory (its tables in varevor.dat, its release
// rules, archive choice, clone list and origin in varevor.toml), and the
// stored settings taken as a preset, to be written out as a preset file.

#include <filesystem>
#include <string>

#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace varevor {

// Stores the preset's tables, switches and release rules, how it takes
// archives and its clone list as the settings of the data directory; the
// directories and every other setting stay as they are, and so do the
// user's own groups and the keys of varevor.toml the program does not know.
// Both files are written through a temporary file and a rename. A
// varevor.dat that is there but cannot be read is never written over:
// false with the reason in `error`; a save that fails says so through the
// context's message and returns false.
bool ImportPreset(const SettingsContext& context, const Preset& preset, std::string& error);

// The stored settings as a preset: the tables, switches and release rules
// of `settings`, the archive choice and clone list of the sidecar.
Preset PresetOfSettings(const SelectionSettings& settings, const SidecarSettings& sidecar);

// Writes `text` to `path` through a temporary file and a rename. An entry
// already at `path` is replaced only with `replace`, and only when it is a
// regular file. False with the reason in `error`.
bool WritePresetFile(const std::filesystem::path& path, const std::string& text, bool replace,
                     std::string& error);

}  // namespace varevor
