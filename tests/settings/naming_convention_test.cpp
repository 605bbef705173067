// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a folder's naming convention from its names: the real No-Intro,
// Redump and GoodTools lists are told apart, mixed and untagged folders give
// no answer, and a suggestion is made only where the active preset does not
// fit and the folder's files say so.

#include "settings/naming_convention.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/preset_suggestion.h"
#include "tests/support/fixture_files.h"
#include "tests/support/name_lists.h"

namespace {

using varevor::NamingConvention;
using varevor_test::NameList;

// The first names of a list, each with an extension, as a folder listing
// would give them.
std::vector<std::string> FirstFiles(const std::string& list, std::size_t count) {
    // NameList gives the full list, and a count above its size leaves it whole. Without the size
    // check, resize would pad the list with empty names, which would then become ".zip".
    std::vector<std::string> names = NameList(list);
    if (names.size() > count) names.resize(count);
    for (std::string& name : names) name += ".zip";
    return names;
}

// The names without their tags: the titles alone say nothing.
std::vector<std::string> TitlesOnly(const std::vector<std::string>& names) {
    std::vector<std::string> titles;
    // Cuts at the first " (", which drops the extension too: "Aladdin (USA).zip" becomes
    // "Aladdin". Where there is no such part, find gives npos and substr keeps the whole name.
    for (const std::string& name : names) titles.push_back(name.substr(0, name.find(" (")));
    return titles;
}

// The first list is taken by value and extended, so the caller's list stays as it was and can be
// joined again with another.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(NamingConvention, RealListsAreToldApart) {
    // The Redump rows expect NoIntro: the detector gives one answer for both kinds of list.
    const struct {
        const char* list;
        NamingConvention expected;
    } cases[] = {
        {"no-intro-nintendo-nes.txt.gz", NamingConvention::NoIntro},
        {"no-intro-nintendo-snes.txt.gz", NamingConvention::NoIntro},
        {"no-intro-nintendo-gba.txt.gz", NamingConvention::NoIntro},
        {"redump-sega-cd.txt.gz", NamingConvention::NoIntro},
        {"redump-sega-saturn.txt.gz", NamingConvention::NoIntro},
        {"goodtools-sega-game-gear.txt.gz", NamingConvention::GoodTools},
        {"goodtools-sega-master-system.txt.gz", NamingConvention::GoodTools},
        {"goodtools-nec-pc-engine.txt.gz", NamingConvention::GoodTools},
        {"goodtools-atari-2600.txt.gz", NamingConvention::GoodTools},
    };
    for (const auto& c : cases) {
        // The whole list, and the part of it that a folder's sample holds.
        EXPECT_EQ(varevor::DetectNamingConvention(FirstFiles(c.list, 100000)), c.expected)
            << c.list;
        // The first 300 names alone must be enough for the same answer as the full list.
        EXPECT_EQ(varevor::DetectNamingConvention(FirstFiles(c.list, 300)), c.expected) << c.list;
    }
}

TEST(NamingConvention, MixedOrUntaggedFoldersGiveNoAnswer) {
    // With 400 names of one kind and 40 of the other, the foreign share is 40 of 440, one in
    // eleven or about 9 percent, and that must already prevent an answer. The figures hold only
    // while both lists have at least 400 names; with fewer than 40, the iterators below would run
    // past the end.
    const std::vector<std::string> noIntro = FirstFiles("no-intro-nintendo-snes.txt.gz", 400);
    const std::vector<std::string> goodTools = FirstFiles("goodtools-nec-pc-engine.txt.gz", 400);
    const std::vector<std::string> aFewGoodTools(goodTools.begin(), goodTools.begin() + 40);
    const std::vector<std::string> aFewNoIntro(noIntro.begin(), noIntro.begin() + 40);
    // Besides mixtures, the rows cover too little evidence. Two names with clear tags are not
    // enough, while the next test expects an answer from three, so the smallest sample that counts
    // lies between those numbers. An empty list is a valid input and gives Unclear as well.
    const struct {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"half and half", Joined(noIntro, goodTools)},
        {"No-Intro with one in eleven GoodTools", Joined(noIntro, aFewGoodTools)},
        {"GoodTools with one in eleven No-Intro", Joined(goodTools, aFewNoIntro)},
        {"titles without tags", TitlesOnly(Joined(noIntro, goodTools))},
        {"two No-Intro names", {"Aladdin (USA).zip", "Aladdin (Europe).zip"}},
        {"no names", {}},
        {"tags of neither", {"Doom (beta).zip", "Quake (final).zip", "Heretic (demo).zip"}},
    };
    for (const auto& c : cases) {
        // The label is printed rather than a name from the list, because one of the lists is
        // empty.
        EXPECT_EQ(varevor::DetectNamingConvention(c.names), NamingConvention::Unclear) << c.what;
    }
}

TEST(NamingConvention, TagsOfEachConventionCount) {
    // Each row has three names, enough for an answer. The rows vary the form of the tag: single
    // and multiple regions, languages and revisions on one side, short country codes on the other.
    // The last row has square brackets only, which must be enough for GoodTools without a country
    // code.
    const struct {
        std::vector<std::string> names;
        NamingConvention expected;
    } cases[] = {
        {{"Aladdin (USA).zip", "Aladdin (Japan, USA).zip", "Aladdin (USA) (Rev 1).zip"},
         NamingConvention::NoIntro},
        {{"Tetris (En,Fr,De).zip", "Columns (Europe).zip", "Klax (World).zip"},
         NamingConvention::NoIntro},
        {{"Aladdin (U) [!].zip", "Aladdin (J).zip", "Aladdin (UEB) [!].zip"},
         NamingConvention::GoodTools},
        {{"Aladdin [b1].zip", "Aladdin [!].zip", "Aladdin [T+Bra_ERTrans].zip"},
         NamingConvention::GoodTools},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::DetectNamingConvention(c.names), c.expected) << c.names.front();
    }
}

TEST(PresetSuggestion, OnlyWhereTheActivePresetDoesNotFit) {
    const std::vector<std::string> noIntro = FirstFiles("no-intro-nintendo-nes.txt.gz", 200);
    const std::vector<std::string> goodTools = FirstFiles("goodtools-sega-game-gear.txt.gz", 200);
    // The rows point at the two lists above instead of copying them, so those lists must outlive
    // the table. Each list is paired with its own preset, where no suggestion may come, and with
    // others, where one must.
    const struct {
        const std::vector<std::string>* names;
        const char* active;
        const char* suggested;  // "" for none
    } cases[] = {
        {&noIntro, "classic", "no-intro"},    {&noIntro, "", "no-intro"},
        {&noIntro, "goodtools", "no-intro"},  {&noIntro, "no-intro", ""},
        {&goodTools, "classic", "goodtools"}, {&goodTools, "goodtools", ""},
    };
    for (const auto& c : cases) {
        const std::optional<varevor::PresetSuggestion> suggestion =
            varevor::SuggestPreset(*c.names, c.active);
        // An absent suggestion is turned into an empty string, so that one comparison serves both
        // the rows with a suggestion and those without.
        EXPECT_EQ(suggestion ? suggestion->preset : std::string(), c.suggested) << c.active;
    }
    const std::optional<varevor::PresetSuggestion> suggestion =
        varevor::SuggestPreset(noIntro, "classic");
    // Stops the test here if there is no suggestion, since the next line dereferences it.
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(varevor::NamesLookLikeText(*suggestion), "The names look like No-Intro names");
}

TEST(PresetSuggestion, TheSampleHoldsTheFolderFilesUpToItsLimit) {
    varevor_test::TempFolder folder;
    for (const char* name : {"A (USA).zip", "B (USA).zip", "C (USA).zip"}) {
        varevor_test::WriteFile(folder.path() / name, "rom");
    }
    // A folder named like a dump is no file of the folder.
    folder.Make("D (U) [!].zip");
    std::vector<std::string> all = varevor::SampleFileNames(folder.path());
    // The order in which a directory lists its entries is not defined, so the names are sorted
    // before they are compared.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"A (USA).zip", "B (USA).zip", "C (USA).zip"}));
    // Only the number is checked: which two of the three files come first depends on the
    // directory's own order.
    EXPECT_EQ(varevor::SampleFileNames(folder.path(), 2).size(), 2u);
    // A folder that does not exist gives an empty sample, not an exception.
    EXPECT_TRUE(varevor::SampleFileNames(folder.path() / "missing").empty());
}

// A run over every folder below the source looks at their names too: the
// folders are listed, nearest first, up to the limit, and a link to a
// folder is not followed.
TEST(PresetSuggestion, ARecursiveSampleListsTheFoldersBelow) {
    varevor_test::TempFolder folder;
    // Lies beside the source, not below it, so its file can be reached only through the link made
    // further down. If links were followed, the name "Z (U) [!].zip" would turn up in the result.
    const std::filesystem::path elsewhere = folder.Make("elsewhere");
    varevor_test::WriteFile(elsewhere / "Z (U) [!].zip", "rom");
    const std::filesystem::path source = folder.Make("source");
    folder.Make("source/snes/deep");
    varevor_test::WriteFile(source / "A (USA).zip", "rom");
    varevor_test::WriteFile(source / "snes" / "B (USA).zip", "rom");
    varevor_test::WriteFile(source / "snes" / "deep" / "C (Japan).zip", "rom");
    std::filesystem::create_directory_symlink(elsewhere, source / "linked");
    // Every level holds exactly one file: A in the source, B one level down and C two levels down.
    // A limit of 2 therefore has a definite result, A and B, whatever order a directory lists its
    // entries in.
    const struct {
        bool belowToo;
        std::size_t limit;
        std::vector<std::string> expected;  // sorted
    } cases[] = {
        {false, 2000, {"A (USA).zip"}},
        {true, 2000, {"A (USA).zip", "B (USA).zip", "C (Japan).zip"}},
        {true, 2, {"A (USA).zip", "B (USA).zip"}},  // the nearest first
    };
    for (const auto& c : cases) {
        // Sorting hides the order of the visit; what the limit let in is still visible from which
        // names are present.
        std::vector<std::string> names = varevor::SampleFileNames(source, c.limit, c.belowToo);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected) << c.belowToo << " " << c.limit;
    }
}

}  // namespace
