// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/release_rules_toml.h"

namespace varevor {
namespace {

constexpr const char* kWholeDiscReleases = "whole_disc_releases";
constexpr const char* kKeepGamesApart = "keep_games_apart";
constexpr const char* kGameTags = "game_tags";
constexpr const char* kPreferPlainRelease = "prefer_plain_release";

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

}  // namespace

void ReadReleaseRules(const toml::table& table, ReleaseRules& rules,
                      std::vector<std::string>& problems) {
    ReadFlag(table, kWholeDiscReleases, rules.wholeDiscReleases, problems);
    ReadFlag(table, kKeepGamesApart, rules.keepGamesApart, problems);
    ReadFlag(table, kPreferPlainRelease, rules.preferPlainRelease, problems);
    if (const toml::node* node = table.get(kGameTags)) {
        const toml::array* list = node->as_array();
        std::vector<std::string> tags;
        bool allTexts = list != nullptr;
        if (list != nullptr) {
            for (const toml::node& item : *list) {
                const auto text = item.value_exact<std::string>();
                if (!text) {
                    allTexts = false;
                    break;
                }
                tags.push_back(*text);
            }
        }
        if (allTexts) {
            rules.gameTags = std::move(tags);
        } else {
            problems.push_back(std::string(kGameTags) + " must be a list of texts");
        }
    }
}

void WriteReleaseRules(toml::table& table, const ReleaseRules& rules) {
    table.insert_or_assign(kWholeDiscReleases, rules.wholeDiscReleases);
    table.insert_or_assign(kKeepGamesApart, rules.keepGamesApart);
    toml::array tags;
    for (const std::string& tag : rules.gameTags) tags.push_back(tag);
    table.insert_or_assign(kGameTags, std::move(tags));
    table.insert_or_assign(kPreferPlainRelease, rules.preferPlainRelease);
}

}  // namespace varevor
