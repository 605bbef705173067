// SPDX-License-Identifier: GPL-3.0-or-later
// Which clone list each collection folder uses: auto takes the list named
// as the folder or the one the folder's real names clearly match, and none
// for invented names; a name or a file gives one list to every folder; the
// user's own lists win over the shipped ones, and a list that cannot be
// read is named and left out.

#include "settings/clone_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/clone_list_file.h"
#include "tests/support/fixture_files.h"
#include "tests/support/name_lists.h"

namespace {

namespace fs = std::filesystem;
using varevor::Candidate;
using varevor::CloneListSetting;

// Appends to the candidates, so several calls build one collection of many folders. The names come
// without an extension, and it is added here.
void AddFolder(std::vector<Candidate>& candidates, const std::vector<std::string>& names,
               const std::string& directory, const std::string& extension) {
    for (const std::string& name : names) candidates.emplace_back(name + extension, directory);
}

// Gives 800 names with ordinary region tags. If no list is chosen for them, the reason can be
// neither their form nor their number, only that their titles are in no list.
std::vector<std::string> InventedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        names.push_back("Quorblax Adventure " + std::to_string(i) + " (USA)");
        names.push_back("Zintor no Densetsu " + std::to_string(i) + " (Japan)");
    }
    return names;
}

// Leaves value and givenBy at their defaults, as auto takes no name or file.
CloneListSetting Auto() {
    CloneListSetting setting;
    setting.mode = CloneListSetting::Mode::Auto;
    return setting;
}

// All folders go into one call, and each must get its own list. The text in how tells whether the
// folder's name or its contents decided.
TEST(CloneLists, AutoPicksTheListOfEachFolder) {
    struct Folder {
        std::string directory;
        std::vector<std::string> names;
        std::string list;  // the list's set name; empty for none
        std::string how;
    };
    // The first two folders hold too little to go by, so their own names decide: a date may stand
    // where the list has "(No-Intro)", and only the last part of "sets/Sega - Saturn (Redump)"
    // counts. A folder called "roms" says nothing, so there the names inside are compared with the
    // lists.
    const std::vector<Folder> folders = {
        {"Nintendo - Super Nintendo Entertainment System (20240101-000000)",
         {"Some Game (USA)", "Another Game (Japan)"},
         "Nintendo - Super Nintendo Entertainment System (No-Intro)",
         "named as the folder"},
        {"sets/Sega - Saturn (Redump)",
         {"A Game (Japan)"},
         "Sega - Saturn (Redump)",
         "named as the folder"},
        {"a/roms", varevor_test::NameList("no-intro-nintendo-snes.txt.gz"),
         "Nintendo - Super Nintendo Entertainment System (No-Intro)", "match it best"},
        {"b/roms", varevor_test::NameList("no-intro-nintendo-nes.txt.gz"),
         "Nintendo - Nintendo Entertainment System (No-Intro)", "match it best"},
        {"c/roms", varevor_test::NameList("no-intro-nintendo-gba.txt.gz"),
         "Nintendo - Game Boy Advance (No-Intro)", "match it best"},
        {"d/roms", varevor_test::NameList("redump-sega-saturn.txt.gz"), "Sega - Saturn (Redump)",
         "match it best"},
        {"e/roms", varevor_test::NameList("redump-sega-cd.txt.gz"),
         "Sega - Mega CD & Sega CD (Redump)", "match it best"},
        {"", InventedNames(), "", "no list"},
    };
    std::vector<Candidate> candidates;
    for (const Folder& folder : folders)
        AddFolder(candidates, folder.names, folder.directory, ".zip");
    // The temporary data folder is empty and holds no lists of the user's, so only the shipped
    // ones compete.
    varevor_test::TempFolder data;
    std::vector<std::string> problems;
    const auto chosen =
        varevor::ChooseCloneLists(Auto(), candidates, data.path(), problems, data.path() / "roms");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Every directory has an entry, also the one without a list: there the pointer is null and how
    // gives the reason.
    ASSERT_EQ(chosen.size(), folders.size());
    for (const Folder& folder : folders) {
        const auto found = chosen.find(folder.directory);
        ASSERT_NE(found, chosen.end()) << folder.directory;
        EXPECT_NE(found->second.how.find(folder.how), std::string::npos)
            << folder.directory << ": " << found->second.how;
        if (folder.list.empty()) {
            EXPECT_EQ(found->second.list, nullptr) << folder.directory;
        } else {
            ASSERT_NE(found->second.list, nullptr) << folder.directory;
            // The file's name without ".json" is the set name, so the stem shows which shipped
            // file was taken.
            EXPECT_EQ(fs::path(found->second.list->file).stem().string(), folder.list);
        }
    }
}

// Guards the lower bound of the matching: 20 real titles among 820 names are about 2 in 100, and
// such a chance overlap must not choose a list.
TEST(CloneLists, AFewMatchingNamesPickNoList) {
    // Twenty real SNES titles among invented ones are too few to go by.
    std::vector<std::string> names = InventedNames();
    varevor_test::TempFolder data;
    varevor::CloneList snesList;
    std::string error;
    ASSERT_TRUE(varevor::ReadCloneListFile(
        fs::path(VAREVOR_SOURCE_CLONE_LIST_DIR) /
            "Nintendo - Super Nintendo Entertainment System (No-Intro).json",
        snesList, error));
    // One title is taken from each of the first 20 groups, so these are 20 different games and not
    // many names of a few.
    int added = 0;
    for (const auto& group : snesList.groups) {
        if (added == 20) break;
        names.push_back(group.titles.front().searchTerm + " (USA)");
        ++added;
    }
    std::vector<Candidate> candidates;
    AddFolder(candidates, names, "roms", ".sfc");
    std::vector<std::string> problems;
    const auto chosen = varevor::ChooseCloneLists(Auto(), candidates, data.path(), problems);
    // The folder still has its entry; at() would throw if it were missing, which is not the same
    // as a null list.
    EXPECT_EQ(chosen.at("roms").list, nullptr) << chosen.at("roms").how;
}

// FolderNameMatch gives 0 for no match and otherwise a number that is larger the more exactly the
// names agree.
TEST(CloneLists, FolderNamesMatchTheirSet) {
    struct Case {
        const char* folder;
        const char* list;
        bool matches;
    };
    // Upper and lower case and a closing part in parentheses, such as a date or the set's source,
    // make no difference. The rest has to agree as a whole: "Game Boy" and "Game Boy Color" begin
    // alike but must not match, whichever of them is the folder.
    const Case cases[] = {
        {"Nintendo - Game Boy (20240101-000000)", "Nintendo - Game Boy (No-Intro)", true},
        {"nintendo - game boy", "Nintendo - Game Boy (No-Intro)", true},
        {"Nintendo - Game Boy (No-Intro)", "Nintendo - Game Boy (No-Intro)", true},
        {"Nintendo - Game Boy Color (20240101)", "Nintendo - Game Boy (No-Intro)", false},
        {"Nintendo - Game Boy", "Nintendo - Game Boy Color (No-Intro)", false},
        {"Sega - Saturn (2024-05-01)", "Sega - Saturn (Redump)", true},
        {"roms", "Sega - Saturn (Redump)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(varevor::FolderNameMatch(c.folder, c.list) != 0, c.matches) << c.folder;
    }
    // The longer set name is the more exact one.
    EXPECT_GT(varevor::FolderNameMatch("Nintendo - Game Boy Advance (Multiboot) (20240101)",
                                       "Nintendo - Game Boy Advance (Multiboot) (No-Intro)"),
              varevor::FolderNameMatch("Nintendo - Game Boy Advance (Multiboot) (20240101)",
                                       "Nintendo - Game Boy Advance (No-Intro)"));
}

// It bears the name of a shipped list, and its single group "Own" is what tells the two apart in
// the test below.
const char* kOwnList = R"j({"description": {"name": "Nintendo - Game Boy (No-Intro)"},
    "variants": [{"group": "Own", "titles": [{"searchTerm": "Own"}, {"searchTerm": "Mine"}]}]})j";

// With a named list or a file the contents of the folders play no part: each folder gets the same
// result, be it a list or none.
TEST(CloneLists, NamedAndFileChoicesGiveOneListToEveryFolder) {
    varevor_test::TempFolder data;
    const fs::path own = data.Make("clonelists");
    varevor_test::WriteFile(own / "Nintendo - Game Boy (No-Intro).json", kOwnList);
    // This file is broken in every case but is a problem only where it has to be opened. A list
    // found by its file name needs no look into the others; a search by the name in the
    // description reads them and so meets it.
    varevor_test::WriteFile(own / "Broken (No-Intro).json", "{");
    const std::vector<Candidate> candidates = {{"A (USA).gb", ""}, {"B (USA).gb", "sub"}};
    struct Case {
        CloneListSetting::Mode mode;
        std::string value;
        std::string groupOfFirst;  // empty: no list
        std::vector<std::string> problems;
    };
    // "*" accepts whatever list was found and checks only that there is one. For "No Such System"
    // two problems are expected in this order: the broken file met during the search, then the
    // name that was not found.
    const std::vector<Case> cases = {
        // The user's own list wins over the shipped one of that file name.
        {CloneListSetting::Mode::Named, "nintendo - game boy (no-intro)", "Own", {}},
        // A description's name names a list too.
        {CloneListSetting::Mode::Named, "Atari - Lynx (No-Intro)", "*", {"Broken"}},
        {CloneListSetting::Mode::Named, "No Such System", "", {"Broken", "No Such System"}},
        {CloneListSetting::Mode::File,
         (own / "Nintendo - Game Boy (No-Intro).json").string(),
         "Own",
         {}},
        {CloneListSetting::Mode::File, (own / "missing.json").string(), "", {"missing.json"}},
        {CloneListSetting::Mode::None, "", "", {}},
    };
    for (const Case& c : cases) {
        CloneListSetting setting;
        setting.mode = c.mode;
        setting.value = c.value;
        // The text in how repeats this, so that a report can say where the choice came from:
        // "given by --clone-list".
        setting.givenBy = "--clone-list";
        std::vector<std::string> problems;
        const auto chosen = varevor::ChooseCloneLists(setting, candidates, data.path(), problems);
        ASSERT_EQ(chosen.size(), 2u) << c.value;
        // This compares pointers and not contents: both folders share one list object.
        EXPECT_EQ(chosen.at("").list, chosen.at("sub").list) << c.value;
        if (c.groupOfFirst.empty()) {
            EXPECT_EQ(chosen.at("").list, nullptr) << c.value;
        } else {
            ASSERT_NE(chosen.at("").list, nullptr) << c.value;
            EXPECT_EQ(chosen.at("").how, "given by --clone-list");
            if (c.groupOfFirst != "*") {
                EXPECT_EQ(chosen.at("").list->groups.at(0).name, c.groupOfFirst);
            }
        }
        // The sizes must agree before the loop, which indexes the expected problems by the
        // position of the real ones; their order counts too.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.value;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
        }
    }
}

// Auto looks at the user's lists as well, so it meets the broken one. That gives one problem with
// the full path, and the choice goes on among the lists that could be read.
TEST(CloneLists, AListThatCannotBeReadIsNamedAndAutoGoesOn) {
    varevor_test::TempFolder data;
    const fs::path own = data.Make("clonelists");
    // This is valid JSON whose "variants" has the wrong type, so the list is refused for its
    // content and not for its syntax.
    varevor_test::WriteFile(own / "Broken (No-Intro).json", "{\"variants\": 3}");
    std::vector<Candidate> candidates;
    AddFolder(candidates, varevor_test::NameList("no-intro-nintendo-nes.txt.gz"), "", ".nes");
    std::vector<std::string> problems;
    const auto chosen =
        varevor::ChooseCloneLists(Auto(), candidates, data.path(), problems, data.path() / "roms");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find((own / "Broken (No-Intro).json").string()), std::string::npos)
        << problems[0];
    ASSERT_NE(chosen.at("").list, nullptr);
    EXPECT_EQ(chosen.at("").list->name, "Nintendo - Nintendo Entertainment System (No-Intro)");
}

// The mode is read from the text alone. An ending of ".json" in any case makes it a file, whether
// or not that file exists; an empty text means the same as "none"; a text that is no keyword and
// has no such ending is the name of a list.
TEST(CloneLists, TheSettingsTextsNameTheirModes) {
    struct Case {
        const char* text;
        CloneListSetting::Mode mode;
    };
    const Case cases[] = {
        {"", CloneListSetting::Mode::None},
        {"none", CloneListSetting::Mode::None},
        {"Auto", CloneListSetting::Mode::Auto},
        {"Sega - Saturn (Redump)", CloneListSetting::Mode::Named},
        {"my lists/snes.json", CloneListSetting::Mode::File},
        {"snes.JSON", CloneListSetting::Mode::File},
    };
    for (const Case& c : cases) EXPECT_EQ(varevor::CloneListModeOf(c.text), c.mode) << c.text;
}

TEST(CloneLists, TheShippedListsAreOffered) {
    varevor_test::TempFolder data;
    const std::vector<std::string> names = varevor::CloneListNames(data.path());
    // The data folder is empty, so the names are those of the shipped lists alone, as many as the
    // files counted in clone_list_file_test.cpp.
    EXPECT_EQ(names.size(), 92u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Sega - Saturn (Redump)"), names.end());
}

}  // namespace
