// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/naming_convention.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace varevor {
namespace {

struct Marks {
    bool noIntro = false;
    bool goodTools = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The region words of No-Intro and Redump names, which join into lists
// ("Japan, USA", "USA, Europe").
constexpr std::array<std::string_view, 44> kRegionWords = {
    "USA",      "Europe",      "Japan",        "World",         "Asia",
    "Korea",    "Germany",     "France",       "Spain",         "Italy",
    "Brazil",   "Australia",   "Netherlands",  "Sweden",        "China",
    "Taiwan",   "Hong Kong",   "Canada",       "Russia",        "UK",
    "Unknown",  "Scandinavia", "Denmark",      "Finland",       "Norway",
    "Portugal", "Greece",      "Poland",       "Latin America", "India",
    "Mexico",   "Argentina",   "Austria",      "Belgium",       "Switzerland",
    "Ireland",  "New Zealand", "South Africa", "Israel",        "Turkey",
    "Croatia",  "Czech",       "Hungary",      "United Kingdom"};

// Whether part(piece) holds for every piece of `tag` between separators.
template <typename Part>
bool EveryPart(std::string_view tag, std::string_view separator, Part part) {
    while (true) {
        const std::size_t end = tag.find(separator);
        if (!part(tag.substr(0, end))) return false;
        if (end == std::string_view::npos) return true;
        tag.remove_prefix(end + separator.size());
    }
}

bool IsRegionList(std::string_view tag) {
    return EveryPart(tag, ", ", [](std::string_view word) {
        return std::find(kRegionWords.begin(), kRegionWords.end(), word) != kRegionWords.end();
    });
}

// "En", "En,Fr,De", "En,Fr,De,Es+En,Fr": languages, a capital and a small letter each.
bool IsLanguageList(std::string_view tag) {
    if (tag.empty()) return false;
    for (std::size_t i = 0; i < tag.size(); i += 3) {
        if (i + 2 > tag.size() || !IsUpper(tag[i]) || !IsLower(tag[i + 1])) return false;
        if (i + 2 < tag.size() && tag[i + 2] != ',' && tag[i + 2] != '+') return false;
    }
    return true;
}

// "Rev 1", "Rev A".
bool IsRevision(std::string_view tag) {
    return tag.size() > 4 && tag.substr(0, 4) == "Rev " &&
           std::all_of(tag.begin() + 4, tag.end(),
                       [](char c) { return IsDigit(c) || IsUpper(c) || c == '.'; });
}

// A GoodTools country code: one to four of the country letters and
// numbers ("U", "JUE", "UEB", "4"), or public domain ("PD").
bool IsCountryCode(std::string_view tag) {
    constexpr std::string_view kCountries = "UEJBKFGSICAHDRW41";
    if (tag == "PD") return true;
    return !tag.empty() && tag.size() <= 4 && std::all_of(tag.begin(), tag.end(), [&](char c) {
        return kCountries.find(c) != std::string_view::npos;
    });
}

// The other tags of GoodTools names: a release year ("(1983)"), a TV
// standard, a hack of another game ("(Gangster Alley Hack)"), a prototype
// ("(Prototype - Apr 27, 1995)"; No-Intro says "(Proto)").
bool IsGoodToolsTag(std::string_view tag) {
    const bool year = tag.size() == 4 && (tag.substr(0, 2) == "19" || tag.substr(0, 2) == "20") &&
                      std::all_of(tag.begin(), tag.end(), IsDigit);
    const bool hack = tag == "Hack" || (tag.size() > 5 && tag.substr(tag.size() - 5) == " Hack");
    const bool prototype = tag.substr(0, 9) == "Prototype";
    return year || hack || prototype || tag == "PAL" || tag == "NTSC" || IsCountryCode(tag);
}

// A GoodTools dump code in brackets: "!", "a1", "b2", "h1C", "o1", "p1",
// "f1", "t1", "T+Eng", "T-Fre".
bool IsDumpCode(std::string_view tag) {
    if (tag == "!") return true;
    if (tag.size() >= 2 && tag[0] == 'T' && (tag[1] == '+' || tag[1] == '-')) return true;
    constexpr std::string_view kDumpLetters = "abfhopt";
    return !tag.empty() && kDumpLetters.find(tag[0]) != std::string_view::npos &&
           (tag.size() == 1 || IsDigit(tag[1]));
}

// Looks at every "(...)" and "[...]" of the name.
Marks MarksOf(std::string_view name) {
    Marks marks;
    for (std::size_t open = name.find_first_of("(["); open != std::string_view::npos;
         open = name.find_first_of("([", open + 1)) {
        const char close = name[open] == '(' ? ')' : ']';
        const std::size_t end = name.find(close, open + 1);
        if (end == std::string_view::npos) break;
        const std::string_view tag = name.substr(open + 1, end - open - 1);
        if (close == ']') {
            marks.goodTools = marks.goodTools || IsDumpCode(tag);
        } else if (IsRegionList(tag) || IsRevision(tag) || IsLanguageList(tag)) {
            // Region words first: "(USA)" is no run of country letters.
            marks.noIntro = true;
        } else {
            marks.goodTools = marks.goodTools || IsGoodToolsTag(tag);
        }
    }
    return marks;
}

}  // namespace

NamingConvention DetectNamingConvention(const std::vector<std::string>& names) {
    std::size_t noIntro = 0;
    std::size_t goodTools = 0;
    for (const std::string& name : names) {
        const Marks marks = MarksOf(name);
        noIntro += marks.noIntro ? 1 : 0;
        goodTools += marks.goodTools ? 1 : 0;
    }
    const std::size_t total = names.size();
    const auto clear = [total](std::size_t own, std::size_t other) {
        return own >= 3 && own * 3 >= total * 2 && other * 20 <= total;
    };
    if (clear(noIntro, goodTools)) return NamingConvention::NoIntro;
    if (clear(goodTools, noIntro)) return NamingConvention::GoodTools;
    return NamingConvention::Unclear;
}

std::string_view ConventionTitle(NamingConvention convention) {
    switch (convention) {
        case NamingConvention::NoIntro:
            return "No-Intro";
        case NamingConvention::GoodTools:
            return "GoodTools";
        case NamingConvention::Unclear:
            break;
    }
    return {};
}

std::string_view ConventionPreset(NamingConvention convention) {
    switch (convention) {
        case NamingConvention::NoIntro:
            return "no-intro";
        case NamingConvention::GoodTools:
            return "goodtools";
        case NamingConvention::Unclear:
            break;
    }
    return {};
}

}  // namespace varevor
