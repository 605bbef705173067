// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/preset_origin.h"

#include <cstring>
#include <variant>

#include "engine/text_field.h"

namespace varevor {

std::string DescribePresetOrigin(const PresetOrigin& origin) {
    if (origin.name.empty()) return "none";
    return origin.changed ? origin.name + ", changed" : origin.name;
}

bool SameOptionsValues(const OptionsPanelValues& a, const OptionsPanelValues& b) {
    OptionsPanelValues left = a;
    OptionsPanelValues right = b;
    for (const int column : kOptionsColumns) {
        for (int row = 0; row < SETTINGS_ROWS; ++row) {
            const CellField x = OptionsCellField(left, column, row);
            const CellField y = OptionsCellField(right, column, row);
            if (const auto* flag = std::get_if<int32_t*>(&x)) {
                const int32_t other = *std::get<int32_t*>(y);
                // Points compare as numbers; switches only as on or off.
                const bool same = KindOfColumn(column) == CellKind::Points
                                      ? **flag == other
                                      : (**flag != 0) == (other != 0);
                if (!same) return false;
            } else if (const auto* text = std::get_if<char*>(&x)) {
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

}  // namespace varevor
