// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored settings of a golden run, described as plain data, and the
// save that turns them into "varevor.dat" and "varevor.toml". The save is
// the one part of the golden suite that knows how the program holds its
// settings in memory; everything else only sees files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/release_rules.h"

namespace varevor_golden {

// One row of the region, option or text table.
struct TableRow {
    std::string code;
    int points = 0;
    bool include = true;
    bool exclude = false;
};

// Tables of our own, in place of the defaults or of a preset's.
struct OwnTables {
    std::vector<std::pair<std::string, bool>> extensions;  // (extension, enabled), from row 1
    std::vector<TableRow> regions;  // rows 1..10; rows not given stay empty and unused
    TableRow regionDefault;
    std::vector<TableRow> options;
    TableRow optionDefault;
    std::vector<TableRow> texts;  // rows 1..10 of the text table (it has no DEFAULT row)
    bool sumPoints = false;
    bool regionWildcards = false;
    bool optionWildcards = false;
    bool textWildcards = false;
    bool textCaseSensitive = true;
};

// An art directory, relative to the run's folder. The collection puts art
// into it for a share of the names unless it is meant to be missing.
struct ArtSlot {
    int slot = 0;  // 0..7
    std::string directory;
    int points = 0;
    bool enabled = true;
    int sharePercent = 0;  // names with art in this directory
    bool exists = true;
};

struct StoredSettings {
    // The tables and release rules start from this preset; empty: the
    // built-in defaults.
    std::string preset;
    std::optional<OwnTables> tables;
    std::optional<varevor::ReleaseRules> releases;  // in place of the preset's or the defaults'
    std::vector<ArtSlot> art;
    bool artInTotal = false;
    bool artClearsExclusion = false;
    bool cutoffOn = false;
    int cutoff = 0;
    bool expandedPanel = false;
    std::string source;  // relative to the run's folder
    std::string destination;
    std::string originName;  // the [preset] table of the sidecar
    bool originChanged = false;
};

// Saves the settings into dataDirectory as the desktop program does at its
// exit. Returns an error text, or empty.
std::string SaveStoredSettings(const StoredSettings& settings,
                               const std::filesystem::path& dataDirectory);

}  // namespace varevor_golden
