// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/clone_groups.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/case_fold.h"
#include "engine/clone_list.h"

namespace varevor {
namespace {

// The region names of No-Intro and Redump region tags, each between two
// "|": one read-only text, which needs no pointer fixed up at load time.
constexpr std::string_view REGION_NAMES =
    "|Argentina|Asia|Australia|Austria|Belgium|Brazil|Canada|China|Croatia|Czech|Denmark|Europe"
    "|Finland|France|Germany|Greece|Hong Kong|Hungary|India|Ireland|Israel|Italy|Japan|Korea"
    "|Latin America|Mexico|Netherlands|New Zealand|Norway|Poland|Portugal|Russia|Scandinavia"
    "|Singapore|South Africa|Spain|Sweden|Switzerland|Taiwan|Turkey|UK|United Kingdom|USA"
    "|World|";

bool IsRegionName(std::string_view word) {
    if (word.empty() || word.find('|') != std::string_view::npos) return false;
    for (std::size_t at = REGION_NAMES.find(word); at != std::string_view::npos;
         at = REGION_NAMES.find(word, at + 1)) {
        if (REGION_NAMES[at - 1] == '|' && REGION_NAMES[at + word.size()] == '|') return true;
    }
    return false;
}

// Calls visit for every comma-separated word of a tag's text; stops and
// returns false as soon as visit does.
template <typename Visit>
bool ForEachWord(std::string_view text, Visit visit) {
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view word = text.substr(0, comma);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        if (!visit(word)) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// The name without its extension: a last "." followed by up to four
// characters and no space or bracket.
std::string_view WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot > 5) return name;
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.find_first_of(" ()[]") != std::string_view::npos)
        return name;
    return name.substr(0, dot);
}

// The name without its extension and without its region tag (and the
// space before it).
std::string RegionFreeKey(std::string_view name) {
    const std::string_view base = WithoutExtension(name);
    const std::string_view region = RegionTagOf(base);
    if (region.empty()) return Folded(base);
    std::size_t start = static_cast<std::size_t>(region.data() - base.data()) - 1;  // the "("
    const std::size_t end = start + region.size() + 2;
    if (start > 0 && base[start - 1] == ' ') --start;
    std::string key = Folded(base.substr(0, start));
    key += Folded(base.substr(end));
    return key;
}

// The title part of a search term: the text before its first " (".
std::string_view TermTitle(std::string_view term) { return term.substr(0, term.find(" (")); }

// The literal text every match of an ECMAScript pattern starts with: its
// characters up to the first special one (escaped punctuation counts as
// its character; a character made optional or repeated does not). Empty
// when the pattern has an alternation, which may start otherwise.
std::string LiteralStart(std::string_view pattern) {
    if (pattern.find('|') != std::string_view::npos) return std::string();
    std::string literal;
    std::size_t k = pattern.substr(0, 1) == "^" ? 1 : 0;
    for (; k < pattern.size(); ++k) {
        const char c = pattern[k];
        if (c == '\\' && k + 1 < pattern.size() &&
            std::ispunct(static_cast<unsigned char>(pattern[k + 1])) != 0) {
            literal += pattern[++k];
            continue;
        }
        if (std::string_view(".[]()*+?{}\\^$").find(c) != std::string_view::npos) {
            if ((c == '?' || c == '*' || c == '{') && !literal.empty()) literal.pop_back();
            break;
        }
        literal += c;
    }
    return Folded(literal);
}

}  // namespace

std::string_view CloneTitleOf(std::string_view name) {
    const std::size_t tag = name.find(" (");
    if (tag != std::string_view::npos) return name.substr(0, tag);
    return WithoutExtension(name);
}

std::string_view RegionTagOf(std::string_view name) {
    std::size_t open = name.find('(');
    while (open != std::string_view::npos) {
        const std::size_t close = name.find(')', open);
        if (close == std::string_view::npos) return {};
        const std::string_view text = name.substr(open + 1, close - open - 1);
        if (!text.empty() && ForEachWord(text, IsRegionName)) return text;
        open = name.find('(', close);
    }
    return {};
}

CloneGroupIndex::CloneGroupIndex(const CloneList* list, const UserGroups& user) {
    if (list != nullptr) {
        for (const CloneGroup& group : list->groups) {
            const int32_t id = GroupId(group.name);
            for (const CloneTitle& title : group.titles) AddTitle(title, id);
        }
    }
    listGroups_ = names_.size();
    AddUserGroups(user);
}

int32_t CloneGroupIndex::GroupId(const std::string& name) {
    const auto [it, added] = idOf_.emplace(Folded(name), static_cast<int32_t>(names_.size()));
    if (added) names_.push_back(name);
    return it->second;
}

CloneGroupIndex::Entry CloneGroupIndex::MakeEntry(const CloneTitle& title, int32_t group) {
    Entry entry{group, title.priority < 1 ? 1 : title.priority, {}};
    for (const CloneRegionFilter& filter : title.filters)
        entry.filters.push_back(Filter{filter.regions, GroupId(filter.group)});
    return entry;
}

void CloneGroupIndex::AddTitle(const CloneTitle& title, int32_t group) {
    Entry entry = MakeEntry(title, group);
    const std::string& term = title.searchTerm;
    switch (title.nameType) {
        case CloneNameType::Title:
            // A title term with tags ("Angelique (Premium Box)") is matched
            // against the start of the name.
            if (term.find(" (") != std::string::npos) {
                specialTitles_.insert(Folded(TermTitle(term)));
                prefixes_.push_back(PrefixEntry{Folded(term), std::move(entry)});
            } else {
                titles_.emplace(Folded(term), std::move(entry));
            }
            return;
        case CloneNameType::Full:
            specialTitles_.insert(Folded(TermTitle(term)));
            full_.emplace(Folded(term), std::move(entry));
            return;
        case CloneNameType::RegionFree:
            specialTitles_.insert(Folded(TermTitle(term)));
            regionFree_.emplace(Folded(term), std::move(entry));
            return;
        case CloneNameType::Regex:
            try {
                patterns_.push_back(
                    PatternEntry{std::regex(term, std::regex::ECMAScript | std::regex::icase),
                                 LiteralStart(term), std::move(entry)});
            } catch (const std::regex_error&) {
                // A pattern this library cannot compile joins nothing.
            }
            return;
    }
}

void CloneGroupIndex::AddUserGroups(const UserGroups& user) {
    // Titles to keep apart leave the list's groups: each is a game of its own.
    for (const std::vector<std::string>& apart : user.apart) {
        for (const std::string& title : apart) titles_.erase(Folded(title));
    }
    for (const std::vector<std::string>& same : user.same) {
        if (same.empty()) continue;
        // Its own number, even when a list's group has the same name.
        const auto id = static_cast<int32_t>(names_.size());
        names_.push_back(same.front());
        for (const std::string& title : same) titles_[Folded(title)] = Entry{id, 1, {}};
    }
}

std::optional<CloneMatch> CloneGroupIndex::Resolve(const Entry& entry,
                                                   std::string_view name) const {
    CloneMatch match{entry.group, entry.priority};
    if (entry.filters.empty()) return match;
    const std::string_view region = RegionTagOf(name);
    for (const Filter& filter : entry.filters) {
        const bool named = !ForEachWord(region, [&](std::string_view word) {
            return std::find(filter.regions.begin(), filter.regions.end(), word) ==
                   filter.regions.end();
        });
        if (named) {
            match.group = filter.group;
            return match;
        }
    }
    return match;
}

namespace {

// Whether text starts with the folded term, followed by its end or a tag.
bool StartsWithTerm(std::string_view text, std::string_view term) {
    if (text.size() < term.size() || !EqualsFolded(text.substr(0, term.size()), term)) return false;
    const std::string_view rest = text.substr(term.size());
    return rest.empty() || rest.substr(0, 2) == " (";
}

}  // namespace

std::optional<CloneMatch> CloneGroupIndex::FindByPrefix(std::string_view name) const {
    // The term's tags follow the title in the name, or follow it once the
    // region tag is taken out ("Game (China) (Nantong)" for "Game (Nantong)").
    const std::string_view base = WithoutExtension(name);
    const std::string regionFree = RegionFreeKey(name);
    for (const PrefixEntry& prefix : prefixes_) {
        if (StartsWithTerm(base, prefix.text) || StartsWithTerm(regionFree, prefix.text))
            return Resolve(prefix.entry, name);
    }
    return std::nullopt;
}

std::optional<CloneMatch> CloneGroupIndex::FindSpecial(std::string_view name) const {
    if (!full_.empty()) {
        const auto it = full_.find(Folded(WithoutExtension(name)));
        if (it != full_.end()) return Resolve(it->second, name);
    }
    if (!regionFree_.empty()) {
        const auto it = regionFree_.find(RegionFreeKey(name));
        if (it != regionFree_.end()) return Resolve(it->second, name);
    }
    if (!prefixes_.empty()) return FindByPrefix(name);
    return std::nullopt;
}

std::optional<CloneMatch> CloneGroupIndex::FindByPattern(std::string_view name) const {
    const std::string_view title = CloneTitleOf(name);
    std::string titleText;
    std::string base;
    for (const PatternEntry& pattern : patterns_) {
        // A pattern whose literal start the name lacks is not run.
        const std::size_t n = pattern.literal.size();
        if (n > 0 && (name.size() < n || !EqualsFolded(name.substr(0, n), pattern.literal)))
            continue;
        if (base.empty()) {
            titleText.assign(title);
            base.assign(WithoutExtension(name));
        }
        // Over the title whole; a pattern that spells out tags, over the name.
        if (std::regex_match(titleText, pattern.pattern) ||
            std::regex_match(base, pattern.pattern)) {
            return Resolve(pattern.entry, name);
        }
    }
    return std::nullopt;
}

std::optional<CloneMatch> CloneGroupIndex::Find(std::string_view name) const {
    if (names_.empty()) return std::nullopt;
    // The folded title is the one key every name gets; the others only for
    // the few titles that have terms with tags.
    const std::string key = Folded(CloneTitleOf(name));
    if (!specialTitles_.empty() && specialTitles_.count(key) != 0) {
        if (std::optional<CloneMatch> match = FindSpecial(name)) return match;
    }
    const auto it = titles_.find(key);
    if (it != titles_.end()) return Resolve(it->second, name);
    if (patterns_.empty()) return std::nullopt;
    return FindByPattern(name);
}

}  // namespace varevor
