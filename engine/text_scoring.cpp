// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_scoring.h"

#include <cstring>
#include <string_view>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"

namespace varevor {
namespace {

// The text as compared: upper-cased into buffer when case does not count.
std::string_view Comparable(std::string_view text, char* buffer, bool upperCase) {
    return upperCase ? FoldInto(text, buffer) : text;
}

// The title is everything before the first "(" or "[", less the byte just
// in front of it (normally the blank that separates title and tags).
std::string_view TitleOf(std::string_view name) {
    const std::size_t bracket = name.find_first_of("([");
    if (bracket == std::string_view::npos) return name;
    return bracket == 0 ? std::string_view() : name.substr(0, bracket - 1);
}

}  // namespace

int GetTextRank(const SelectionSettings& settings, const char* fileName, int* exclude) {
    const TextSettings& text = settings.textOptionStruct;
    const bool upperCase = text.caseSensitive == 0;
    const bool wildcards = settings.wildCardFlag3 != 0;

    const std::string_view name(fileName, strnlen(fileName, MAX_FILE_NAME_LEN));
    char titleBuffer[FILE_NAME_FIELD_LEN];
    const std::string_view title = Comparable(TitleOf(name), titleBuffer, upperCase);

    int result = NO_MATCH_POINTS;
    char tagBuffer[NAME_FIELD_LEN];
    for (int row = 0; row < CODE_ROWS; ++row) {
        const std::string_view tag = Comparable(FieldText(text.textTag[row]), tagBuffer, upperCase);
        const bool matches = wildcards ? WildcardMatch(tag, title)
                                       : title.find(tag) != std::string_view::npos;
        if (matches && text.textExclude[row] != 0) {
            *exclude = 1;
            return text.textPoints[DEFAULT_ROW];
        }
        *exclude = 0;
        // The last matching included row gives the points.
        if (matches && text.textInclude[row] != 0) {
            result = text.textPoints[row];
        }
    }

    if (result != NO_MATCH_POINTS) {
        *exclude = 0;
        return result;
    }
    *exclude = text.textExclude[DEFAULT_ROW] != 0 ? 1 : 0;
    return text.textPoints[DEFAULT_ROW];
}

}  // namespace varevor
