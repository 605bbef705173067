// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings_model.h"

#include <cstring>

#include "engine/candidates.h"
#include "engine/release_rules.h"
#include "engine/text_field.h"

namespace varevor {

OptionSettings optionStruct;
ArtSettings artOptionStruct;
TextSettings textOptionStruct;

char g_source[DIR_FIELD_LEN];
char g_destination[DIR_FIELD_LEN];
int32_t g_pointCutoff;
int32_t g_ignorePCFlag;
int32_t g_MiscState;
int32_t g_wildCardFlag;
int32_t g_wildCardFlag2;
int32_t g_wildCardFlag3;

namespace {

// The code is held in the table itself, not pointed at, so the tables are
// read-only data with nothing to relocate.
struct CodeRowDefault {
    char code[8];
    int32_t include;
    int32_t points;
};

constexpr CodeRowDefault kRegionDefaults[SETTINGS_ROWS] = {
    {"U", 1, 10}, {"4", 1, 9}, {"PD", 1, 5}, {"1", 1, 4}, {"J", 1, 4}, {"", 1, 0},
    {"", 0, 0},   {"", 0, 0},  {"", 0, 0},   {"", 0, 0},  {"DEFAULT", 1, 0},
};

constexpr CodeRowDefault kOptionDefaults[SETTINGS_ROWS] = {
    {"!", 1, 10}, {"", 1, 9}, {"a", 1, 8},   {"f", 1, 7},   {"o", 1, 6},       {"p", 1, 5},
    {"t", 1, 4},  {"h", 1, -10}, {"x", 1, -20}, {"b", 1, -100}, {"DEFAULT", 1, 0},
};

constexpr int32_t kArtPointDefaults[ART_DIRS] = {20, 10, 5, 5, 5, 1, 1, 1};

// Writes the default text rows. The exclude column and the bytes after the
// end of each tag are left as they are.
void PutDefaultTextRows(TextSettings& text) {
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        SetFieldText(text.textTag[row], row == 0 ? "Demo" : "");
        text.textInclude[row] = 0;
        text.textPoints[row] = 0;
    }
    text.caseSensitive = 1;
}

}  // namespace

OptionSettings DefaultOptionSettings() {
    OptionSettings options{};
    options.extEnabled[0] = 1;
    SetFieldText(options.extension[0], "zip");
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        SetFieldText(options.regionCode[row], kRegionDefaults[row].code);
        options.regionInclude[row] = kRegionDefaults[row].include;
        options.regionPoints[row] = kRegionDefaults[row].points;
        SetFieldText(options.optionCode[row], kOptionDefaults[row].code);
        options.optionInclude[row] = kOptionDefaults[row].include;
        options.optionPoints[row] = kOptionDefaults[row].points;
    }
    options.sumPoints = 0;
    return options;
}

ArtSettings DefaultArtSettings() {
    ArtSettings art{};
    for (int i = 0; i < ART_DIRS; ++i) art.artDirPoints[i] = kArtPointDefaults[i];
    art.artClearsExclusion = 0;
    art.artInTotal = 0;
    return art;
}

TextSettings DefaultTextSettings() {
    TextSettings text{};
    PutDefaultTextRows(text);
    return text;
}

void InitOptions() {
    std::memset(romStructArray, 0, sizeof romStructArray);
    artOptionStruct = DefaultArtSettings();
    optionStruct = DefaultOptionSettings();
    g_source[0] = '\0';
    g_destination[0] = '\0';
    // The text exclude column is deliberately left as it is.
    PutDefaultTextRows(textOptionStruct);
    g_releaseRules = ReleaseRules{};
}

void ClearAllSettings() {
    std::memset(&optionStruct, 0, sizeof optionStruct);
    std::memset(&artOptionStruct, 0, sizeof artOptionStruct);
    std::memset(&textOptionStruct, 0, sizeof textOptionStruct);
    std::memset(g_source, 0, sizeof g_source);
    std::memset(g_destination, 0, sizeof g_destination);
    g_pointCutoff = 0;
    g_ignorePCFlag = 0;
    g_MiscState = 0;
    g_wildCardFlag = 0;
    g_wildCardFlag2 = 0;
    g_wildCardFlag3 = 0;
    g_releaseRules = ReleaseRules{};
}

}  // namespace varevor
