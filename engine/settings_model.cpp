// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings_model.h"

#include "engine/release_rules.h"
#include "engine/text_field.h"

namespace varevor {

namespace {

// The code is held in the table itself, not pointed at, so the tables are
// read-only data with nothing to relocate.
struct CodeRowDefault {
    char code[8];
    int32_t include;
    int32_t points;
};

constexpr CodeRowDefault kRegionDefaults[SETTINGS_ROWS] = {
    {"U", 1, 10}, {"4", 1, 9}, {"PD", 1, 5}, {"1", 1, 4}, {"J", 1, 4},       {"", 1, 0},
    {"", 0, 0},   {"", 0, 0},  {"", 0, 0},   {"", 0, 0},  {"DEFAULT", 1, 0},
};

constexpr CodeRowDefault kOptionDefaults[SETTINGS_ROWS] = {
    {"!", 1, 10}, {"", 1, 9},    {"a", 1, 8},   {"f", 1, 7},    {"o", 1, 6},       {"p", 1, 5},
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

void InitOptions(SelectionSettings& settings) {
    settings.artOptionStruct = DefaultArtSettings();
    settings.optionStruct = DefaultOptionSettings();
    // The text exclude column is deliberately left as it is.
    PutDefaultTextRows(settings.textOptionStruct);
    settings.releaseRules = ReleaseRules{};
}

SelectionSettings DefaultSelectionSettings() {
    SelectionSettings settings;
    InitOptions(settings);
    return settings;
}

}  // namespace varevor
