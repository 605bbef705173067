// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/grouping.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/release_rules.h"
#include "engine/tag_scoring.h"
#include "engine/text_scoring.h"
#include "engine/unicode_name.h"

namespace varevor {
namespace {

int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const int diff = FoldCase(a[i]) - FoldCase(b[i]);
        if (diff != 0) return diff;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view NameView(const char* name) {
    return std::string_view(name, strnlen(name, MAX_FILE_NAME_LEN));
}

std::string_view SetKey(std::string_view name) {
    for (const char marker : {'(', '[', '.'}) {
        const std::size_t pos = name.find(marker);
        if (pos != std::string_view::npos) return name.substr(0, pos);
    }
    return name;
}

// Whether a name is in the set of the name before it in sorted order, by
// InSameSet. As text, two ASCII names (with ASCII game tags) compare
// exactly as they do as bytes, so only a pair with another name needs
// keys, and each name's key is made once.
class SetBoundaries {
public:
    explicit SetBoundaries(const ReleaseRules& rules) : rules_(rules), asBytes_(rules) {
        asBytes_.namesAsText = false;
        asciiTags_ = std::all_of(rules.gameTags.begin(), rules.gameTags.end(),
                                 [](const std::string& tag) { return IsAscii(tag); });
    }

    bool SameSet(const char* previous, const char* name) {
        if (!rules_.namesAsText) return InSameSet(rules_, previous, name) != 0;
        const std::string_view view = NameView(name);
        const bool previousAscii =
            asciiOwner_ == previous ? lastAscii_ : IsAscii(NameView(previous));
        lastAscii_ = IsAscii(view);
        asciiOwner_ = name;
        if (asciiTags_ && previousAscii && lastAscii_)
            return InSameSet(asBytes_, previous, name) != 0;
        if (keyOwner_ != previous) previousKey_ = SetKeyOf(rules_, NameView(previous));
        std::string key = SetKeyOf(rules_, view);
        const bool same = key == previousKey_;
        previousKey_ = std::move(key);
        keyOwner_ = name;
        return same;
    }

private:
    const ReleaseRules& rules_;
    ReleaseRules asBytes_;
    bool asciiTags_ = true;
    const char* asciiOwner_ = nullptr;  // the name lastAscii_ tells about
    bool lastAscii_ = true;
    const char* keyOwner_ = nullptr;  // the name previousKey_ is the key of
    std::string previousKey_;
};

}  // namespace

std::string SetKeyOf(const ReleaseRules& rules, std::string_view name) {
    if (rules.keepGamesApart) return SeparatingSetKey(name, rules.gameTags, rules.namesAsText);
    return NamePartKey(SetKey(name), NameComparedAsText(rules.namesAsText, name));
}

std::string GameTagsKeyOf(const ReleaseRules& rules, std::string_view name) {
    if (!rules.keepGamesApart || rules.gameTags.empty()) return std::string();
    std::string key = SetKeyOf(rules, name);
    const std::size_t tags = key.find('\x1f');
    return tags == std::string::npos ? std::string() : key.substr(tags);
}

int StringCompare(const char* a, const char* b) { return CompareFolded(NameView(a), NameView(b)); }

int Comparison_Function(const void* a, const void* b) {
    return StringCompare(static_cast<const char*>(a), static_cast<const char*>(b));
}

int InSameSet(const ReleaseRules& rules, const char* a, const char* b) {
    if (rules.namesAsText)
        return SetKeyOf(rules, NameView(a)) == SetKeyOf(rules, NameView(b)) ? 1 : 0;
    if (rules.keepGamesApart) {
        const std::vector<std::string>& tags = rules.gameTags;
        return SeparatingSetKey(NameView(a), tags) == SeparatingSetKey(NameView(b), tags) ? 1 : 0;
    }
    return CompareFolded(SetKey(NameView(a)), SetKey(NameView(b))) == 0 ? 1 : 0;
}

void ScoreNamesIn(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                  std::vector<RomRecord>& records, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const char* name = candidates[i].name.c_str();
        RomRecord& record = records[i];
        record.excludeFlag = EXCLUDE_NONE;

        int exclude = 0;
        record.regionPoints = GetRegionRank(settings, name, &exclude);
        if (exclude != 0) record.excludeFlag = EXCLUDE_BY_TAG;
        exclude = 0;
        record.optionPoints = GetOptionRank(settings, name, &exclude);
        if (exclude != 0) record.excludeFlag = EXCLUDE_BY_TAG;
        exclude = 0;
        record.textPoints = GetTextRank(settings, name, &exclude);
        if (exclude != 0) record.excludeFlag = EXCLUDE_BY_TAG;
    }
}

void ScoreNames(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                std::vector<RomRecord>& records) {
    records.resize(candidates.size());
    ScoreNamesIn(settings, candidates, records, 0, candidates.size());
}

namespace {

// NumberSets by game groups: a group's neighbours are one set; names outside
// any group are sets by their keys, as without groups.
int32_t NumberGameSets(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                       std::vector<RomRecord>& records, const GameGroups& groups, std::size_t begin,
                       std::size_t end) {
    SetBoundaries boundaries(rules);
    const char* previous = "";
    int32_t setCounter = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char* name = candidates[i].name.c_str();
        bool same = i > begin && candidates[i].directory == candidates[i - 1].directory;
        const int32_t group = groups.GroupAt(i);
        if (same && (group >= 0 || groups.GroupAt(i - 1) >= 0)) {
            same = group == groups.GroupAt(i - 1) &&
                   GameTagsKeyOf(rules, previous) == GameTagsKeyOf(rules, name);
        } else if (same) {
            same = boundaries.SameSet(previous, name);
        }
        if (!same) ++setCounter;
        records[i].setNumber = setCounter;
        previous = name;
    }
    return setCounter;
}

}  // namespace

int32_t NumberSetsIn(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                     std::vector<RomRecord>& records, const GameGroups* groups, std::size_t begin,
                     std::size_t end) {
    if (groups != nullptr && !groups->Empty()) {
        return NumberGameSets(rules, candidates, records, *groups, begin, end);
    }
    SetBoundaries boundaries(rules);
    const char* previous = "";
    int32_t setCounter = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char* name = candidates[i].name.c_str();
        // A set never spans two directories: each directory of a tree is a
        // collection of its own, and a range begins with a directory.
        const bool otherDirectory =
            i > 0 && (i == begin || candidates[i].directory != candidates[i - 1].directory);
        if (otherDirectory || !boundaries.SameSet(previous, name)) ++setCounter;
        records[i].setNumber = setCounter;
        previous = name;
    }
    return setCounter;
}

void NumberSets(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                std::vector<RomRecord>& records, const GameGroups* groups) {
    records.resize(candidates.size());
    NumberSetsIn(rules, candidates, records, groups, 0, candidates.size());
}

int ParseFilenames(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                   std::vector<RomRecord>& records, const GameGroups* groups) {
    ScoreNames(settings, candidates, records);
    NumberSets(settings.releaseRules, candidates, records, groups);
    return 0;
}

}  // namespace varevor
