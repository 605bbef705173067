// SPDX-License-Identifier: GPL-3.0-or-later
// The Options panel's live results with a clone list: the titles of one
// game are one game there too, as in the run; without a list each title is
// a game of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/live_results.h"
#include "engine/clone_list.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"

namespace {

namespace fs = std::filesystem;

// A source folder of its own, removed at the end.
struct Source {
    Source() {
        std::string pattern = (fs::temp_directory_path() / "varevor-live-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Source() { fs::remove_all(path); }
    fs::path path;
};

TEST(LiveResultsGroupsTest, TheTitlesOfOneGameAreOneGameAsInTheRun) {
    Source source;
    for (const char* name :
         {"Contra III - The Alien Wars (U).zip", "Contra Spirits (J).zip", "Cybernator (U).zip"}) {
        std::ofstream(source.path / name) << name;
    }
    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    varevor::SetFieldText(settings.optionStruct.extension[0], "zip");
    settings.optionStruct.extEnabled[0] = 1;
    auto list = std::make_shared<varevor::CloneList>();
    list->name = "SNES";
    varevor::CloneGroup group{"Contra III - The Alien Wars", {}};
    for (const char* title : {"Contra III - The Alien Wars", "Contra Spirits"}) {
        varevor::CloneTitle entry;
        entry.searchTerm = title;
        group.titles.push_back(entry);
    }
    list->groups.push_back(group);

    for (const bool withList : {true, false}) {
        varevor::LiveResults live;
        if (withList) live.SetGameLists({{"", {list, "named"}}}, {});
        ASSERT_TRUE(live.Open(source.path.string(), settings)) << live.problem();
        const varevor::LiveOutcome& outcome = live.Update(settings);
        std::vector<std::string> winners;
        for (const varevor::LiveGame& game : outcome.games) winners.push_back(game.winner);
        if (withList) {
            EXPECT_EQ(winners, (std::vector<std::string>{"Contra III - The Alien Wars (U).zip",
                                                         "Cybernator (U).zip"}));
        } else {
            EXPECT_EQ(winners.size(), 3u);
        }
    }
}

// The choice the main window keeps (here a list file) is taken over the
// names the panel lists, as the run takes it; none keeps every title apart.
TEST(LiveResultsGroupsTest, TheRunsChoiceOfListIsTakenOverTheListedNames) {
    Source source;
    for (const char* name : {"Contra III - The Alien Wars (U).zip", "Contra Spirits (J).zip"}) {
        std::ofstream(source.path / name) << name;
    }
    Source lists;
    const fs::path file = lists.path / "snes.json";
    std::ofstream(file) << R"({"description": {"name": "SNES"}, "variants": [{"group":
        "Contra III - The Alien Wars", "titles": [{"searchTerm": "Contra III - The Alien Wars"},
        {"searchTerm": "Contra Spirits"}]}]})";
    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    varevor::SetFieldText(settings.optionStruct.extension[0], "zip");
    settings.optionStruct.extEnabled[0] = 1;

    struct Case {
        varevor::CloneListSetting::Mode mode;
        std::size_t games;
    };
    for (const Case& test : {Case{varevor::CloneListSetting::Mode::File, 1},
                             Case{varevor::CloneListSetting::Mode::None, 2}}) {
        varevor::CloneListSetting setting;
        setting.mode = test.mode;
        setting.value = file.string();
        varevor::LiveResults live;
        live.SetCloneListSetting(setting, lists.path);
        ASSERT_TRUE(live.Open(source.path.string(), settings)) << live.problem();
        EXPECT_EQ(live.Update(settings).games.size(), test.games)
            << "mode " << static_cast<int>(test.mode);
    }
}

// Beyond the limit of a flat run by the classic settings the live results
// cut as that run cuts; where the run takes every file (a preset, a tree:
// limit 0) they take every file too.
TEST(LiveResultsGroupsTest, TheFileLimitIsTheRunsLimit) {
    Source source;
    const int files = varevor::MAX_ROM_FILES + 3;
    for (int i = 0; i < files; ++i) {
        std::ofstream(source.path / ("Game " + std::to_string(i) + " (U).zip")).flush();
    }
    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    varevor::SetFieldText(settings.optionStruct.extension[0], "zip");
    settings.optionStruct.extEnabled[0] = 1;
    const struct {
        int limit;  // -1: never set
        int scored;
    } cases[] = {{-1, varevor::MAX_ROM_FILES}, {0, files}, {40000, 40000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        varevor::LiveResults live;
        if (c.limit >= 0) live.SetFileLimit(c.limit);
        ASSERT_TRUE(live.Open(source.path.string(), settings)) << live.problem();
        EXPECT_EQ(live.Update(settings).candidates, c.scored);
    }
}

}  // namespace
