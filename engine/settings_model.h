// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selection settings: three fixed-layout records and the run settings
// beside them. The records are byte images; the settings file stores them
// as they lie in memory, so their layout is pinned down by static_asserts.

#include <cstddef>
#include <cstdint>

#include "engine/release_rules.h"

namespace varevor {

constexpr int SETTINGS_ROWS = 11;    // rows of the extension, region, option and text tables
constexpr int DEFAULT_ROW = 10;      // last row of the region, option and text tables
constexpr int CODE_ROWS = 10;        // rows 0..9 hold codes; row 10 is the DEFAULT row
constexpr int ART_DIRS = 8;          // art source directories
constexpr int NAME_FIELD_LEN = 200;  // every text field of the records: 199 bytes and a NUL
constexpr int DIR_FIELD_LEN = 1000;  // the source and destination directory fields

using TextField = char[NAME_FIELD_LEN];

struct OptionSettings {
    int32_t extEnabled[SETTINGS_ROWS];
    char extension[SETTINGS_ROWS][NAME_FIELD_LEN];
    int32_t regionInclude[SETTINGS_ROWS];
    int32_t regionExclude[SETTINGS_ROWS];
    char regionCode[SETTINGS_ROWS][NAME_FIELD_LEN];
    int32_t regionPoints[SETTINGS_ROWS];
    int32_t optionInclude[SETTINGS_ROWS];
    int32_t optionExclude[SETTINGS_ROWS];
    char optionCode[SETTINGS_ROWS][NAME_FIELD_LEN];
    int32_t optionPoints[SETTINGS_ROWS];
    int32_t sumPoints;  // exactly 1: add matching points; anything else: highest counts
};

struct ArtSettings {
    int32_t artDirEnabled[ART_DIRS];
    char artDirectory[ART_DIRS][NAME_FIELD_LEN];
    int32_t artDirPoints[ART_DIRS];
    int32_t artClearsExclusion;
    int32_t artInTotal;
};

struct TextSettings {
    int32_t textInclude[SETTINGS_ROWS];
    int32_t textExclude[SETTINGS_ROWS];
    char textTag[SETTINGS_ROWS][NAME_FIELD_LEN];
    int32_t textPoints[SETTINGS_ROWS];
    int32_t caseSensitive;
};

static_assert(sizeof(OptionSettings) == 6912, "OptionSettings is a 6912-byte image");
static_assert(sizeof(ArtSettings) == 1672, "ArtSettings is a 1672-byte image");
static_assert(sizeof(TextSettings) == 2336, "TextSettings is a 2336-byte image");

static_assert(offsetof(OptionSettings, extEnabled) == 0);
static_assert(offsetof(OptionSettings, extension) == 44);
static_assert(offsetof(OptionSettings, regionInclude) == 2244);
static_assert(offsetof(OptionSettings, regionExclude) == 2288);
static_assert(offsetof(OptionSettings, regionCode) == 2332);
static_assert(offsetof(OptionSettings, regionPoints) == 4532);
static_assert(offsetof(OptionSettings, optionInclude) == 4576);
static_assert(offsetof(OptionSettings, optionExclude) == 4620);
static_assert(offsetof(OptionSettings, optionCode) == 4664);
static_assert(offsetof(OptionSettings, optionPoints) == 6864);
static_assert(offsetof(OptionSettings, sumPoints) == 6908);

static_assert(offsetof(ArtSettings, artDirEnabled) == 0);
static_assert(offsetof(ArtSettings, artDirectory) == 32);
static_assert(offsetof(ArtSettings, artDirPoints) == 1632);
static_assert(offsetof(ArtSettings, artClearsExclusion) == 1664);
static_assert(offsetof(ArtSettings, artInTotal) == 1668);

static_assert(offsetof(TextSettings, textInclude) == 0);
static_assert(offsetof(TextSettings, textExclude) == 44);
static_assert(offsetof(TextSettings, textTag) == 88);
static_assert(offsetof(TextSettings, textPoints) == 2288);
static_assert(offsetof(TextSettings, caseSensitive) == 2332);

// Everything that decides how names are scored and which file of a set is
// chosen. A run takes a copy when it starts; the panels edit copies and hand
// them back.
struct SelectionSettings {
    OptionSettings optionStruct{};
    ArtSettings artOptionStruct{};
    TextSettings textOptionStruct{};
    int32_t pointCutoff = 0;
    int32_t ignorePCFlag = 0;   // nonzero: the point cutoff is ON
    int32_t wildCardFlag = 0;   // region codes are wildcard patterns
    int32_t wildCardFlag2 = 0;  // option codes are wildcard patterns
    int32_t wildCardFlag3 = 0;  // text tags are wildcard patterns
    ReleaseRules releaseRules;
};

// The three records as a first start installs them (every byte cleared,
// then the defaults).
OptionSettings DefaultOptionSettings();
ArtSettings DefaultArtSettings();
TextSettings DefaultTextSettings();

// Installs the defaults into settings: the three records and the release
// rules. Leaves the cutoff and the wildcard switches untouched, and leaves
// the text exclude column as it is.
void InitOptions(SelectionSettings& settings);

// Settings as a fresh process with no settings file has them: every field
// zero, then InitOptions.
SelectionSettings DefaultSelectionSettings();

}  // namespace varevor
