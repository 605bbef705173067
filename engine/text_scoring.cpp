// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_scoring.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/unicode_name.h"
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

// Whether the name is compared with the table as text. A table without an
// active row (one that includes or excludes) decides nothing by what it
// matches, and an ASCII name meets ASCII tags as text exactly as it does as
// bytes: both keep the byte rules and are spared the composition.
bool ComparedAsText(const SelectionSettings& settings, std::string_view name) {
    if (!settings.releaseRules.namesAsText) return false;
    const TextSettings& text = settings.textOptionStruct;
    bool active = false;
    bool asciiTags = true;
    for (int row = 0; row < CODE_ROWS; ++row) {
        active = active || text.textInclude[row] != 0 || text.textExclude[row] != 0;
        asciiTags = asciiTags && IsAscii(FieldText(text.textTag[row]));
    }
    if (!active) return false;
    return IsAscii(name) ? !asciiTags : IsUtf8Text(name);
}

// The row tags as compared with a title: composed, and case-folded when
// case does not count. Built once per name, as the title is.
struct TextTags {
    std::array<std::string_view, CODE_ROWS> tags;
    std::array<std::string, CODE_ROWS> storage;
};

}  // namespace

int GetTextRank(const SelectionSettings& settings, const char* fileName, int* exclude) {
    const TextSettings& text = settings.textOptionStruct;
    const bool upperCase = text.caseSensitive == 0;
    const bool wildcards = settings.wildCardFlag3 != 0;

    const std::string_view name(fileName, strnlen(fileName, MAX_FILE_NAME_LEN));
    // As text, the title and the tags are composed and, where case does not
    // count, folded with Unicode case folding; otherwise bytes, with a..z
    // upper-cased where case does not count.
    const bool asText = ComparedAsText(settings, name);
    char titleBuffer[FILE_NAME_FIELD_LEN];
    std::string titleStorage;
    const std::string_view title = asText ? TextForm(TitleOf(name), upperCase, titleStorage)
                                          : Comparable(TitleOf(name), titleBuffer, upperCase);
    TextTags textTags;
    if (asText) {
        for (int row = 0; row < CODE_ROWS; ++row) {
            textTags.tags[row] =
                TextForm(FieldText(text.textTag[row]), upperCase, textTags.storage[row]);
        }
    }

    int result = NO_MATCH_POINTS;
    char tagBuffer[NAME_FIELD_LEN];
    for (int row = 0; row < CODE_ROWS; ++row) {
        const std::string_view tag =
            asText ? textTags.tags[row]
                   : Comparable(FieldText(text.textTag[row]), tagBuffer, upperCase);
        bool matches = false;
        if (!wildcards) {
            matches = title.find(tag) != std::string_view::npos;
        } else {
            matches = asText ? WildcardMatchText(tag, title) : WildcardMatch(tag, title);
        }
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
