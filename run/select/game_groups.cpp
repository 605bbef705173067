// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/game_groups.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/clone_groups.h"
#include "engine/clone_list.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "run/select/sort_names.h"

namespace varevor {
namespace {

bool AnyUserGroup(const UserGroups& user) { return !user.same.empty() || !user.apart.empty(); }

// One index per list (folders may share one), its groups numbered from
// `first` in the run's groups.
struct FolderIndex {
    std::unique_ptr<CloneGroupIndex> index;
    int32_t first = 0;
};

// The indexes of the folders' lists, each group's name and list appended to
// `groups` once.
class Indexes {
public:
    Indexes(const FolderCloneLists& lists, const UserGroups& user, GameGroups& groups)
        : lists_(lists), user_(user), groups_(groups) {}

    // The index of the folder of a candidate; null when it uses no list and
    // the user has no groups.
    const FolderIndex* ForFolder(const std::string& directory) {
        const auto chosen = lists_.find(directory);
        const CloneList* list = chosen == lists_.end() ? nullptr : chosen->second.list.get();
        if (list == nullptr && !AnyUserGroup(user_)) return nullptr;
        auto [it, added] = byList_.try_emplace(list);
        if (added) Build(list, it->second);
        return it->second.index->Empty() ? nullptr : &it->second;
    }

private:
    void Build(const CloneList* list, FolderIndex& folder) {
        folder.index = std::make_unique<CloneGroupIndex>(list, user_);
        folder.first = static_cast<int32_t>(groups_.names.size());
        const std::size_t listGroups = folder.index->ListGroupCount();
        for (std::size_t g = 0; g < folder.index->GroupCount(); ++g) {
            groups_.names.push_back(folder.index->GroupName(static_cast<int32_t>(g)));
            groups_.lists.push_back(g < listGroups ? list->name : USER_GROUPS_NAME);
        }
    }

    const FolderCloneLists& lists_;
    const UserGroups& user_;
    GameGroups& groups_;
    std::map<const CloneList*, FolderIndex> byList_;
};

// The group of every candidate, in the candidates' order; false when none
// has one.
bool FindGroups(const FolderCloneLists& lists, const UserGroups& user,
                const std::vector<Candidate>& candidates, GameGroups& groups) {
    Indexes indexes(lists, user, groups);
    groups.groupOf.assign(candidates.size(), -1);
    groups.priority.assign(candidates.size(), 1);
    bool any = false;
    const std::string* lastDirectory = nullptr;
    const FolderIndex* folder = nullptr;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        if (lastDirectory == nullptr || *lastDirectory != candidate.directory) {
            folder = indexes.ForFolder(candidate.directory);
            lastDirectory = &candidate.directory;
        }
        if (folder == nullptr) continue;
        const std::optional<CloneMatch> match = folder->index->Find(candidate.name);
        if (!match) continue;
        groups.groupOf[i] = folder->first + match->group;
        groups.priority[i] = match->priority;
        any = true;
    }
    return any;
}

// Sorts the candidates and their groups by game, keeping the order of the
// sort within a game.
void OrderByGame(const ReleaseRules& rules, std::vector<Candidate>& candidates,
                 GameGroups& groups) {
    const std::size_t count = candidates.size();
    std::vector<std::string> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t group = groups.groupOf[i];
        if (group < 0) {
            keys[i] = SetKeyOf(rules, candidates[i].name);
            continue;
        }
        const std::string& name = groups.names[static_cast<std::size_t>(group)];
        keys[i].resize(name.size());
        FoldInto(name, keys[i].data());
        keys[i] += GameTagsKeyOf(rules, candidates[i].name);
    }
    std::vector<int32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int directory = candidates[a].directory.compare(candidates[b].directory);
        if (directory != 0) return directory < 0;
        const int byKey = keys[a].compare(keys[b]);
        if (byKey != 0) return byKey < 0;
        return groups.groupOf[a] < groups.groupOf[b];
    });
    std::vector<Candidate> sorted;
    sorted.reserve(count);
    std::vector<int32_t> groupOf(count);
    std::vector<int32_t> priority(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto from = static_cast<std::size_t>(order[k]);
        sorted.push_back(std::move(candidates[from]));
        groupOf[k] = groups.groupOf[from];
        priority[k] = groups.priority[from];
    }
    candidates = std::move(sorted);
    groups.groupOf = std::move(groupOf);
    groups.priority = std::move(priority);
}

}  // namespace

GameGroups GroupByGame(const ReleaseRules& rules, const FolderCloneLists& lists,
                       const UserGroups& user, std::vector<Candidate>& candidates) {
    SortFileNames(rules, candidates);
    GameGroups groups;
    if (!FindGroups(lists, user, candidates, groups)) return GameGroups{};
    OrderByGame(rules, candidates, groups);
    return groups;
}

}  // namespace varevor
