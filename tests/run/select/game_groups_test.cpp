// SPDX-License-Identifier: GPL-3.0-or-later
// The grouping stage: each collection folder's list finds the games of its
// names, and the sort puts a game's files together; without a list the
// names are sorted as always and no name has a group.

#include "run/select/game_groups.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_list.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "run/run_values.h"
#include "run/select/sort_names.h"

namespace {

using varevor::Candidate;

// Builds a list of one group whose three titles share no common name, so that files can be joined
// only through the list and not by their spelling.
std::shared_ptr<const varevor::CloneList> ContraList() {
    auto list = std::make_shared<varevor::CloneList>();
    list->name = "Nintendo - Super Nintendo Entertainment System (No-Intro)";
    varevor::CloneGroup group{"Contra III - The Alien Wars", {}};
    for (const char* title :
         {"Contra III - The Alien Wars", "Contra Spirits", "Super Probotector - Alien Rebels"}) {
        // Only the search term is set; the other fields of the title keep their defaults.
        varevor::CloneTitle entry;
        entry.searchTerm = title;
        group.titles.push_back(entry);
    }
    // push_back copies the group, so its titles must be complete before this line.
    list->groups.push_back(group);
    return list;
}

// Two of the titles stand in both "snes" and "other", to show that a list works only in its own
// folder. "Contra Force" looks related but is not in the list, and "Cybernator" would sort between
// the Contra titles and "Super Probotector" if names alone decided.
std::vector<Candidate> Collection() {
    return {
        {"Super Probotector - Alien Rebels (Europe).sfc", "snes"},
        {"Contra Spirits (Japan).sfc", "snes"},
        {"Contra III - The Alien Wars (USA).sfc", "snes"},
        {"Cybernator (USA).sfc", "snes"},
        {"Contra Spirits (Japan).sfc", "other"},
        {"Super Probotector - Alien Rebels (Europe).sfc", "other"},
        {"Contra Force (USA).nes", "snes"},
    };
}

// The directory is part of the text because the same name occurs in two folders.
std::vector<std::string> Names(const std::vector<Candidate>& candidates) {
    std::vector<std::string> names;
    for (const Candidate& candidate : candidates)
        names.push_back(candidate.directory + "/" + candidate.name);
    return names;
}

// Follows one collection through both steps: GroupByGame sorts the files and gives each its group,
// then NumberSets turns sorted files and groups into set numbers.
TEST(GroupByGameTest, EachFolderIsGroupedByItsOwnListAndAGameStandsTogether) {
    const varevor::ReleaseRules rules;
    varevor::FolderCloneLists lists;
    lists["snes"] = {ContraList(), "auto"};
    // A folder may have an entry without a list; its files are then sorted by name and get no
    // group.
    lists["other"] = {nullptr, "none"};
    std::vector<Candidate> candidates = Collection();
    // The candidates are sorted in place, and groupOf belongs to the sorted order: its entry i
    // speaks of candidates[i] after this call, not before it.
    const varevor::GameGroups groups = varevor::GroupByGame(rules, lists, {}, candidates);
    // In "snes" the Super Probotector file moves up beside the two other files of its game, ahead
    // of Cybernator. In "other" the same titles stay apart.
    EXPECT_EQ(Names(candidates), (std::vector<std::string>{
                                     "other/Contra Spirits (Japan).sfc",
                                     "other/Super Probotector - Alien Rebels (Europe).sfc",
                                     "snes/Contra Force (USA).nes",
                                     "snes/Contra III - The Alien Wars (USA).sfc",
                                     "snes/Contra Spirits (Japan).sfc",
                                     "snes/Super Probotector - Alien Rebels (Europe).sfc",
                                     "snes/Cybernator (USA).sfc",
                                 }));
    // -1 means no group. The three files of the list's group have index 0, and the same titles in
    // "other" have none.
    EXPECT_EQ(groups.groupOf, (std::vector<int32_t>{-1, -1, -1, 0, 0, 0, -1}));
    ASSERT_EQ(groups.lists.size(), 1u);
    EXPECT_EQ(groups.lists[0], "Nintendo - Super Nintendo Entertainment System (No-Intro)");

    std::vector<varevor::RomRecord> records;
    varevor::NumberSets(rules, candidates, records, &groups);
    std::vector<int> sets;
    for (const auto& record : records) sets.push_back(record.setNumber);
    // The grouped files share set 4, though their titles differ; each file without a group here
    // has a title of its own and so a set of its own.
    EXPECT_EQ(sets, (std::vector<int>{1, 2, 3, 4, 4, 4, 5}));
}

// The clone list joins the two titles, but with keepGamesApart a name carrying a game tag is
// another game. Four files of one group therefore make two sets, the Beta files and the plain
// ones.
TEST(GroupByGameTest, GameTagsKeepTheirGamesApartWithinAGroup) {
    varevor::ReleaseRules rules;
    rules.keepGamesApart = true;
    rules.gameTags = {"Beta"};
    varevor::FolderCloneLists lists;
    // The empty key is the folder of files that have no directory.
    lists[""] = {ContraList(), "auto"};
    std::vector<Candidate> candidates = {{"Contra Spirits (Japan) (Beta).sfc"},
                                         {"Contra III - The Alien Wars (USA) (Beta).sfc"},
                                         {"Contra Spirits (Japan).sfc"},
                                         {"Contra III - The Alien Wars (USA).sfc"}};
    const varevor::GameGroups groups = varevor::GroupByGame(rules, lists, {}, candidates);
    std::vector<varevor::RomRecord> records;
    varevor::NumberSets(rules, candidates, records, &groups);
    // The sort has moved the files, so set numbers are looked up by name and not by the position
    // in the list above.
    std::map<std::string, int> setOf;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        setOf[candidates[i].name] = records[i].setNumber;
    EXPECT_EQ(setOf["Contra Spirits (Japan).sfc"], setOf["Contra III - The Alien Wars (USA).sfc"]);
    EXPECT_EQ(setOf["Contra Spirits (Japan) (Beta).sfc"],
              setOf["Contra III - The Alien Wars (USA) (Beta).sfc"]);
    EXPECT_NE(setOf["Contra Spirits (Japan).sfc"], setOf["Contra Spirits (Japan) (Beta).sfc"]);
    // setOf[] would quietly give 0 for a mistyped name; this count comes from the records
    // themselves and does not depend on the names written here.
    std::set<int> sets;
    for (const auto& record : records) sets.insert(record.setNumber);
    EXPECT_EQ(sets.size(), 2u);
}

// The plain sort of SortFileNames is the yardstick: without any list GroupByGame must give exactly
// its order.
TEST(GroupByGameTest, WithoutAListTheNamesAreSortedAsAlwaysAndHaveNoGroup) {
    const varevor::ReleaseRules rules;
    std::vector<Candidate> expected = Collection();
    varevor::SortFileNames(rules, expected);
    // No entry for a folder and an entry with a null list have to come to the same result.
    for (const varevor::FolderCloneLists& lists :
         {varevor::FolderCloneLists{}, varevor::FolderCloneLists{{"snes", {nullptr, "none"}}}}) {
        std::vector<Candidate> candidates = Collection();
        const varevor::GameGroups groups = varevor::GroupByGame(rules, lists, {}, candidates);
        EXPECT_TRUE(groups.Empty());
        EXPECT_EQ(Names(candidates), Names(expected));
    }
    // The user's groups alone join titles, in every folder.
    varevor::UserGroups user;
    // The two titles are joined by the user alone; no folder has a clone list in the call below.
    user.same.push_back({"Contra Spirits", "Contra Force"});
    std::vector<Candidate> candidates = Collection();
    const varevor::GameGroups groups = varevor::GroupByGame(rules, {}, user, candidates);
    ASSERT_EQ(groups.names.size(), 1u);
    EXPECT_EQ(groups.lists[0], varevor::USER_GROUPS_NAME);
    // Group 0 takes in Contra Spirits from both "snes" and "other" and Contra Force from "snes",
    // which makes 3. A folder's own list would not reach across folders.
    int joined = 0;
    for (const int32_t group : groups.groupOf) joined += group == 0 ? 1 : 0;
    EXPECT_EQ(joined, 3);
}

}  // namespace
