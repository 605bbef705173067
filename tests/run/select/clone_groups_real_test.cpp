// SPDX-License-Identifier: GPL-3.0-or-later
// Grouping by the published clone lists on the real No-Intro, Redump and
// GoodTools name lists, kept as users keep them (one-file zips, discs with
// their sheets, one folder per system in a tree): the named games come out
// as one game with one copy, no game loses its only copy, and every file
// outside the lists' groups is chosen as it was without them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "engine/selection.h"
#include "run/run_values.h"
#include "run/select/game_groups.h"
#include "run/select/sort_names.h"
#include "settings/clone_list_file.h"
#include "settings/presets.h"
#include "tests/support/name_lists.h"

namespace varevor_test {
namespace {

using varevor::Candidate;

struct System {
    const char* names;      // the name list of bench/data
    const char* cloneList;  // the clone list's set name (its file's name)
    const char* extension;
};

const System NO_INTRO_AND_REDUMP[] = {
    {"no-intro-nintendo-snes.txt.gz", "Nintendo - Super Nintendo Entertainment System (No-Intro)",
     ".zip"},
    {"no-intro-nintendo-nes.txt.gz", "Nintendo - Nintendo Entertainment System (No-Intro)", ".zip"},
    {"no-intro-nintendo-gba.txt.gz", "Nintendo - Game Boy Advance (No-Intro)", ".zip"},
    {"redump-sega-saturn.txt.gz", "Sega - Saturn (Redump)", ".cue"},
    {"redump-sega-cd.txt.gz", "Sega - Mega CD & Sega CD (Redump)", ".cue"},
};

const System GOODTOOLS[] = {
    {"goodtools-sega-game-gear.txt.gz", "Sega - Game Gear (No-Intro)", ".zip"},
    {"goodtools-sega-master-system.txt.gz", "Sega - Master System - Mark III (No-Intro)", ".zip"},
    {"goodtools-nec-pc-engine.txt.gz", "NEC - PC Engine - TurboGrafx-16 (No-Intro)", ".zip"},
    {"goodtools-atari-2600.txt.gz", "Atari - Atari 2600 (No-Intro)", ".zip"},
};

// One selection over a tree of systems, with or without their lists.
struct Choice {
    std::vector<Candidate> candidates;
    std::vector<varevor::RomRecord> records;
    std::vector<int32_t> winners;
    varevor::GameGroups groups;

    bool Chosen(std::size_t i) const { return records[i].resultCode == varevor::RESULT_WILL_COPY; }
};

varevor::SelectionSettings PresetSettings(const char* name) {
    varevor::Preset preset;
    std::string error;
    EXPECT_TRUE(varevor::LoadPreset(name, preset, error)) << error;
    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    varevor::ApplyPreset(preset, settings);
    return settings;
}

// The systems' names as a tree: one folder per system, named as its list.
std::vector<Candidate> Tree(const std::vector<System>& systems) {
    std::vector<Candidate> candidates;
    for (const System& system : systems) {
        for (const std::string& name : NameList(system.names)) {
            Candidate candidate{name + system.extension, system.cloneList};
            if (std::string(system.extension) == ".cue")
                candidate.kind = varevor::CandidateKind::DiscSheet;
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

varevor::FolderCloneLists ListsOf(const std::vector<System>& systems) {
    varevor::FolderCloneLists lists;
    for (const System& system : systems) {
        auto list = std::make_shared<varevor::CloneList>();
        std::string error;
        const std::string file =
            std::string(VAREVOR_CLONE_LISTS_DIR) + "/" + system.cloneList + ".json";
        EXPECT_TRUE(varevor::ReadCloneListFile(file, *list, error)) << error;
        lists[system.cloneList] = {list, "named as the folder"};
    }
    return lists;
}

Choice Choose(const varevor::SelectionSettings& settings, std::vector<Candidate> candidates,
              const varevor::FolderCloneLists* lists) {
    Choice choice;
    choice.candidates = std::move(candidates);
    if (lists != nullptr) {
        choice.groups = varevor::GroupByGame(settings.releaseRules, *lists, {}, choice.candidates);
    } else {
        varevor::SortFileNames(settings.releaseRules, choice.candidates);
    }
    varevor::ParseFilenames(settings, choice.candidates, choice.records, &choice.groups);
    for (varevor::RomRecord& record : choice.records) record.artPoints = 0;
    choice.winners =
        varevor::FindBestRoms(settings, choice.candidates, choice.records, &choice.groups);
    return choice;
}

// The game of a chosen file: its folder, its group and its game tags.
using GameKey = std::tuple<std::string, int32_t, std::string>;

// Every group that had a copy keeps exactly one (one release of discs).
// A file outside the groups is chosen exactly as without them, unless
// files of its set went to groups: the rest of such a set is a game of its
// own and keeps one copy.
void ExpectNoGameLost(const varevor::SelectionSettings& settings, const Choice& before,
                      const Choice& after) {
    const varevor::ReleaseRules& rules = settings.releaseRules;
    std::map<std::string, std::size_t> atBefore;  // by folder and name
    for (std::size_t i = 0; i < before.candidates.size(); ++i) {
        const Candidate& c = before.candidates[i];
        atBefore[c.directory + "/" + c.name] = i;
    }
    std::set<int32_t> splitSets;  // sets of before that lost files to groups
    for (std::size_t i = 0; i < after.candidates.size(); ++i) {
        const Candidate& c = after.candidates[i];
        if (after.groups.GroupAt(i) >= 0)
            splitSets.insert(before.records[atBefore.at(c.directory + "/" + c.name)].setNumber);
    }
    std::map<GameKey, std::set<std::string>> releasesOf;  // per game after
    std::set<GameKey> hadCopy;
    int grouped = 0;
    for (std::size_t i = 0; i < after.candidates.size(); ++i) {
        const Candidate& c = after.candidates[i];
        const std::size_t was = atBefore.at(c.directory + "/" + c.name);
        const int32_t group = after.groups.GroupAt(i);
        const bool split = splitSets.count(before.records[was].setNumber) != 0;
        if (group < 0 && !split) {
            EXPECT_EQ(after.Chosen(i), before.Chosen(was)) << c.directory << ": " << c.name;
            continue;
        }
        grouped += group >= 0 ? 1 : 0;
        // A group's game, or the rest of a split set as its own.
        const GameKey game{c.directory, group >= 0 ? group : -1 - after.records[i].setNumber,
                           varevor::GameTagsKeyOf(rules, c.name)};
        if (group >= 0 && before.Chosen(was)) hadCopy.insert(game);
        if (group < 0 && after.records[i].resultCode != varevor::RESULT_EXCLUDED &&
            after.records[i].resultCode != varevor::RESULT_LOW_POINTS) {
            hadCopy.insert(game);
        }
        if (!after.Chosen(i)) continue;
        std::string release;
        releasesOf[game].insert(varevor::DiscRelease(c.name, release, rules.namesAsText) ? release
                                                                                         : c.name);
    }
    EXPECT_GT(grouped, 0);
    for (const GameKey& game : hadCopy) {
        const auto found = releasesOf.find(game);
        ASSERT_NE(found, releasesOf.end()) << std::get<0>(game) << ": a game lost every copy";
        EXPECT_EQ(found->second.size(), 1u) << std::get<0>(game) << ": " << *found->second.begin();
    }
}

// The chosen names of a folder whose names start with one of the titles.
std::vector<std::string> ChosenOf(const Choice& choice, const std::string& directory,
                                  const std::vector<std::string>& titles) {
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < choice.candidates.size(); ++i) {
        const Candidate& c = choice.candidates[i];
        if (c.directory != directory || !choice.Chosen(i)) continue;
        for (const std::string& title : titles) {
            if (c.name.rfind(title + " (", 0) == 0) chosen.push_back(c.name);
        }
    }
    return chosen;
}

TEST(CloneGroupsRealTest, NoIntroAndRedumpCollectionsKeepOneCopyOfEveryGame) {
    const varevor::SelectionSettings settings = PresetSettings("no-intro");
    const std::vector<System> systems(std::begin(NO_INTRO_AND_REDUMP),
                                      std::end(NO_INTRO_AND_REDUMP));
    const varevor::FolderCloneLists lists = ListsOf(systems);
    const Choice before = Choose(settings, Tree(systems), nullptr);
    const Choice after = Choose(settings, Tree(systems), &lists);
    ExpectNoGameLost(settings, before, after);

    const std::string snes = NO_INTRO_AND_REDUMP[0].cloneList;
    struct Named {
        std::vector<std::string> titles;
        std::string chosen;
    };
    const Named named[] = {
        {{"Contra III - The Alien Wars", "Contra Spirits", "Super Probotector - Alien Rebels"},
         "Contra III - The Alien Wars (USA).zip"},
        {{"EarthBound", "Mother 2 - Gyiyg no Gyakushuu"}, "EarthBound (USA).zip"},
        {{"Super Mario All-Stars", "Super Mario Collection"}, "Super Mario All-Stars (USA).zip"},
    };
    for (const Named& game : named) {
        EXPECT_GE(ChosenOf(before, snes, game.titles).size(), 2u) << game.chosen;
        EXPECT_EQ(ChosenOf(after, snes, game.titles), std::vector<std::string>{game.chosen});
    }
    EXPECT_LT(after.winners.size(), before.winners.size());
}

TEST(CloneGroupsRealTest, GoodToolsCollectionsKeepOneCopyOfEveryGame) {
    const varevor::SelectionSettings settings = PresetSettings("goodtools");
    const std::vector<System> systems(std::begin(GOODTOOLS), std::end(GOODTOOLS));
    const varevor::FolderCloneLists lists = ListsOf(systems);
    const Choice before = Choose(settings, Tree(systems), nullptr);
    const Choice after = Choose(settings, Tree(systems), &lists);
    ExpectNoGameLost(settings, before, after);
}

}  // namespace
}  // namespace varevor_test
