// SPDX-License-Identifier: GPL-3.0-or-later
// Reading clone-list files: every shipped list parses, and small hand-made
// files show what each field becomes, what is counted as not applied, and
// that a broken file is refused with its name and the reason.

#include "settings/clone_list_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using varevor::CloneList;
using varevor::CloneNameType;

// ASSERT stops at the first list that cannot be read and prints the reader's reason; the checks
// after it rely on a list that was filled.
TEST(CloneListFile, EveryShippedListIsRead) {
    int files = 0;
    std::size_t groups = 0;
    // The iterator does not enter subfolders and promises no order, so only totals are compared
    // after the loop.
    for (const fs::directory_entry& entry : fs::directory_iterator(VAREVOR_SOURCE_CLONE_LIST_DIR)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        CloneList list;
        std::string error;
        ASSERT_TRUE(varevor::ReadCloneListFile(entry.path(), list, error)) << error;
        EXPECT_FALSE(list.name.empty()) << entry.path();
        EXPECT_EQ(list.file, entry.path().string());
        EXPECT_FALSE(list.groups.empty()) << list.name;
        groups += list.groups.size();
    }
    // Both totals are fixed numbers: adding or removing a shipped list means changing them here,
    // and also the 92 that clone_lists_test.cpp expects.
    EXPECT_EQ(files, 92);
    EXPECT_EQ(groups, 8834u);  // as SOURCES.md counts them
}

// Looks into one real list to show that titles with different names arrive in the same group,
// which a mere count of groups would not reveal.
TEST(CloneListFile, ThePublishedSnesListHoldsItsGroups) {
    CloneList list;
    std::string error;
    ASSERT_TRUE(varevor::ReadCloneListFile(
        fs::path(VAREVOR_SOURCE_CLONE_LIST_DIR) /
            "Nintendo - Super Nintendo Entertainment System (No-Intro).json",
        list, error))
        << error;
    // Without this flag the test would pass when the group is missing, as the checks inside the
    // loop would not run at all.
    bool found = false;
    for (const varevor::CloneGroup& group : list.groups) {
        if (group.name != "Contra III - The Alien Wars") continue;
        found = true;
        std::vector<std::string> terms;
        for (const auto& title : group.titles) terms.push_back(title.searchTerm);
        // The terms are searched for and not compared as a whole list, so the group may hold
        // further titles in any order.
        EXPECT_NE(std::find(terms.begin(), terms.end(), "Contra Spirits"), terms.end());
        EXPECT_NE(std::find(terms.begin(), terms.end(), "Super Probotector - Alien Rebels"),
                  terms.end());
    }
    EXPECT_TRUE(found);
}

// Wraps one or more variants, separated by commas, into a complete list text. The raw string needs
// its delimiter j because the text itself contains a parenthesis followed by a quote, which would
// end a plain raw string.
std::string Variants(const std::string& variants) {
    return R"j({"description": {"name": "Test - System (No-Intro)"}, "variants": [)j" + variants +
           "]}";
}

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns one. After a failure the caller goes on with whatever the list holds.
CloneList Parse(const std::string& text) {
    CloneList list;
    std::string error;
    EXPECT_TRUE(varevor::ParseCloneListText(text, "test.json", list, error)) << error;
    return list;
}

// One hand-made list covers the kinds of title that are applied in full: each nameType, given and
// missing priorities, a region filter, and supersets with and without titles beside them.
TEST(CloneListFile, TitlesKeepTheirPriorityNameTypeAndRegionFilters) {
    // Inside the raw string the two backslashes reach the JSON parser, which reads them as one.
    // The term is therefore the same as the ordinary literal "Game \\d+" in the table of expected
    // values.
    const CloneList list = Parse(Variants(R"j(
        {"group": "Game", "titles": [
            {"searchTerm": "Game"},
            {"searchTerm": "Game - Remix", "priority": 2},
            {"searchTerm": "Game \\d+", "nameType": "regex"},
            {"searchTerm": "Game (Japan) (Rev 1)", "nameType": "full"},
            {"searchTerm": "Game (Beta)", "nameType": "regionFree"},
            {"searchTerm": "Gemu", "filters": [
                {"conditions": {"matchRegions": ["Japan", "Asia"]},
                 "results": {"group": "Gemu (Japan)"}}]}],
         "supersets": [{"searchTerm": "Game - Special Edition", "priority": 3}]},
        {"group": "Only Supersets", "supersets": [{"searchTerm": "Deluxe"}]})j"));
    EXPECT_EQ(list.name, "Test - System (No-Intro)");
    EXPECT_EQ(list.file, "test.json");
    ASSERT_EQ(list.groups.size(), 2u);
    const auto& titles = list.groups[0].titles;
    // Six titles and one superset make 7. The size is asserted because the loop below uses the
    // same index for the table of expected values.
    ASSERT_EQ(titles.size(), 7u);
    struct Expected {
        const char* term;
        CloneNameType type;
        int priority;
    };
    // A missing nameType becomes Title and a missing priority becomes 1. The superset follows the
    // titles in the same vector as an ordinary title with its own priority, here 3.
    const Expected expected[] = {
        {"Game", CloneNameType::Title, 1},
        {"Game - Remix", CloneNameType::Title, 2},
        {"Game \\d+", CloneNameType::Regex, 1},
        {"Game (Japan) (Rev 1)", CloneNameType::Full, 1},
        {"Game (Beta)", CloneNameType::RegionFree, 1},
        {"Gemu", CloneNameType::Title, 1},
        {"Game - Special Edition", CloneNameType::Title, 3},
    };
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(titles[i].searchTerm, expected[i].term);
        EXPECT_EQ(titles[i].nameType, expected[i].type) << expected[i].term;
        EXPECT_EQ(titles[i].priority, expected[i].priority) << expected[i].term;
    }
    // Index 5 is "Gemu". Its filter keeps the regions in the order of the file, together with the
    // group that the title moves to.
    ASSERT_EQ(titles[5].filters.size(), 1u);
    EXPECT_EQ(titles[5].filters[0].regions, (std::vector<std::string>{"Japan", "Asia"}));
    EXPECT_EQ(titles[5].filters[0].group, "Gemu (Japan)");
    // A group that has only supersets is valid; they become its titles.
    EXPECT_EQ(list.groups[1].name, "Only Supersets");
    ASSERT_EQ(list.groups[1].titles.size(), 1u);
    EXPECT_EQ(list.groups[1].titles[0].searchTerm, "Deluxe");
    // All that the text contains is supported, so nothing may be reported as not applied.
    EXPECT_TRUE(list.notApplied.empty());
}

// Parts of a list that have no effect must not fail the file, yet must not vanish silently either:
// the parser counts them by kind and keeps one text for each.
TEST(CloneListFile, WhatIsNotAppliedIsCountedAndNamed) {
    struct Case {
        const char* variants;
        std::vector<std::string> notApplied;
    };
    // Two compilations give one text with the count 2. A filter with both languages and regions is
    // reported under matchLanguages, the condition that cannot be applied. In the last case "glob"
    // is no known type and "(" is no valid expression, so these two titles are left out and
    // counted separately.
    const Case cases[] = {
        {R"({"group": "A", "titles": [{"searchTerm": "A"}],
             "compilations": [{"searchTerm": "A & B"}, {"searchTerm": "A & C"}]})",
         {"2 compilations (kept as games of their own)"}},
        {R"({"group": "A", "titles": [{"searchTerm": "A", "filters": [
             {"conditions": {"matchString": "Beta"}, "results": {"group": "B"}},
             {"conditions": {"matchLanguages": ["Fr"], "matchRegions": ["Europe"]},
              "results": {"group": "C"}},
             {"conditions": {"regionOrder": {"higherRegions": ["Japan"]}},
              "results": {"priority": 1}}]}]})",
         {"1 filter on matchString (not applied)", "1 filter on matchLanguages (not applied)",
          "1 filter on regionOrder (not applied)"}},
        // Local names and categories change no grouping: nothing to say.
        {R"({"group": "A", "categories": ["Demos"], "titles": [{"searchTerm": "A",
             "localNames": {"english": "A"}, "categories": ["BIOS"], "filters": [
             {"conditions": {"matchLanguages": ["Fr"]},
              "results": {"localNames": {"french": "Le A"}}}]}]})",
         {}},
        {R"({"group": "A", "titles": [{"searchTerm": "A", "nameType": "glob"},
             {"searchTerm": "(", "nameType": "regex"}, {"searchTerm": "B"}]})",
         {"1 title of an unknown nameType (left out)",
          "1 title whose regular expression cannot be read (left out)"}},
    };
    for (const Case& c : cases) {
        const CloneList list = Parse(Variants(c.variants));
        EXPECT_EQ(list.notApplied, c.notApplied) << c.variants;
        // The group itself stays in the list in every case, even when some of its titles were left
        // out.
        ASSERT_EQ(list.groups.size(), 1u);
    }
}

// An error has to lead the user to the spot: it holds the path of the file and the reason, and the
// reason names the variant, group or title where one is known.
TEST(CloneListFile, ABrokenFileIsRefusedWithItsNameAndTheReason) {
    varevor_test::TempFolder folder;
    struct Case {
        const char* text;
        const char* reason;
    };
    // The place becomes more exact with what has been read: "variant 1", counted from 1, while
    // there is no group name, then the group, then group and title. A priority of 0 is refused
    // because 1 is the lowest.
    const Case cases[] = {
        {"{\"variants\": [", "is no JSON"},
        {"[]", "it is not a JSON object"},
        {R"({"description": {"name": "X"}})", "it has no \"variants\" list"},
        {R"({"variants": [{"titles": []}]})", "variant 1: group must be a text"},
        {R"({"variants": [{"group": "A", "titles": [{"searchTerm": 3}]}]})",
         "group \"A\": searchTerm must be a text"},
        {R"({"variants": [{"group": "A", "titles": [{"searchTerm": "A", "priority": 0}]}]})",
         "group \"A\", \"A\": priority must be a whole number of at least 1"},
        {R"({"variants": [{"group": "A", "titles": [{"searchTerm": "A", "filters": [
            {"conditions": {"matchRegions": "Japan"}, "results": {"group": "B"}}]}]}]})",
         "matchRegions must be a list"},
    };
    for (const Case& c : cases) {
        const fs::path file = folder.path() / "Broken - System (No-Intro).json";
        // Every case writes over the same file, so a reason can come only from the text of that
        // case.
        varevor_test::WriteFile(file, c.text);
        CloneList list;
        // The name is a marker: after a refusal it must still be there, so a caller never finds a
        // half-read list in place of its own.
        list.name = "untouched";
        std::string error;
        EXPECT_FALSE(varevor::ReadCloneListFile(file, list, error)) << c.text;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(list.name, "untouched");
    }
    // A missing file and a directory fail before there is any text to parse, and each has its own
    // reason, so neither is mistaken for bad JSON.
    CloneList list;
    std::string error;
    EXPECT_FALSE(varevor::ReadCloneListFile(folder.path() / "missing.json", list, error));
    EXPECT_NE(error.find("missing.json does not exist"), std::string::npos) << error;
    EXPECT_FALSE(varevor::ReadCloneListFile(folder.path(), list, error));
    EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
}

}  // namespace
