// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/clone_list_text.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/case_fold.h"
#include "engine/clone_groups.h"
#include "run/select/collection_folders.h"
#include "run/text_format.h"

namespace varevor {
namespace {

std::string FolderLabel(const std::string& directory) {
    return directory.empty() ? std::string("the source") : "\"" + directory + "\"";
}

std::string ByList(const std::string& list) {
    return list == USER_GROUPS_NAME ? "by " + list : "by the " + list + " clone list";
}

}  // namespace

bool UsesCloneLists(const RunTables& tables) {
    return !tables.cloneLists.empty() || !tables.groups.Empty();
}

std::vector<std::string> CloneListLines(const RunTables& tables, bool labelled) {
    std::vector<std::string> lines;
    for (const auto& [directory, chosen] : tables.cloneLists) {
        const std::string name = chosen.list ? chosen.list->name : std::string("none");
        lines.push_back((labelled ? "Clone list of " : "") + FolderLabel(directory) + ": " + name +
                        (chosen.how.empty() ? std::string() : " (" + chosen.how + ")"));
    }
    for (const std::string& list : tables.groups.lists) {
        if (list != USER_GROUPS_NAME) continue;
        lines.emplace_back("Your own groups join titles into games, before any clone list");
        break;
    }
    return lines;
}

namespace {

// The games of candidates [first, count) that joined several titles, by
// the list that joined them.
void CountJoinedIn(const RunTables& tables, std::size_t first, std::size_t count,
                   std::map<std::string, JoinedGames>& byList) {
    const GameGroups& groups = tables.groups;
    while (first < count) {
        std::size_t end = first + 1;
        while (end < count && tables.records[end].setNumber == tables.records[first].setNumber)
            ++end;
        const int32_t group = groups.GroupAt(first);
        if (group >= 0) {
            const std::string_view title = CloneTitleOf(tables.candidates[first].name);
            int others = 0;
            for (std::size_t k = first + 1; k < end; ++k) {
                if (!EqualsFolded(CloneTitleOf(tables.candidates[k].name), title)) ++others;
            }
            if (others > 0) {
                JoinedGames& joined = byList[groups.lists[static_cast<std::size_t>(group)]];
                ++joined.games;
                joined.files += others;
            }
        }
        first = end;
    }
}

}  // namespace

std::vector<JoinedGames> CountJoinedGames(const RunTables& tables) {
    std::map<std::string, JoinedGames> byList;
    if (tables.groups.Empty()) return {};
    // A game never spans two folders: each folder is counted on a thread
    // of its own, and the counts added up.
    const std::size_t count = std::min(tables.candidates.size(), tables.records.size());
    std::vector<FolderRange> folders = FolderRanges(tables.candidates);
    std::vector<std::map<std::string, JoinedGames>> counted(folders.size());
    ForEachFolder(folders.size(), [&](std::size_t f) {
        CountJoinedIn(tables, folders[f].begin, std::min(folders[f].end, count), counted[f]);
    });
    for (const std::map<std::string, JoinedGames>& folder : counted) {
        for (const auto& [list, joined] : folder) {
            byList[list].games += joined.games;
            byList[list].files += joined.files;
        }
    }
    std::vector<JoinedGames> all;
    for (auto& [list, joined] : byList) {
        joined.list = list;
        all.push_back(joined);
    }
    return all;
}

std::vector<std::string> JoinedGamesLines(const RunTables& tables) {
    std::vector<std::string> lines;
    for (const JoinedGames& joined : CountJoinedGames(tables)) {
        lines.push_back(CountOf(joined.games, "game had", "games had") + " several titles: " +
                        CountOf(joined.files, "file", "files") + " joined to " +
                        (joined.files == 1 ? "its game " : "their game ") + ByList(joined.list));
    }
    return lines;
}

const std::string& GroupNameOf(const RunTables& tables, std::size_t i) {
    static const std::string none;
    const int32_t group = tables.groups.GroupAt(i);
    return group < 0 ? none : tables.groups.names[static_cast<std::size_t>(group)];
}

}  // namespace varevor
