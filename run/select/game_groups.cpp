// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/game_groups.h"

#include <algorithm>
#include <atomic>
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
#include "run/select/collection_folders.h"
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

// The group of every candidate, by its index; false when none has one.
// The folders' indexes are made in folder order, so that the groups are
// numbered as one pass over the sorted names would number them; then every
// folder looks its names up on the cores.
bool FindGroups(const FolderCloneLists& lists, const UserGroups& user,
                const std::vector<Candidate>& candidates, const std::vector<FolderRange>& folders,
                GameGroups& groups) {
    Indexes indexes(lists, user, groups);
    std::vector<const FolderIndex*> indexOf(folders.size());
    for (std::size_t f = 0; f < folders.size(); ++f) {
        indexOf[f] = indexes.ForFolder(candidates[folders[f].begin].directory);
    }
    groups.groupOf.assign(candidates.size(), -1);
    groups.priority.assign(candidates.size(), 1);
    std::atomic<bool> any{false};
    ForEachFolder(folders.size(), [&](std::size_t f) {
        const FolderIndex* folder = indexOf[f];
        if (folder == nullptr) return;
        for (std::size_t i = folders[f].begin; i < folders[f].end; ++i) {
            const std::optional<CloneMatch> match = folder->index->Find(candidates[i].name);
            if (!match) continue;
            groups.groupOf[i] = folder->first + match->group;
            groups.priority[i] = match->priority;
            any = true;
        }
    });
    return any;
}

// One folder's candidates in name order (byName holds the candidate of
// each place) put in game order: the candidate of each place, keeping the
// name order within a game.
void FolderByGame(const ReleaseRules& rules, const std::vector<Candidate>& candidates,
                  const GameGroups& groups, const FolderRange& folder,
                  const std::vector<int32_t>& byName, std::vector<int32_t>& byGame) {
    const std::size_t count = folder.end - folder.begin;
    const int32_t* named = byName.data() + folder.begin;
    std::vector<std::string> keys(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto i = static_cast<std::size_t>(named[k]);
        const int32_t group = groups.groupOf[i];
        if (group < 0) {
            keys[k] = SetKeyOf(rules, candidates[i].name);
            continue;
        }
        const std::string& name = groups.names[static_cast<std::size_t>(group)];
        keys[k].resize(name.size());
        FoldInto(name, keys[k].data());
        keys[k] += GameTagsKeyOf(rules, candidates[i].name);
    }
    std::vector<int32_t> places(count);
    std::iota(places.begin(), places.end(), 0);
    std::stable_sort(places.begin(), places.end(), [&](int32_t a, int32_t b) {
        const int byKey = keys[a].compare(keys[b]);
        if (byKey != 0) return byKey < 0;
        return groups.groupOf[named[a]] < groups.groupOf[named[b]];
    });
    for (std::size_t k = 0; k < count; ++k) byGame[folder.begin + k] = named[places[k]];
}

}  // namespace

GameGroups GroupByGame(const ReleaseRules& rules, const FolderCloneLists& lists,
                       const UserGroups& user, std::vector<Candidate>& candidates) {
    // The names are sorted (as SortFileNames does) and then by game, and
    // the candidates moved once, to their places in game order.
    const std::vector<FolderRange> folders = GatherFolders(candidates);
    const std::vector<int32_t> byName = NameOrder(rules, candidates, folders);
    GameGroups groups;
    if (!FindGroups(lists, user, candidates, folders, groups)) {
        ApplyOrder(candidates, byName);
        return GameGroups{};
    }
    std::vector<int32_t> byGame(candidates.size());
    ForEachFolder(folders.size(), [&](std::size_t f) {
        FolderByGame(rules, candidates, groups, folders[f], byName, byGame);
    });
    ApplyOrder(candidates, byGame);
    ApplyOrder(groups.groupOf, byGame);
    ApplyOrder(groups.priority, byGame);
    return groups;
}

}  // namespace varevor
