// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panels/options_rules.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_field.h"

namespace varevor {
namespace {

// Maps settings cells to fields and ids, compares two sets of panel values, and turns rule bits
// and point tables into text. The comparison walks the column list and reaches each field through
// the cell lookup, so the list, the lookup and the column kinds have to agree. Rule bits become
// messages by testing one bit after another, so several broken rules give several sentences in a
// fixed order. Nothing here keeps state between calls; results depend on the arguments alone.
constexpr const char* kPreviewDuplicateExtension =
    "One or more of the same file extensions have been enabled of the same type.  Please do not "
    "include duplicates.\n";
constexpr const char* kPreviewDuplicateRegion =
    "One or more of the same region code has been included.  Include only one of the duplicates.\n";
constexpr const char* kPreviewDuplicateOption =
    "One or more of the same option code has been included.  Include only one of the duplicates.\n";
constexpr const char* kPreviewIncludeAndExclude =
    "You cannot both include and exclude an item.  Choose one or the other\n";

}  // namespace

// Codes 11 to 13 are left out because the art columns have no field in OptionsPanelValues that
// OptionsCellField would return. A column listed here without a case there would yield monostate
// on both sides, and SameOptionsValues would pass over it without noticing a difference.
const int kOptionsColumns[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17};

// Check is also the answer for a code outside the enum. Points and switches are both int32_t
// fields, so this kind is what tells SameOptionsValues how to compare them.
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

// The id is the column code times 100 plus the row: column 5, row 3 gives 503. Ids stay distinct
// only while row numbers are below 100; a longer table would run into the next column's ids.
int GetControlConst(int tableSet, int columnCode, int row) {
    if (tableSet != 1) return -1;
    if (columnCode < 1 || columnCode > 17) return -1;
    // The art columns have their own row count, so the last valid row depends on the column.
    const bool artColumn = columnCode >= COL_ART_ENABLED && columnCode <= COL_ART_POINTS;
    const int lastRow = artColumn ? ART_DIRS - 1 : SETTINGS_ROWS - 1;
    if (row < 0 || row > lastRow) return -1;
    return columnCode * 100 + row;
}

// The pointer leads into `v` itself: writing through it changes the snapshot, and it is valid only
// as long as `v` is. Art columns give monostate like unknown codes.
CellField OptionsCellField(OptionsPanelValues& v, int columnCode, int row) {
    // Checked before the switch, since every case indexes its array with the row unchecked.
    if (row < 0 || row >= SETTINGS_ROWS) return {};
    OptionSettings& o = v.options;
    TextSettings& t = v.text;
    switch (columnCode) {
        case COL_EXT_ENABLED:
            return &o.extEnabled[row];
        case COL_EXTENSION:
            return o.extension[row];
        case COL_REGION_EXCLUDE:
            return &o.regionExclude[row];
        case COL_REGION_CODE:
            return o.regionCode[row];
        case COL_REGION_POINTS:
            return &o.regionPoints[row];
        case COL_REGION_INCLUDE:
            return &o.regionInclude[row];
        case COL_OPTION_EXCLUDE:
            return &o.optionExclude[row];
        case COL_OPTION_CODE:
            return o.optionCode[row];
        case COL_OPTION_POINTS:
            return &o.optionPoints[row];
        case COL_OPTION_INCLUDE:
            return &o.optionInclude[row];
        case COL_TEXT_EXCLUDE:
            return &t.textExclude[row];
        case COL_TEXT_TAG:
            return t.textTag[row];
        case COL_TEXT_POINTS:
            return &t.textPoints[row];
        case COL_TEXT_INCLUDE:
            return &t.textInclude[row];
        default:
            return {};
    }
}

// Works on copies because OptionsCellField takes a non-const reference; the arguments stay
// untouched.
bool SameOptionsValues(const OptionsPanelValues& a, const OptionsPanelValues& b) {
    OptionsPanelValues left = a;
    OptionsPanelValues right = b;
    for (const int column : kOptionsColumns) {
        for (int row = 0; row < SETTINGS_ROWS; ++row) {
            const CellField x = OptionsCellField(left, column, row);
            const CellField y = OptionsCellField(right, column, row);
            if (const auto* flag = std::get_if<int32_t*>(&x)) {
                // The same column and row give the same alternative for both sides, so this get
                // cannot throw.
                const int32_t other = *std::get<int32_t*>(y);
                // Points compare as numbers; switches only as on or off.
                const bool same = KindOfColumn(column) == CellKind::Points
                                      ? **flag == other
                                      : (**flag != 0) == (other != 0);
                if (!same) return false;
            } else if (const auto* text = std::get_if<char*>(&x)) {
                // Bytes after a text's terminator don't count, and the length bound stops the
                // comparison in a field filled to its end.
                if (std::strncmp(*text, std::get<char*>(y), NAME_FIELD_LEN) != 0) return false;
            }
        }
    }
    // sumPoints adds only when it is exactly 1.
    return (left.options.sumPoints == 1) == (right.options.sumPoints == 1) &&
           (left.text.caseSensitive != 0) == (right.text.caseSensitive != 0) &&
           (left.wildCardFlag != 0) == (right.wildCardFlag != 0) &&
           (left.wildCardFlag2 != 0) == (right.wildCardFlag2 != 0) &&
           (left.wildCardFlag3 != 0) == (right.wildCardFlag3 != 0);
}

std::string RankOrderErrorText(int bits) {
    // The rules of the texts read as on accepting; the others in the rank
    // order's own words, in the same order.
    constexpr int kTextRules = RULE_DUPLICATE_TEXT | RULE_EMPTY_TEXT | RULE_TEXT_CASE;
    std::string text;
    if ((bits & RULE_DUPLICATE_EXTENSION) != 0) text += kPreviewDuplicateExtension;
    if ((bits & RULE_DUPLICATE_REGION) != 0) text += kPreviewDuplicateRegion;
    if ((bits & RULE_DUPLICATE_OPTION) != 0) text += kPreviewDuplicateOption;
    // Masked to the text rules, so that a duplicate reported above isn't passed on to be worded a
    // second time.
    text += AcceptOptionsErrorText(bits & kTextRules);
    if ((bits & RULE_INCLUDE_AND_EXCLUDE) != 0) text += kPreviewIncludeAndExclude;
    return text;
}

namespace {

// A row's code as the user reads it in a file name ("(U)", "[!]"); the
// DEFAULT row in words; nothing for the row of names without a code.
std::string RankOrderPart(std::string_view code, int row, const char* open, const char* close,
                          const char* otherwise) {
    // Tested before the code, so the DEFAULT row reads in words whatever its code field holds.
    if (row == DEFAULT_ROW) return otherwise;
    if (code.empty()) return {};
    return open + std::string(code) + close;
}

// "(U) [!]", "(U)", "any other region with [b]", "no region or dump code".
std::string RankOrderLabel(const std::string& region, const std::string& option, bool inWords) {
    if (region.empty() && option.empty()) return "no region or dump code";
    // At most one part is filled here, so joining them gives that part alone, without a separator.
    if (region.empty() || option.empty()) return region + option;
    return region + (inWords ? " with " : " ") + option;
}

}  // namespace

// Each region row is paired with each option row and their points are added: "U" with 100 and "!"
// with 50 give "150: (U) [!]".
std::vector<std::string> BuildRankOrderLines(const OptionsPanelValues& values) {
    struct Entry {
        int64_t points;
        std::string label;
    };
    const OptionSettings& o = values.options;
    std::vector<Entry> entries;
    for (int i = 0; i < SETTINGS_ROWS; ++i) {
        for (int j = 0; j < SETTINGS_ROWS; ++j) {
            // Both rows must be included and neither excluded; an exclusion wins over an inclusion
            // on the same row.
            if (o.regionInclude[i] == 0 || o.optionInclude[j] == 0 || o.regionExclude[i] != 0 ||
                o.optionExclude[j] != 0) {
                continue;
            }
            const std::string region =
                RankOrderPart(FieldText(o.regionCode[i]), i, "(", ")", "any other region");
            const std::string option =
                RankOrderPart(FieldText(o.optionCode[j]), j, "[", "]", "any other dump code");
            std::string label =
                RankOrderLabel(region, option, i == DEFAULT_ROW || j == DEFAULT_ROW);
            // Widened before adding, since two large 32-bit values can exceed the 32-bit range.
            entries.push_back({int64_t{o.regionPoints[i]} + o.optionPoints[j], std::move(label)});
        }
    }
    // Stability matters: pairings with equal points keep the region-then-option order in which the
    // loops added them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.points > b.points; });
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const Entry& entry : entries)
        lines.push_back(std::to_string(entry.points) + ": " + entry.label);
    return lines;
}

// Only enabled rows count. Two enabled rows with empty names are equal too and so break the rule.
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

// Gives an empty text when the bit is clear, so a result of 0 from ValidateArtOptions produces no
// message.
std::string ArtErrorText(int bits) {
    if ((bits & RULE_DUPLICATE_ART_DIR) == 0) return {};
    return "Two or more of the same art directory have been enabled.  Please do not include "
           "duplicates.\n";
}

}  // namespace varevor
