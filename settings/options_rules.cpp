// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_rules.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/case_fold.h"
#include "engine/text_field.h"

namespace varevor {
namespace {

bool Active(const int32_t* include, const int32_t* exclude, int row) {
    return include[row] != 0 || exclude[row] != 0;
}

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    FoldInto(text, upper.data());
    return upper;
}

constexpr const char* kAcceptDuplicateExtension =
    "One or more of the same file extensions have been enabled of the same type.  Please do not "
    "include duplicates.\n\n";
constexpr const char* kAcceptDuplicateRegion =
    "One or more of the same region code has been included/excluded.  Include/exclude only one of "
    "the duplicates.\n\n";
constexpr const char* kAcceptDuplicateOption =
    "One or more of the same option code has been included/excluded.  Include/exclude only one of "
    "the duplicates.\n\n";
constexpr const char* kDuplicateText =
    "One or more of the same text tag has been included/excluded.  Include/exclude only one of the "
    "duplicates.\n\n";
constexpr const char* kEmptyText =
    "You cannot include/exclude a text type (Expanded window) with no text.  Uncheck "
    "include/exclude in the appropriate text box.\n\n";
constexpr const char* kTextCase =
    "Due to the case sensitive option being disabled, you cannot have two or more filename text "
    "strings (Expanded window) with the same letters,\nregardless of case, be included/excluded at "
    "the same time.  Either enable case sensitivity or do not include/exclude more than one similar "
    "string.\n\n";
constexpr const char* kAcceptIncludeAndExclude =
    "You cannot both include and exclude an item.  Choose one or the other\n\n";

constexpr const char* kPreviewDuplicateExtension =
    "One or more of the same file extensions have been enabled of the same type.  Please do not "
    "include duplicates.\n";
constexpr const char* kPreviewDuplicateRegion =
    "One or more of the same region code has been included.  Include only one of the duplicates.\n";
constexpr const char* kPreviewDuplicateOption =
    "One or more of the same option code has been included.  Include only one of the duplicates.\n";
constexpr const char* kPreviewIncludeAndExclude =
    "You cannot both include and exclude an item.  Choose one or the other\n";

struct Message {
    int bit;
    const char* text;
};

std::string Collect(int bits, const Message (&messages)[7]) {
    std::string text;
    for (const Message& message : messages) {
        if ((bits & message.bit) != 0) text += message.text;
    }
    return text;
}

}  // namespace

const int kOptionsColumns[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17};

OptionsPanelValues CurrentOptionsValues(const SelectionSettings& settings) {
    OptionsPanelValues values;
    values.options = settings.optionStruct;
    values.text = settings.textOptionStruct;
    values.wildCardFlag = settings.wildCardFlag;
    values.wildCardFlag2 = settings.wildCardFlag2;
    values.wildCardFlag3 = settings.wildCardFlag3;
    return values;
}

OptionsPanelValues DefaultOptionsValues() {
    // What a first start installs. The wildcard switches start off.
    OptionsPanelValues values;
    values.options = DefaultOptionSettings();
    values.text = DefaultTextSettings();
    return values;
}

void StoreOptionsValues(const OptionsPanelValues& values, SelectionSettings& settings) {
    settings.optionStruct = values.options;
    settings.textOptionStruct = values.text;
    settings.wildCardFlag = values.wildCardFlag;
    settings.wildCardFlag2 = values.wildCardFlag2;
    settings.wildCardFlag3 = values.wildCardFlag3;
}

CellKind KindOfColumn(int columnCode) {
    switch (columnCode) {
        case COL_EXTENSION:
        case COL_REGION_CODE:
        case COL_OPTION_CODE:
        case COL_ART_DIRECTORY:
        case COL_TEXT_TAG:
            return CellKind::Text;
        case COL_REGION_POINTS:
        case COL_OPTION_POINTS:
        case COL_ART_POINTS:
        case COL_TEXT_POINTS:
            return CellKind::Points;
        default:
            return CellKind::Check;
    }
}

int GetControlConst(int tableSet, int columnCode, int row) {
    if (tableSet != 1) return -1;
    if (columnCode < 1 || columnCode > 17) return -1;
    const bool artColumn = columnCode >= COL_ART_ENABLED && columnCode <= COL_ART_POINTS;
    const int lastRow = artColumn ? ART_DIRS - 1 : SETTINGS_ROWS - 1;
    if (row < 0 || row > lastRow) return -1;
    return columnCode * 100 + row;
}

CellField OptionsCellField(OptionsPanelValues& v, int columnCode, int row) {
    if (row < 0 || row >= SETTINGS_ROWS) return {};
    OptionSettings& o = v.options;
    TextSettings& t = v.text;
    switch (columnCode) {
        case COL_EXT_ENABLED: return &o.extEnabled[row];
        case COL_EXTENSION: return o.extension[row];
        case COL_REGION_EXCLUDE: return &o.regionExclude[row];
        case COL_REGION_CODE: return o.regionCode[row];
        case COL_REGION_POINTS: return &o.regionPoints[row];
        case COL_REGION_INCLUDE: return &o.regionInclude[row];
        case COL_OPTION_EXCLUDE: return &o.optionExclude[row];
        case COL_OPTION_CODE: return o.optionCode[row];
        case COL_OPTION_POINTS: return &o.optionPoints[row];
        case COL_OPTION_INCLUDE: return &o.optionInclude[row];
        case COL_TEXT_EXCLUDE: return &t.textExclude[row];
        case COL_TEXT_TAG: return t.textTag[row];
        case COL_TEXT_POINTS: return &t.textPoints[row];
        case COL_TEXT_INCLUDE: return &t.textInclude[row];
        default: return {};
    }
}

int ValidateOptions(const OptionsPanelValues& values) {
    const OptionSettings& o = values.options;
    const TextSettings& t = values.text;
    const bool caseSensitive = t.caseSensitive != 0;
    int bits = 0;
    for (int i = 0; i < SETTINGS_ROWS; ++i) {
        for (int j = 0; j < SETTINGS_ROWS; ++j) {
            if (j == i) continue;
            if (o.extEnabled[i] != 0 && o.extEnabled[j] != 0 &&
                FieldText(o.extension[i]) == FieldText(o.extension[j])) {
                bits |= RULE_DUPLICATE_EXTENSION;
            }
            if (Active(o.regionInclude, o.regionExclude, i) &&
                Active(o.regionInclude, o.regionExclude, j) &&
                FieldText(o.regionCode[i]) == FieldText(o.regionCode[j])) {
                bits |= RULE_DUPLICATE_REGION;
            }
            if (Active(o.optionInclude, o.optionExclude, i) &&
                Active(o.optionInclude, o.optionExclude, j) &&
                FieldText(o.optionCode[i]) == FieldText(o.optionCode[j])) {
                bits |= RULE_DUPLICATE_OPTION;
            }
            const bool textPair =
                Active(t.textInclude, t.textExclude, i) && Active(t.textInclude, t.textExclude, j);
            const std::string_view tagI = FieldText(t.textTag[i]);
            const std::string_view tagJ = FieldText(t.textTag[j]);
            if (textPair && tagI == tagJ) bits |= RULE_DUPLICATE_TEXT;
            if (Active(t.textInclude, t.textExclude, j) && tagJ.empty()) bits |= RULE_EMPTY_TEXT;
            if (!caseSensitive && textPair && tagI != tagJ && UpperCased(tagI) == UpperCased(tagJ)) {
                bits |= RULE_TEXT_CASE;
            }
        }
        if (i < DEFAULT_ROW) {
            if ((o.regionInclude[i] != 0 && o.regionExclude[i] != 0) ||
                (o.optionInclude[i] != 0 && o.optionExclude[i] != 0) ||
                (t.textInclude[i] != 0 && t.textExclude[i] != 0)) {
                bits |= RULE_INCLUDE_AND_EXCLUDE;
            }
        }
    }
    return bits;
}

std::string AcceptOptionsErrorText(int bits) {
    static constexpr Message kMessages[7] = {
        {RULE_DUPLICATE_EXTENSION, kAcceptDuplicateExtension},
        {RULE_DUPLICATE_REGION, kAcceptDuplicateRegion},
        {RULE_DUPLICATE_OPTION, kAcceptDuplicateOption},
        {RULE_DUPLICATE_TEXT, kDuplicateText},
        {RULE_EMPTY_TEXT, kEmptyText},
        {RULE_TEXT_CASE, kTextCase},
        {RULE_INCLUDE_AND_EXCLUDE, kAcceptIncludeAndExclude},
    };
    return Collect(bits, kMessages);
}

std::string RankOrderErrorText(int bits) {
    static constexpr Message kMessages[7] = {
        {RULE_DUPLICATE_EXTENSION, kPreviewDuplicateExtension},
        {RULE_DUPLICATE_REGION, kPreviewDuplicateRegion},
        {RULE_DUPLICATE_OPTION, kPreviewDuplicateOption},
        {RULE_DUPLICATE_TEXT, kDuplicateText},
        {RULE_EMPTY_TEXT, kEmptyText},
        {RULE_TEXT_CASE, kTextCase},
        {RULE_INCLUDE_AND_EXCLUDE, kPreviewIncludeAndExclude},
    };
    return Collect(bits, kMessages);
}

std::vector<std::string> BuildRankOrderLines(const OptionsPanelValues& values) {
    struct Entry {
        int64_t points;
        std::string label;
    };
    const OptionSettings& o = values.options;
    std::vector<Entry> entries;
    for (int i = 0; i < SETTINGS_ROWS; ++i) {
        for (int j = 0; j < SETTINGS_ROWS; ++j) {
            if (o.regionInclude[i] == 0 || o.optionInclude[j] == 0 || o.regionExclude[i] != 0 ||
                o.optionExclude[j] != 0) {
                continue;
            }
            const std::string region(FieldText(o.regionCode[i]));
            const std::string option(FieldText(o.optionCode[j]));
            std::string label;
            if (region.empty() && option.empty()) {
                label = "<<no text>>";
            } else if (region.empty()) {
                label = "[" + option + "]";
            } else if (option.empty()) {
                label = "(" + region + ")";
            } else {
                label = "(" + region + ") [" + option + "]";
            }
            entries.push_back({int64_t{o.regionPoints[i]} + o.optionPoints[j], std::move(label)});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.points > b.points; });
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const Entry& entry : entries) lines.push_back(std::to_string(entry.points) + ": " + entry.label);
    return lines;
}

int ValidateArtOptions(const ArtSettings& values) {
    for (int i = 0; i < ART_DIRS; ++i) {
        for (int j = 0; j < ART_DIRS; ++j) {
            if (i != j && values.artDirEnabled[i] != 0 && values.artDirEnabled[j] != 0 &&
                FieldText(values.artDirectory[i]) == FieldText(values.artDirectory[j])) {
                return RULE_DUPLICATE_ART_DIR;
            }
        }
    }
    return 0;
}

std::string ArtErrorText(int bits) {
    if ((bits & RULE_DUPLICATE_ART_DIR) == 0) return {};
    return "Two or more of the same art directory have been enabled.  Please do not include "
           "duplicates.\n";
}

}  // namespace varevor
