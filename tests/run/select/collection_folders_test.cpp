// SPDX-License-Identifier: GPL-3.0-or-later
// The stages that work folder by folder on the cores: a tree whose folders
// come in scan order, one of them in two places, is sorted, grouped,
// scored and selected as each folder alone and one pass over all of them
// would do it, by each preset's rules.

#include "run/select/collection_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_list.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "run/run_values.h"
#include "run/select/folder_stages.h"
#include "run/select/game_groups.h"
#include "run/select/sort_names.h"
#include "settings/presets.h"
#include "tests/support/name_lists.h"

namespace {

using varevor::Candidate;
using varevor::RomRecord;

// Real names over five folders, handed out in runs of 97 so that every
// folder's names come in several places and the folders out of order.
std::vector<Candidate> ScannedTree() {
    const char* const folders[] = {"b", "", "a b", "a/x", "a"};
    std::vector<std::string> names = varevor_test::NameList("goodtools-nec-pc-engine.txt.gz");
    for (const std::string& name : varevor_test::NameList("no-intro-nintendo-snes.txt.gz"))
        names.push_back(name);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < names.size(); ++i) {
        candidates.emplace_back(names[i] + ".zip", folders[(i / 97) % 5]);
    }
    return candidates;
}

std::shared_ptr<const varevor::CloneList> BomberList() {
    auto list = std::make_shared<varevor::CloneList>();
    list->name = "Bomberman";
    varevor::CloneGroup group{"Bomberman", {}};
    for (const char* title : {"Bomberman", "Bomberman '93", "Bomberman '94", "Dynablaster"}) {
        varevor::CloneTitle entry;
        entry.searchTerm = title;
        group.titles.push_back(entry);
    }
    list->groups.push_back(group);
    return list;
}

using Line = std::tuple<std::string, std::string, std::string>;  // directory, name, group

std::vector<Line> Lines(const std::vector<Candidate>& candidates,
                        const varevor::GameGroups& groups) {
    std::vector<Line> lines;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int32_t group = groups.GroupAt(i);
        lines.emplace_back(candidates[i].directory, candidates[i].name,
                           group < 0 ? std::string() : groups.names[group]);
    }
    return lines;
}

bool SameRecords(const std::vector<RomRecord>& a, const std::vector<RomRecord>& b) {
    const auto fields = [](const RomRecord& r) {
        return std::make_tuple(r.setNumber, r.regionPoints, r.optionPoints, r.textPoints,
                               r.excludeFlag, r.artPoints, r.resultCode, r.totalPoints);
    };
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](const RomRecord& x, const RomRecord& y) { return fields(x) == fields(y); });
}

TEST(CollectionFolders, EachFolderAloneAndOnePassGiveTheSameRun) {
    for (const char* preset : {"classic", "goodtools", "no-intro"}) {
        for (const bool withList : {false, true}) {
            SCOPED_TRACE(std::string(preset) + (withList ? ", clone list" : ""));
            varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
            varevor::Preset loaded;
            std::string error;
            ASSERT_TRUE(varevor::LoadPreset(preset, loaded, error)) << error;
            varevor::ApplyPreset(loaded, settings);
            const varevor::ReleaseRules& rules = settings.releaseRules;
            varevor::FolderCloneLists lists;
            if (withList) {
                for (const char* folder : {"a", "a/x", "b"}) lists[folder].list = BomberList();
            }
            const std::vector<Candidate> scanned = ScannedTree();

            // Each folder alone, the folders in the byte order of their paths.
            std::map<std::string, std::vector<Candidate>> byFolder;
            for (const Candidate& candidate : scanned)
                byFolder[candidate.directory].push_back(candidate);
            std::vector<Line> expected;
            for (auto& [directory, folder] : byFolder) {
                const varevor::GameGroups groups = GroupByGame(rules, lists, {}, folder);
                for (const Line& line : Lines(folder, groups)) expected.push_back(line);
            }

            std::vector<Candidate> candidates = scanned;
            const varevor::GameGroups groups = GroupByGame(rules, lists, {}, candidates);
            ASSERT_EQ(Lines(candidates, groups), expected);
            std::vector<Candidate> sortedOnly = scanned;
            varevor::SortFileNames(rules, sortedOnly);
            if (!withList) {
                EXPECT_EQ(Lines(sortedOnly, {}), expected);
            }

            // Scores, set numbers and the selection: folder by folder as in
            // one pass over every candidate.
            std::vector<RomRecord> onePass;
            varevor::ParseFilenames(settings, candidates, onePass, &groups);
            std::vector<RomRecord> byFolders;
            varevor::ParseFolders(settings, candidates, byFolders, &groups);
            ASSERT_TRUE(SameRecords(byFolders, onePass));
            EXPECT_EQ(byFolders.back().setNumber, onePass.back().setNumber);
            const std::vector<int32_t> winners =
                varevor::FindBestRoms(settings, candidates, onePass, &groups);
            EXPECT_EQ(varevor::FindBestInFolders(settings, candidates, byFolders, &groups),
                      winners);
            EXPECT_TRUE(SameRecords(byFolders, onePass));
            EXPECT_GT(winners.size(), 1000u);
        }
    }
}

// Reordering moves each item once into its place, whatever the cycles of
// the order; gathering the folders is a stable sort by directory.
TEST(CollectionFolders, OrdersAreAppliedInPlaceAndFoldersGatheredStably) {
    const std::vector<std::vector<int32_t>> orders = {
        {},
        {0},
        {0, 1, 2, 3, 4},
        {4, 3, 2, 1, 0},
        {1, 2, 3, 4, 0},
        {1, 0, 3, 2, 4},
        {2, 4, 0, 1, 3},
    };
    for (const std::vector<int32_t>& order : orders) {
        std::vector<std::string> items;
        for (std::size_t k = 0; k < order.size(); ++k) items.push_back("item " + std::to_string(k));
        std::vector<std::string> expected;
        for (const int32_t from : order) expected.push_back(items[from]);
        varevor::ApplyOrder(items, order);
        EXPECT_EQ(items, expected);
    }

    std::vector<Candidate> candidates = {{"1", "b"}, {"2", ""}, {"3", "b"},
                                         {"4", "a"}, {"5", ""}, {"6", "a/x"}};
    const std::vector<varevor::FolderRange> folders = varevor::GatherFolders(candidates);
    std::vector<std::string> gathered;
    for (const Candidate& candidate : candidates) {
        gathered.push_back(candidate.directory + ":" + candidate.name);
    }
    EXPECT_EQ(gathered, (std::vector<std::string>{":2", ":5", "a:4", "a/x:6", "b:1", "b:3"}));
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[3].begin, 4u);
    EXPECT_EQ(folders[3].end, 6u);
}

}  // namespace
