// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tag_scoring.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/candidates.h"
#include "engine/points.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/unicode_name.h"
#include "engine/wildcard.h"

namespace varevor {
namespace {

// One of the two code tables (region or option) with the switches that
// govern it. Region and option scoring differ only in this description.
struct CodeTable {
    char open;
    char close;
    const int32_t* include;
    const int32_t* exclude;
    const char (*code)[NAME_FIELD_LEN];
    const int32_t* points;
    bool wildcards;
    bool sum;
    // Names are compared as text. Case counts in these tables either way, so
    // a tag and a code are composed (NFC), never case-folded.
    bool namesAsText;
};

using TagList = std::array<std::string_view, MAX_NAME_TAGS>;
using CodeList = std::array<std::string_view, CODE_ROWS>;

// Collects up to ten tags between `open` and `close`. The first close
// bracket and the first open bracket are searched independently from the
// current position, so a ")" ahead of the "(" yields an empty tag.
int ExtractTags(std::string_view name, char open, char close, TagList& tags) {
    int count = 0;
    std::size_t start = 0;
    while (start < name.size() && count < MAX_NAME_TAGS) {
        const std::size_t openPos = name.find(open, start);
        const std::size_t closePos = name.find(close, start);
        const bool bothFound =
            openPos != std::string_view::npos && closePos != std::string_view::npos;
        if (bothFound && closePos != openPos + 1) {
            tags[count++] = closePos > openPos ? name.substr(openPos + 1, closePos - openPos - 1)
                                               : std::string_view();
        }
        if (closePos == std::string_view::npos) break;
        start = closePos + 1;
    }
    return count;
}

bool CodeMatches(const CodeTable& table, std::string_view code, std::string_view tag, bool asText) {
    if (!table.wildcards) return code == tag;
    return asText ? WildcardMatchText(code, tag) : WildcardMatch(code, tag);
}

int DefaultResult(const CodeTable& table, int* exclude) {
    *exclude = table.exclude[DEFAULT_ROW] != 0 ? 1 : 0;
    return table.points[DEFAULT_ROW];
}

int ScoreTags(const CodeTable& table, const CodeList& codes, const TagList& tags, int tagCount,
              bool asText, int* exclude) {
    if (tagCount == 0) {
        // The first row whose code takes the empty text decides alone.
        for (int row = 0; row < CODE_ROWS; ++row) {
            if (!CodeMatches(table, codes[row], std::string_view(), asText)) continue;
            *exclude = table.exclude[row];
            return table.include[row] != 0 ? table.points[row] : table.points[DEFAULT_ROW];
        }
        return DefaultResult(table, exclude);
    }

    const bool sum = table.sum;
    int64_t result = NO_MATCH_POINTS;
    int64_t highest = NO_MATCH_POINTS;
    for (int t = 0; t < tagCount; ++t) {
        for (int row = 0; row < CODE_ROWS; ++row) {
            const bool matches = CodeMatches(table, codes[row], tags[t], asText);
            if (matches && table.exclude[row] != 0) {
                *exclude = 1;
                return table.points[DEFAULT_ROW];
            }
            *exclude = 0;
            if (!matches || table.include[row] == 0) continue;
            const int64_t points = table.points[row];
            if (sum) {
                result = result == NO_MATCH_POINTS ? points : result + points;
            } else if (points > highest) {
                result = highest = points;
            }
        }
    }

    if (result != NO_MATCH_POINTS) {
        *exclude = 0;
        return SaturateToInt32(result);
    }
    return DefaultResult(table, exclude);
}

int ScoreCodes(const char* fileName, const CodeTable& table, int* exclude) {
    const std::string_view name(fileName, strnlen(fileName, MAX_FILE_NAME_LEN));
    TagList tags;
    const int tagCount = ExtractTags(name, table.open, table.close, tags);
    CodeList codes;
    bool asciiCodes = true;
    for (int row = 0; row < CODE_ROWS; ++row) {
        codes[row] = FieldText(table.code[row]);
        asciiCodes = asciiCodes && IsAscii(codes[row]);
    }
    // An ASCII name meets ASCII codes as text exactly as it does as bytes.
    const bool asText = table.namesAsText && (IsAscii(name) ? !asciiCodes : IsUtf8Text(name));
    if (!asText) return ScoreTags(table, codes, tags, tagCount, false, exclude);
    // Every tag meets every code: each is composed once, here (an ASCII
    // text is its own composition and is not copied).
    std::array<std::string, CODE_ROWS> codeForms;
    std::array<std::string, MAX_NAME_TAGS> tagForms;
    for (int row = 0; row < CODE_ROWS; ++row)
        codes[row] = TextForm(codes[row], false, codeForms[row]);
    for (int t = 0; t < tagCount; ++t) tags[t] = TextForm(tags[t], false, tagForms[t]);
    return ScoreTags(table, codes, tags, tagCount, true, exclude);
}

}  // namespace

int GetRegionRank(const SelectionSettings& settings, const char* fileName, int* exclude) {
    const OptionSettings& options = settings.optionStruct;
    const CodeTable table{'(',
                          ')',
                          options.regionInclude,
                          options.regionExclude,
                          options.regionCode,
                          options.regionPoints,
                          settings.wildCardFlag != 0,
                          options.sumPoints == 1,
                          settings.releaseRules.namesAsText};
    return ScoreCodes(fileName, table, exclude);
}

int GetOptionRank(const SelectionSettings& settings, const char* fileName, int* exclude) {
    const OptionSettings& options = settings.optionStruct;
    const CodeTable table{'[',
                          ']',
                          options.optionInclude,
                          options.optionExclude,
                          options.optionCode,
                          options.optionPoints,
                          settings.wildCardFlag2 != 0,
                          options.sumPoints == 1,
                          settings.releaseRules.namesAsText};
    return ScoreCodes(fileName, table, exclude);
}

}  // namespace varevor
