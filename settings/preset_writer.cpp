// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/preset_writer.h"

#include <toml++/toml.h>

#include <sstream>

#include "engine/text_field.h"
#include "settings/archive_options_toml.h"
#include "settings/groups_toml.h"
#include "settings/release_rules_toml.h"

namespace varevor {
namespace {

// Turns a preset into TOML text. PresetText builds one root table: WriteTables adds the switches,
// the extensions and the region, option and text rows, then the release, archive and clone list
// writers each fill a table of their own. RowColumns lets the three kinds of rows share the same
// code; it only points into the preset's arrays, so it must not outlive them.
struct RowColumns {
    const int32_t* include;
    const int32_t* exclude;
    const char (*code)[NAME_FIELD_LEN];
    const int32_t* points;
};

// Points or a code alone keep a row, even with both switches off, so that a prepared but switched
// off row is not lost.
bool RowInUse(const RowColumns& columns, int row) {
    return columns.include[row] != 0 || columns.exclude[row] != 0 || columns.points[row] != 0 ||
           !FieldText(columns.code[row]).empty();
}

// An included row with code "U" and 5 points gets code "U", points 5, include true and exclude
// false; the default rows are written without the code key.
toml::table Row(const RowColumns& columns, int row, bool withCode) {
    toml::table table;
    if (withCode) table.insert("code", std::string(FieldText(columns.code[row])));
    table.insert("points", static_cast<int64_t>(columns.points[row]));
    table.insert("include", columns.include[row] != 0);
    table.insert("exclude", columns.exclude[row] != 0);
    table.is_inline(true);
    return table;
}

// The rows of a table up to its last one in use; rows left out read back
// empty and switched off, which is what they are.
void WriteRows(toml::table& root, const char* key, const RowColumns& columns) {
    int used = 0;
    for (int row = 0; row < CODE_ROWS; ++row) {
        // The last hit wins: with rows 0 and 3 in use, used becomes 4, and rows 1 and 2 are
        // written too, so row 3 keeps its place.
        if (RowInUse(columns, row)) used = row + 1;
    }
    toml::array rows;
    for (int row = 0; row < used; ++row) rows.push_back(Row(columns, row, true));
    root.insert(key, std::move(rows));
}

void WriteTables(toml::table& root, const OptionsPanelValues& values) {
    const OptionSettings& options = values.options;
    const TextSettings& text = values.text;
    root.insert("sum_points", options.sumPoints != 0);
    root.insert("region_wildcards", values.wildCardFlag != 0);
    root.insert("option_wildcards", values.wildCardFlag2 != 0);
    root.insert("text_wildcards", values.wildCardFlag3 != 0);
    root.insert("text_case_sensitive", text.caseSensitive != 0);
    toml::array extensions;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        // Only the enabled extensions are written, so their row numbers are not kept.
        if (options.extEnabled[row] != 0) {
            extensions.push_back(std::string(FieldText(options.extension[row])));
        }
    }
    root.insert("extensions", std::move(extensions));
    const RowColumns regions{options.regionInclude, options.regionExclude, options.regionCode,
                             options.regionPoints};
    const RowColumns codes{options.optionInclude, options.optionExclude, options.optionCode,
                           options.optionPoints};
    const RowColumns texts{text.textInclude, text.textExclude, text.textTag, text.textPoints};
    WriteRows(root, "region", regions);
    root.insert("region_default", Row(regions, DEFAULT_ROW, false));
    WriteRows(root, "option", codes);
    root.insert("option_default", Row(codes, DEFAULT_ROW, false));
    WriteRows(root, "text", texts);
}

}  // namespace

std::string PresetText(const Preset& preset) {
    toml::table root;
    if (!preset.description.empty()) root.insert("description", preset.description);
    WriteTables(root, preset.values);
    // Unset is not the same as false: without a value the key is left out.
    if (preset.artInTotal) root.insert("art_in_total", *preset.artInTotal);
    toml::table releases;
    WriteReleaseRules(releases, preset.releases);
    root.insert("releases", std::move(releases));
    toml::table scan;
    WriteArchiveOptions(scan, preset.archives);
    root.insert("scan", std::move(scan));
    // Only the mode and value of the clone list are passed on, so the user's own groups do not end
    // up in the preset.
    CloneListSetting list;
    list.mode = preset.groups.mode;
    list.value = preset.groups.value;
    toml::table groups;
    WriteGroups(groups, list);
    root.insert("groups", std::move(groups));
    std::ostringstream out;
    out << root << "\n";
    return out.str();
}

}  // namespace varevor
