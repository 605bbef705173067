// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/presets.h"

#include <toml++/toml.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "base/directory_listing.h"
#include "engine/text_field.h"
#include "settings/archive_options_toml.h"
#include "settings/data_directory.h"
#include "settings/groups_toml.h"
#include "settings/regular_file.h"
#include "settings/release_rules_toml.h"

namespace varevor {
namespace {

constexpr const char* kPresetExtension = ".toml";
// The range the options panel's point fields accept.
constexpr int64_t kMinPoints = -999999;
constexpr int64_t kMaxPoints = 999999;

struct RowColumns {
    int32_t* include;
    int32_t* exclude;
    char (*code)[NAME_FIELD_LEN];
    int32_t* points;
};

template <typename T>
bool Read(const toml::table& table, const char* key, T& value, std::string& error) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return true;
    const auto read = node->value_exact<T>();
    if (!read) {
        error = std::string(key) + " has the wrong type";
        return false;
    }
    value = *read;
    return true;
}

bool ReadSwitch(const toml::table& table, const char* key, int32_t& flag, std::string& error) {
    bool value = flag != 0;
    if (!Read(table, key, value, error)) return false;
    flag = value ? 1 : 0;
    return true;
}

bool ReadText(const toml::table& table, const char* key, char (&field)[NAME_FIELD_LEN],
              std::string& error) {
    std::string text(FieldText(field));
    if (!Read(table, key, text, error)) return false;
    if (!SetFieldText(field, text)) {
        error = std::string(key) + " \"" + text + "\" is longer than 199 bytes";
        return false;
    }
    return true;
}

// A row: { code = "U", points = 10, include = true, exclude = false };
// include defaults to true, exclude to false, points to 0.
bool ReadRow(const toml::table& row, const RowColumns& columns, int index, std::string& error) {
    columns.include[index] = 1;
    columns.exclude[index] = 0;
    columns.points[index] = 0;
    int64_t points = 0;
    if (!ReadText(row, "code", columns.code[index], error) ||
        !ReadSwitch(row, "include", columns.include[index], error) ||
        !ReadSwitch(row, "exclude", columns.exclude[index], error) ||
        !Read(row, "points", points, error)) {
        return false;
    }
    if (points < kMinPoints || points > kMaxPoints) {
        error = "points " + std::to_string(points) + " out of range";
        return false;
    }
    columns.points[index] = static_cast<int32_t>(points);
    return true;
}

bool ReadRows(const toml::table& root, const char* key, int maxRows, const RowColumns& columns,
              std::string& error) {
    const toml::node* node = root.get(key);
    if (node == nullptr) return true;
    const toml::array* rows = node->as_array();
    if (rows == nullptr || static_cast<int>(rows->size()) > maxRows) {
        error =
            std::string(key) + " must be a list of at most " + std::to_string(maxRows) + " rows";
        return false;
    }
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const toml::table* row = rows->get(static_cast<std::size_t>(i))->as_table();
        if (row == nullptr || !ReadRow(*row, columns, i, error)) {
            error = std::string(key) + " row " + std::to_string(i + 1) + ": " +
                    (error.empty() ? "not a table" : error);
            return false;
        }
    }
    return true;
}

bool ReadDefaultRow(const toml::table& root, const char* key, const RowColumns& columns,
                    std::string& error) {
    const toml::node* node = root.get(key);
    if (node == nullptr) return true;
    const toml::table* row = node->as_table();
    int64_t points = columns.points[DEFAULT_ROW];
    if (row == nullptr || !ReadSwitch(*row, "include", columns.include[DEFAULT_ROW], error) ||
        !ReadSwitch(*row, "exclude", columns.exclude[DEFAULT_ROW], error) ||
        !Read(*row, "points", points, error) || points < kMinPoints || points > kMaxPoints) {
        error = std::string(key) + ": " + (error.empty() ? "not a usable row" : error);
        return false;
    }
    columns.points[DEFAULT_ROW] = static_cast<int32_t>(points);
    return true;
}

bool ReadExtensions(const toml::table& root, OptionSettings& options, std::string& error) {
    const toml::node* node = root.get("extensions");
    if (node == nullptr) return true;
    const toml::array* list = node->as_array();
    if (list == nullptr || static_cast<int>(list->size()) > SETTINGS_ROWS) {
        error = "extensions must be a list of at most 11 texts";
        return false;
    }
    for (int i = 0; i < static_cast<int>(list->size()); ++i) {
        const auto text = list->get(static_cast<std::size_t>(i))->value_exact<std::string>();
        if (!text || !SetFieldText(options.extension[i], *text)) {
            error = "extensions: entry " + std::to_string(i + 1) + " is not a usable extension";
            return false;
        }
        options.extEnabled[i] = 1;
    }
    return true;
}

bool IsPresetName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace

std::vector<std::filesystem::path> PresetDirectories() {
    std::vector<std::filesystem::path> directories;
    const std::filesystem::path program = ExecutableDirectory();
    if (!program.empty()) directories.push_back(program.parent_path() / "share/varevor/presets");
#ifdef VAREVOR_SOURCE_PRESET_DIR
    directories.emplace_back(VAREVOR_SOURCE_PRESET_DIR);
#endif
#ifdef VAREVOR_INSTALLED_PRESET_DIR
    directories.emplace_back(VAREVOR_INSTALLED_PRESET_DIR);
#endif
    return directories;
}

std::vector<std::string> PresetNames() { return PresetNamesIn(PresetDirectories()); }

std::vector<std::string> PresetNamesIn(const std::vector<std::filesystem::path>& directories) {
    std::set<std::string> names;
    for (const std::filesystem::path& directory : directories) {
        // A listing that fails part-way offers the presets read so far.
        ListDirectory(directory.c_str(), [&](std::string_view entry, EntryKind kind) {
            const std::filesystem::path path = directory / std::string(entry);
            if (path.extension() != kPresetExtension || !IsPresetName(path.stem().string())) return;
            // A directory or pipe named like a preset is no preset to offer;
            // a link counts as what it leads to.
            if (IsRegularFileEntry(path.c_str(), kind)) names.insert(path.stem().string());
        });
    }
    return {names.begin(), names.end()};
}

namespace {

// The preset's text as TOML; an empty text is no preset.
bool ParseToml(std::string_view text, toml::table& root, std::string& error) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "the preset is empty";
        return false;
    }
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& failure) {
        std::ostringstream where;
        where << "line " << failure.source().begin.line << ": " << failure.description();
        error = where.str();
        return false;
    }
    error.clear();
    return true;
}

// The description, the switches and the tables. Rows the preset leaves
// out stay empty and switched off; the default rows are included.
bool ReadOptionsTables(const toml::table& root, OptionsPanelValues& values,
                       std::string& description, std::string& error) {
    OptionSettings& options = values.options;
    TextSettings& textTable = values.text;
    SetFieldText(options.regionCode[DEFAULT_ROW], "DEFAULT");
    SetFieldText(options.optionCode[DEFAULT_ROW], "DEFAULT");
    options.regionInclude[DEFAULT_ROW] = 1;
    options.optionInclude[DEFAULT_ROW] = 1;

    const RowColumns regions{options.regionInclude, options.regionExclude, options.regionCode,
                             options.regionPoints};
    const RowColumns codes{options.optionInclude, options.optionExclude, options.optionCode,
                           options.optionPoints};
    const RowColumns texts{textTable.textInclude, textTable.textExclude, textTable.textTag,
                           textTable.textPoints};
    return Read(root, "description", description, error) &&
           ReadSwitch(root, "sum_points", options.sumPoints, error) &&
           ReadSwitch(root, "region_wildcards", values.wildCardFlag, error) &&
           ReadSwitch(root, "option_wildcards", values.wildCardFlag2, error) &&
           ReadSwitch(root, "text_wildcards", values.wildCardFlag3, error) &&
           ReadSwitch(root, "text_case_sensitive", textTable.caseSensitive, error) &&
           ReadExtensions(root, options, error) &&
           ReadRows(root, "region", CODE_ROWS, regions, error) &&
           ReadDefaultRow(root, "region_default", regions, error) &&
           ReadRows(root, "option", CODE_ROWS, codes, error) &&
           ReadDefaultRow(root, "option_default", codes, error) &&
           ReadRows(root, "text", CODE_ROWS, texts, error);
}

// art_in_total, when the preset has it.
bool ReadArtInTotal(const toml::table& root, std::optional<bool>& artInTotal, std::string& error) {
    if (root.get("art_in_total") == nullptr) return true;
    bool value = false;
    if (!Read(root, "art_in_total", value, error)) return false;
    artInTotal = value;
    return true;
}

// [releases], when the preset has it.
bool ReadPresetReleases(const toml::table& root, ReleaseRules& releases, std::string& error) {
    const toml::node* node = root.get("releases");
    if (node == nullptr) return true;
    const toml::table* table = node->as_table();
    if (table == nullptr) {
        error = "releases must be a table";
        return false;
    }
    std::vector<std::string> problems;
    ReadReleaseRules(*table, releases, problems);
    if (!problems.empty()) {
        error = "releases: " + problems.front();
        return false;
    }
    return true;
}

// [scan], when the preset has it.
bool ReadPresetScan(const toml::table& root, ArchiveOptions& archives, std::string& error) {
    const toml::node* node = root.get("scan");
    if (node == nullptr) return true;
    const toml::table* table = node->as_table();
    if (table == nullptr) {
        error = "scan must be a table";
        return false;
    }
    std::vector<std::string> problems;
    ReadArchiveOptions(*table, archives, problems);
    if (!problems.empty()) {
        error = problems.front();
        return false;
    }
    return true;
}

// [groups], when the preset has it.
bool ReadPresetGroups(const toml::table& root, CloneListSetting& groups, std::string& error) {
    const toml::node* node = root.get("groups");
    if (node == nullptr) return true;
    const toml::table* table = node->as_table();
    if (table == nullptr) {
        error = "groups must be a table";
        return false;
    }
    std::vector<std::string> problems;
    ReadGroups(*table, groups, problems);
    if (!problems.empty()) {
        error = problems.front();
        return false;
    }
    return true;
}

// A preset must pass the options panel's rules and name an extension: an
// empty one would select nothing.
bool IsUsablePreset(const OptionsPanelValues& values, std::string& error) {
    const int broken = ValidateOptions(values);
    if (broken != 0) {
        error = AcceptOptionsErrorText(broken);
        return false;
    }
    if (std::none_of(std::begin(values.options.extEnabled), std::end(values.options.extEnabled),
                     [](int32_t enabled) { return enabled != 0; })) {
        error = "the preset names no extensions, so it would select no file";
        return false;
    }
    return true;
}

}  // namespace

bool ParsePreset(std::string_view text, Preset& preset, std::string& error) {
    toml::table root;
    if (!ParseToml(text, root, error)) return false;
    OptionsPanelValues values{};
    ReleaseRules releases;
    ArchiveOptions archives;
    CloneListSetting groups;
    std::string description;
    std::optional<bool> artInTotal;
    if (!ReadOptionsTables(root, values, description, error) ||
        !ReadArtInTotal(root, artInTotal, error) || !ReadPresetReleases(root, releases, error) ||
        !ReadPresetScan(root, archives, error) || !ReadPresetGroups(root, groups, error) ||
        !IsUsablePreset(values, error)) {
        return false;
    }
    preset.description = description;
    preset.values = values;
    preset.releases = releases;
    preset.archives = archives;
    preset.groups = groups;
    preset.artInTotal = artInTotal;
    return true;
}

bool LoadPreset(std::string_view name, Preset& preset, std::string& error) {
    return LoadPresetFrom(PresetDirectories(), name, preset, error);
}

bool LoadPresetFrom(const std::vector<std::filesystem::path>& directories, std::string_view name,
                    Preset& preset, std::string& error) {
    if (!IsPresetName(name)) {
        error = "\"" + std::string(name) + "\" is not a preset name";
        return false;
    }
    for (const std::filesystem::path& directory : directories) {
        const std::filesystem::path path = directory / (std::string(name) + kPresetExtension);
        std::string text;
        std::string reason;
        const RegularFileState state = ReadRegularFile(path, MAX_SETTINGS_TEXT_BYTES, text, reason);
        if (state == RegularFileState::Missing) continue;
        if (state != RegularFileState::Read) {
            error = path.string() + ": " + reason;
            return false;
        }
        if (!ParsePreset(text, preset, error)) {
            error = path.string() + ": " + error;
            return false;
        }
        preset.name = std::string(name);
        return true;
    }
    std::string known;
    for (const std::string& candidate : PresetNamesIn(directories)) {
        known += (known.empty() ? "" : ", ") + candidate;
    }
    error = "no preset \"" + std::string(name) +
            "\" (presets: " + (known.empty() ? "none found" : known) + ")";
    return false;
}

bool IsPresetPath(std::string_view argument) {
    const std::string_view extension = kPresetExtension;
    return argument.find('/') != std::string_view::npos ||
           (argument.size() >= extension.size() &&
            argument.substr(argument.size() - extension.size()) == extension);
}

bool LoadPresetFile(const std::filesystem::path& path, Preset& preset, std::string& error) {
    std::string text;
    std::string reason;
    const RegularFileState state = ReadRegularFile(path, MAX_SETTINGS_TEXT_BYTES, text, reason);
    if (state == RegularFileState::Missing) {
        error = "the preset file " + path.string() + " does not exist";
        return false;
    }
    if (state != RegularFileState::Read) {
        error = "could not read the preset file " + path.string() + ": " + reason;
        return false;
    }
    if (!ParsePreset(text, preset, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    preset.name = path.stem().string();
    return true;
}

bool LoadPresetArgument(std::string_view argument, Preset& preset, std::string& error) {
    if (IsPresetPath(argument)) return LoadPresetFile(std::string(argument), preset, error);
    return LoadPreset(argument, preset, error);
}

void ApplyPreset(const Preset& preset, SelectionSettings& settings) {
    StoreOptionsValues(preset.values, settings);
    settings.releaseRules = preset.releases;
    if (preset.artInTotal) settings.artOptionStruct.artInTotal = *preset.artInTotal ? 1 : 0;
}

}  // namespace varevor
