// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/groups_toml.h"

#include <optional>
#include <utility>

namespace varevor {
namespace {

// Carries the clone list choice and the user's title groups between a TOML table and a
// CloneListSetting. Reading changes only what the table validly gives and reports the rest as
// problems, so a setting filled beforehand acts as the default. Writing first reads the table back
// through the same code, to leave group lists alone that already mean the same.
constexpr const char* kCloneList = "clone_list";
constexpr const char* kSame = "same";
constexpr const char* kApart = "apart";

// One group: a list of at least two titles, none of them empty.
std::optional<std::vector<std::string>> GroupOf(const toml::node& node) {
    const toml::array* titles = node.as_array();
    if (titles == nullptr || titles->size() < 2) return std::nullopt;
    std::vector<std::string> group;
    for (const toml::node& title : *titles) {
        // The exact form converts nothing, so a number among the titles makes the whole group
        // invalid.
        const std::optional<std::string> text = title.value_exact<std::string>();
        if (!text || text->empty()) return std::nullopt;
        group.push_back(*text);
    }
    return group;
}

void ReadGroupList(const toml::table& table, const char* key,
                   std::vector<std::vector<std::string>>& groups,
                   std::vector<std::string>& problems) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return;
    const toml::array* entries = node->as_array();
    if (entries == nullptr) {
        problems.push_back(std::string("groups.") + key + " must be a list of lists of titles");
        return;
    }
    // Cleared only once the key is known to hold a list: an absent or mistyped key keeps the
    // groups set before, while an empty list removes them.
    groups.clear();
    for (std::size_t i = 0; i < entries->size(); ++i) {
        if (std::optional<std::vector<std::string>> group = GroupOf(*entries->get(i))) {
            groups.push_back(std::move(*group));
        } else {
            // Entries are counted from 1 for the reader, and a bad one does not stop those after
            // it.
            problems.push_back(std::string("groups.") + key + " entry " + std::to_string(i + 1) +
                               " is not a list of at least two titles - it is left out");
        }
    }
}

toml::array GroupsArray(const std::vector<std::vector<std::string>>& groups) {
    toml::array array;
    for (const std::vector<std::string>& group : groups) {
        toml::array titles;
        for (const std::string& title : group) titles.push_back(title);
        array.push_back(std::move(titles));
    }
    return array;
}

}  // namespace

void ReadGroups(const toml::table& table, CloneListSetting& setting,
                std::vector<std::string>& problems) {
    if (const toml::node* node = table.get(kCloneList)) {
        if (const std::optional<std::string> text = node->value_exact<std::string>()) {
            setting.mode = CloneListModeOf(*text);
            // Auto and none carry no value, so a name left from an earlier reading is wiped.
            setting.value = setting.mode == CloneListSetting::Mode::Named ||
                                    setting.mode == CloneListSetting::Mode::File
                                ? *text
                                : std::string();
        } else {
            problems.push_back(
                "groups.clone_list must be \"auto\", \"none\", a clone list's name or a file");
        }
    }
    ReadGroupList(table, kSame, setting.user.same, problems);
    ReadGroupList(table, kApart, setting.user.apart, problems);
}

void WriteGroups(toml::table& table, const CloneListSetting& setting) {
    // Groups that read as the setting's are kept as the file spells them,
    // so that an entry that could not be read stays there to be mended.
    CloneListSetting existing;
    // The same problems are of no use while writing, so they are collected here and dropped.
    std::vector<std::string> ignored;
    ReadGroups(table, existing, ignored);
    table.insert_or_assign(kCloneList, CloneListChoiceText(setting));
    // With [["A", "B"], ["C"]] in the file, reading yields only the A and B group; if the setting
    // holds just that, the key is untouched and ["C"] stays. Once the groups differ, the whole
    // list is rewritten from the setting and such entries go.
    if (existing.user.same != setting.user.same) {
        table.insert_or_assign(kSame, GroupsArray(setting.user.same));
    }
    if (existing.user.apart != setting.user.apart) {
        table.insert_or_assign(kApart, GroupsArray(setting.user.apart));
    }
}

// Neither value nor givenBy is looked at: without a mode or any groups they do not make a setting
// differ from the default.
bool IsDefaultGroups(const CloneListSetting& setting) {
    return setting.mode == CloneListSetting::Mode::None && setting.user.same.empty() &&
           setting.user.apart.empty();
}

}  // namespace varevor
