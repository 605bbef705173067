// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Presets: named, complete sets of the options panel's settings and of the
// release rules, kept as readable TOML files ("classic.toml",
// "goodtools.toml", "no-intro.toml") that are installed with the program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_options.h"
#include "engine/release_rules.h"
#include "settings/clone_lists.h"
#include "settings/options_tables.h"

namespace varevor {

struct Preset {
    std::string name;
    std::string description;
    OptionsPanelValues values;  // extension, region, option and text tables, switches
    ReleaseRules releases;
    // [scan]: how the archives of a collection are taken; a preset without
    // it takes them whole, with no container order.
    ArchiveOptions archives;
    // [groups] clone_list: which clone list a run uses; none without it.
    CloneListSetting groups;
    // art_in_total: whether art points are added to a file's points instead
    // of ranking first; a preset without it leaves the art settings alone.
    std::optional<bool> artInTotal;
};

// Where presets are looked for, in order: beside the installed program
// ("<program directory>/../share/varevor/presets"), the source tree's
// "resources/presets" (for a program run from its build tree), and the
// directory the build installs them to.
std::vector<std::filesystem::path> PresetDirectories();

// The names of the presets found, sorted, without repeats: regular files
// named "<name>.toml" in the preset directories.
std::vector<std::string> PresetNames();
std::vector<std::string> PresetNamesIn(const std::vector<std::filesystem::path>& directories);

// Reads a preset from its text. Rows a preset leaves out are empty and
// switched off; a preset must pass the options panel's validation and name
// at least one extension (an empty preset would select nothing). Returns
// false with a description in error when it cannot be used.
bool ParsePreset(std::string_view text, Preset& preset, std::string& error);

// Finds the preset called name in the preset directories and reads it. The
// first directory that holds the name decides: only a regular file of at
// most 1 MiB is read, and anything else of that name (a directory, a named
// pipe, a device) is refused with what it is.
bool LoadPreset(std::string_view name, Preset& preset, std::string& error);
bool LoadPresetFrom(const std::vector<std::filesystem::path>& directories, std::string_view name,
                    Preset& preset, std::string& error);

// Whether a --preset argument names a file rather than an installed
// preset: anything holding a "/" or ending in ".toml".
bool IsPresetPath(std::string_view argument);

// Reads the preset file at `path` (a regular file of at most 1 MiB, as
// LoadPresetFrom reads one); its name is the file's name without ".toml".
bool LoadPresetFile(const std::filesystem::path& path, Preset& preset, std::string& error);

// The preset a command-line argument names: a file (IsPresetPath) or an
// installed preset's name.
bool LoadPresetArgument(std::string_view argument, Preset& preset, std::string& error);

// Puts a preset's tables, switches and release rules into settings.
// Where the preset says art_in_total, whether art points count in the
// total goes there too.
// Nothing is written. How archives are taken (preset.archives) is no
// selection setting: the front end gives it to the scan and the sidecar.
void ApplyPreset(const Preset& preset, SelectionSettings& settings);

}  // namespace varevor
