// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which game a file name belongs to by a clone list and the user's own
// groups: an index built once per list, asked once per name. A file whose
// title is in no group is a game by its own set key, as without a list.

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/clone_list.h"

namespace varevor {

// The group a name belongs to: its number in the index, and the priority
// of the title that matched (1 is the best).
struct CloneMatch {
    int32_t group = -1;
    int priority = 1;
};

// The title of a name: the text before its first " (", else the name
// without its extension.
std::string_view CloneTitleOf(std::string_view name);

// The name's region tag: the first "(...)" whose comma-separated words are
// all region names as No-Intro spells them ("USA, Europe"); empty when none.
// The view holds the words without the brackets.
std::string_view RegionTagOf(std::string_view name);

// The name the reports give the user's own groups as their list.
constexpr const char* USER_GROUPS_NAME = "your own groups";

// The games of a run's sorted candidates by their lists: per candidate its
// group (an index into names, -1 for none) and its title's priority. Empty
// when no list and no group of the user's applies, and then every set is a
// set key's, as without a list.
struct GameGroups {
    std::vector<int32_t> groupOf;
    std::vector<int32_t> priority;
    std::vector<std::string> names;  // per group: its name
    std::vector<std::string> lists;  // per group: the list that joined it ("your groups")

    bool Empty() const { return groupOf.empty(); }
    int32_t GroupAt(std::size_t i) const { return i < groupOf.size() ? groupOf[i] : -1; }
    int32_t PriorityAt(std::size_t i) const { return i < priority.size() ? priority[i] : 1; }
};

class CloneGroupIndex {
public:
    // `list` may be null: then only the user's groups join titles.
    CloneGroupIndex(const CloneList* list, const UserGroups& user);

    // The group of a file name, or none.
    std::optional<CloneMatch> Find(std::string_view name) const;

    // The name of group `id` of Find's answers.
    const std::string& GroupName(int32_t id) const { return names_[static_cast<std::size_t>(id)]; }
    std::size_t GroupCount() const { return names_.size(); }
    // Groups numbered below this are the list's; the user's come after.
    std::size_t ListGroupCount() const { return listGroups_; }
    bool Empty() const { return names_.empty(); }

private:
    // A filter with its group's number: the title belongs to that group
    // when the name's region tag names one of the regions.
    struct Filter {
        std::vector<std::string> regions;
        int32_t group;
    };
    struct Entry {
        int32_t group;
        int priority;
        std::vector<Filter> filters;
    };
    struct PatternEntry {
        std::regex pattern;
        std::string literal;  // folded text every match starts with ("" when unknown)
        Entry entry;
    };
    struct PrefixEntry {
        std::string text;  // folded title with tags ("ANGELIQUE (PREMIUM BOX)")
        Entry entry;
    };
    using Table = std::unordered_map<std::string, Entry>;

    int32_t GroupId(const std::string& name);
    Entry MakeEntry(const CloneTitle& title, int32_t group);
    void AddTitle(const CloneTitle& title, int32_t group);
    void AddUserGroups(const UserGroups& user);
    std::optional<CloneMatch> Resolve(const Entry& entry, std::string_view name) const;
    std::optional<CloneMatch> FindByPrefix(std::string_view name) const;
    std::optional<CloneMatch> FindSpecial(std::string_view name) const;
    std::optional<CloneMatch> FindByPattern(std::string_view name) const;

    std::vector<std::string> names_;
    std::size_t listGroups_ = 0;
    std::unordered_map<std::string, int32_t> idOf_;  // folded group name to its number
    Table titles_;                                   // folded title
    Table full_;                                     // folded name without its extension
    Table regionFree_;                               // the same without its region tag
    std::vector<PrefixEntry> prefixes_;              // title terms holding tags
    std::vector<PatternEntry> patterns_;             // tried when nothing else matched
    // The folded titles of the full, region-free and tagged terms: only a
    // name of one of these titles needs their keys made.
    std::unordered_set<std::string> specialTitles_;
};

}  // namespace varevor
