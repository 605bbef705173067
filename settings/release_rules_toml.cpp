// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/release_rules_toml.h"

#include <algorithm>

namespace varevor {
namespace {

constexpr const char* kWholeDiscReleases = "whole_disc_releases";
constexpr const char* kKeepGamesApart = "keep_games_apart";
constexpr const char* kGameTags = "game_tags";
constexpr const char* kPreferPlainRelease = "prefer_plain_release";
constexpr const char* kNamesAsText = "names_as_text";

void ReadFlag(const toml::table& table, const char* key, bool& flag,
              std::vector<std::string>& problems) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return;
    if (const auto value = node->value_exact<bool>()) {
        flag = *value;
    } else {
        problems.push_back(std::string(key) + " must be true or false");
    }
}

void ReadGameTags(const toml::node& node, ReleaseRules& rules, std::vector<std::string>& problems) {
    const toml::array* list = node.as_array();
    if (list == nullptr || !std::all_of(list->begin(), list->end(),
                                        [](const toml::node& item) { return item.is_string(); })) {
        problems.push_back(std::string(kGameTags) + " must be a list of texts");
        return;
    }
    std::vector<std::string> tags;
    std::vector<std::size_t> tooLong;  // 1-based entry numbers
    const std::size_t read = std::min(list->size(), MAX_GAME_TAGS);
    for (std::size_t i = 0; i < read; ++i) {
        const std::string& tag = list->get(i)->as_string()->get();
        if (tag.size() > MAX_GAME_TAG_BYTES) {
            tooLong.push_back(i + 1);
        } else {
            tags.push_back(tag);
        }
    }
    if (list->size() > MAX_GAME_TAGS) {
        problems.push_back(std::string(kGameTags) + " holds " + std::to_string(list->size()) +
                           " entries; only the first " + std::to_string(MAX_GAME_TAGS) +
                           " are used");
    }
    if (!tooLong.empty()) {
        std::string entries;
        for (std::size_t i = 0; i < tooLong.size() && i < 5; ++i) {
            entries += (i == 0 ? "" : ", ") + std::to_string(tooLong[i]);
        }
        if (tooLong.size() > 5) entries += ", ...";
        problems.push_back(std::string(kGameTags) + " entries longer than " +
                           std::to_string(MAX_GAME_TAG_BYTES) + " bytes are left out (number " +
                           entries + ")");
    }
    rules.gameTags = std::move(tags);
}

}  // namespace

void ReadReleaseRules(const toml::table& table, ReleaseRules& rules,
                      std::vector<std::string>& problems) {
    ReadFlag(table, kWholeDiscReleases, rules.wholeDiscReleases, problems);
    ReadFlag(table, kKeepGamesApart, rules.keepGamesApart, problems);
    ReadFlag(table, kPreferPlainRelease, rules.preferPlainRelease, problems);
    ReadFlag(table, kNamesAsText, rules.namesAsText, problems);
    if (const toml::node* node = table.get(kGameTags)) ReadGameTags(*node, rules, problems);
}

void WriteReleaseRules(toml::table& table, const ReleaseRules& rules) {
    table.insert_or_assign(kWholeDiscReleases, rules.wholeDiscReleases);
    table.insert_or_assign(kKeepGamesApart, rules.keepGamesApart);
    toml::array tags;
    for (const std::string& tag : rules.gameTags) tags.push_back(tag);
    table.insert_or_assign(kGameTags, std::move(tags));
    table.insert_or_assign(kPreferPlainRelease, rules.preferPlainRelease);
    // Off is what a missing key means, so a sidecar that keeps comparing
    // names as bytes is written exactly as before the switch existed.
    if (rules.namesAsText) {
        table.insert_or_assign(kNamesAsText, true);
    } else {
        table.erase(kNamesAsText);
    }
}

}  // namespace varevor
