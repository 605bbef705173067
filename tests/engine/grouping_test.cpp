// SPDX-License-Identifier: GPL-3.0-or-later
// Sort order of names, set keys, and the parse stage that scores the sorted
// names and numbers their sets.

#include "engine/grouping.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

using varevor_test::EngineTest;
using varevor_test::SetText;

int Sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
    std::string a;
    std::string b;
    int sign;
};

const CompareCase kCompareCases[] = {
    {"", "", 0},
    {"", "a", -1},
    {"abc", "ABC", 0},
    {"Game (U).zip", "GAME (u).ZIP", 0},
    {"Game", "Game (U)", -1},
    {"a", "B", -1},  // folded: "A" < "B", although 'a' > 'B' as bytes
    {"b", "A", 1},
    {" ", "(", -1},
    {"(", ".", -1},
    {".", "0", -1},
    {"9", "A", -1},
    {"Game (U).zip", "Game 2 (U).zip", -1},
    {"Game 2 (U).zip", "Game [b1].zip", -1},
    {"Game [b1].zip", "Game.zip", -1},
    {"[", "z", 1},  // "[" sorts after every letter, lower case too
    {"a_", "aZ", 1},
    {"`", "a", 1},
    {"\xE9", "z", 1},     // bytes are compared unsigned
    {"\xE9", "\xC9", 1},  // only a..z are folded
};

class GroupingTest : public EngineTest {
protected:
    // Loads the names, runs the parse stage and returns the set numbers.
    std::vector<int> SetNumbersOf(std::initializer_list<std::string> names) {
        LoadNames(names);
        EXPECT_EQ(varevor::ParseFilenames(settings, candidates, records), 0);
        EXPECT_EQ(records.size(), names.size());
        std::vector<int> sets;
        for (const varevor::RomRecord& record : records) sets.push_back(record.setNumber);
        return sets;
    }
};

// A table of fixed-width name fields, as the comparator of the name sort
// receives them.
using NameField = char[varevor::FILE_NAME_FIELD_LEN];

TEST_F(GroupingTest, StringCompareOrder) {
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
        EXPECT_EQ(Sign(varevor::StringCompare(c.a.c_str(), c.b.c_str())), c.sign);
        EXPECT_EQ(Sign(varevor::StringCompare(c.b.c_str(), c.a.c_str())), -c.sign);
    }
}

TEST_F(GroupingTest, StringCompareSeesPastByte199) {
    const std::string stem(205, 'a');
    const std::string x = stem + "X (U).zip";
    const std::string y = stem + "Y (U).zip";
    EXPECT_LT(varevor::StringCompare(x.c_str(), y.c_str()), 0);
    EXPECT_GT(varevor::StringCompare(y.c_str(), x.c_str()), 0);
    EXPECT_EQ(varevor::StringCompare(x.c_str(), x.c_str()), 0);
}

TEST_F(GroupingTest, SortWithComparisonFunction) {
    const std::vector<std::string> sorted = {
        "game (E).zip", "Game (U).zip", "Game 2 (U).zip", "Game [b1].zip",
        "Game.zip",     "GameBoy.zip",  "Game_X.zip",
    };
    NameField fileNameArray[7];
    const char* unsorted[] = {"Game_X.zip",   "Game.zip",       "Game [b1].zip", "GameBoy.zip",
                              "Game (U).zip", "Game 2 (U).zip", "game (E).zip"};
    for (std::size_t i = 0; i < std::size(unsorted); ++i) SetText(fileNameArray[i], unsorted[i]);
    std::qsort(fileNameArray, sorted.size(), sizeof fileNameArray[0], varevor::Comparison_Function);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(std::string(fileNameArray[i]), sorted[i]) << "position " << i;
    }
}

TEST_F(GroupingTest, ComparisonFunctionIsStringCompare) {
    NameField fileNameArray[3];
    SetText(fileNameArray[0], "Game (U).zip");
    SetText(fileNameArray[1], "game (u).ZIP");
    SetText(fileNameArray[2], "Game.zip");
    EXPECT_EQ(varevor::Comparison_Function(fileNameArray[0], fileNameArray[1]), 0);
    EXPECT_EQ(varevor::Comparison_Function(fileNameArray[0], fileNameArray[2]),
              varevor::StringCompare(fileNameArray[0], fileNameArray[2]));
    EXPECT_LT(varevor::Comparison_Function(fileNameArray[0], fileNameArray[2]), 0);
    EXPECT_GT(varevor::Comparison_Function(fileNameArray[2], fileNameArray[0]), 0);
}

struct SetCase {
    std::string a;
    std::string b;
    int same;
};

const SetCase kSetCases[] = {
    {"Game (U) [!].zip", "Game (E).zip", 1},
    {"Game (E).zip", "game (J).zip", 1},  // case is ignored
    {"Game (U).zip", "Game [a].zip", 1},  // both keys "Game "
    {"Game.zip", "Game (U).zip", 0},      // "Game" vs "Game "
    {"Game(U).zip", "Game (U).zip", 0},
    {"Game [!] (U).zip", "Game [a].zip", 0},  // the first "(" wins over an earlier "["
    {"Game [a] (U).zip", "Game [a] (E).zip", 1},
    {"Game [a].zip", "Game [!].zip", 1},
    {"Dr. Game.zip", "Dr. Other.zip", 1},  // cut at the first "."
    {"Game.v1 (U).zip", "Game.v1 (E).zip", 1},
    {"Game.v1 (U).zip", "Game.v2 (U).zip", 0},  // "(" comes before "." as a marker
    {"Game", "Game", 1},
    {"Game", "game", 1},
    {"Game", "Game2", 0},
    {"Game", "Game.zip", 1},
    {"(Demo) Game.zip", "", 1},  // empty keys
    {"[a] Game.zip", "", 1},
    {".hidden", "", 1},
    {"(Demo) Game.zip", "[b] Other.zip", 1},
    {"Game (U).zip", "Game (U).zip", 1},
    {"Game (U).zip", "Game 2 (U).zip", 0},
};

TEST_F(GroupingTest, InSameSetKeys) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE("\"" + c.a + "\" and \"" + c.b + "\"");
        EXPECT_EQ(varevor::InSameSet(settings.releaseRules, c.a.c_str(), c.b.c_str()), c.same);
        EXPECT_EQ(varevor::InSameSet(settings.releaseRules, c.b.c_str(), c.a.c_str()), c.same);
    }
}

TEST_F(GroupingTest, InSameSetSeesKeysPastByte199) {
    const std::string stem(205, 'k');
    EXPECT_EQ(varevor::InSameSet(settings.releaseRules, (stem + "X (U).zip").c_str(),
                                 (stem + "Y (U).zip").c_str()),
              0);
    EXPECT_EQ(varevor::InSameSet(settings.releaseRules, (stem + "X (U).zip").c_str(),
                                 (stem + "X [!].zip").c_str()),
              1);
}

TEST_F(GroupingTest, ParseNumbersNeighbouringSets) {
    const std::initializer_list<std::string> names = {
        "Game (E).zip", "game (J).zip",  "Game (U) [!].zip", "Game 2 (U).zip", "Game [b1].zip",
        "Game.zip",     "Other (U).zip", "Other (U).zip",    "Other [!].zip",  "Zed.zip",
    };
    // The names are given in sorted order, as the run hands them over.
    std::vector<std::string> list(names);
    for (std::size_t i = 1; i < list.size(); ++i) {
        ASSERT_LE(varevor::StringCompare(list[i - 1].c_str(), list[i].c_str()), 0) << list[i];
    }
    // "Game (U).zip" .. "Game [b1].zip" share a key but are not neighbours.
    EXPECT_EQ(SetNumbersOf(names), (std::vector<int>{1, 1, 1, 2, 3, 4, 5, 5, 5, 6}));
}

TEST_F(GroupingTest, ParseGivesLeadingEmptyKeysSetZero) {
    EXPECT_EQ(SetNumbersOf({"(Demo) Game.zip", "(Demo) Other.zip", ".hidden", "Game (U).zip",
                            "Game (U) [!].zip"}),
              (std::vector<int>{0, 0, 0, 1, 1}));
    // "[" sorts after the letters, so bracketed names lead only before "_".
    EXPECT_EQ(SetNumbersOf({"[a] Game.zip", "[b] Other.zip", "_x (U).zip"}),
              (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(SetNumbersOf({"Game (U).zip", "Game [!].zip"}), (std::vector<int>{1, 1}));
    // An empty key later in the list is just another key.
    EXPECT_EQ(SetNumbersOf({"Game (U).zip", "(Demo).zip", "[x].zip"}), (std::vector<int>{1, 2, 2}));
}

TEST_F(GroupingTest, ParseSeesKeysPastByte199) {
    const std::string stem(205, 'n');
    EXPECT_EQ(SetNumbersOf({stem + "X (E).zip", stem + "X (U).zip", stem + "Y (U).zip"}),
              (std::vector<int>{1, 1, 2}));
}

TEST_F(GroupingTest, ParseStoresPointsAndExclusion) {
    varevor::OptionSettings& optionStruct = settings.optionStruct;
    varevor::TextSettings& textOptionStruct = settings.textOptionStruct;
    optionStruct.regionExclude[4] = 1;   // "J"
    optionStruct.optionExclude[9] = 1;   // "b"
    optionStruct.regionPoints[10] = -1;  // DEFAULT of the region table
    SetText(textOptionStruct.textTag[0], "Demo");
    textOptionStruct.textInclude[0] = 1;
    textOptionStruct.textPoints[0] = 5;
    SetText(textOptionStruct.textTag[1], "Beta");
    textOptionStruct.textExclude[1] = 1;
    textOptionStruct.textPoints[10] = -2;  // DEFAULT of the text table

    struct Expected {
        std::string name;
        int region, option, text, exclude;
    };
    const Expected expected[] = {
        {"Game (J) [!].zip", -1, 10, -2, 1},      // region row excludes
        {"Game (U) [b].zip", 10, 0, -2, 1},       // option row excludes
        {"Game Beta (U) [a].zip", 10, 8, -2, 1},  // text row excludes
        {"Game Demo (U) [a].zip", 10, 8, 5, 0},  {"Game (U) [!].zip", 10, 10, -2, 0},
        {"Game (E).zip", -1, 9, -2, 0},
    };
    const int count = static_cast<int>(std::size(expected));
    for (int i = 0; i < count; ++i) {
        candidates.push_back(varevor::Candidate{expected[i].name});
        // Left over from an earlier run: the parse stage must reset the flag
        // and leave the fields that later stages own.
        records.push_back({77, 77, 77, 77, 2, 31, 4, 123});
    }
    ASSERT_EQ(varevor::ParseFilenames(settings, candidates, records), 0);
    ASSERT_EQ(records.size(), candidates.size());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].name);
        const varevor::RomRecord& r = records[i];
        EXPECT_EQ(r.regionPoints, expected[i].region);
        EXPECT_EQ(r.optionPoints, expected[i].option);
        EXPECT_EQ(r.textPoints, expected[i].text);
        EXPECT_EQ(r.excludeFlag, expected[i].exclude);
        EXPECT_EQ(r.artPoints, 31);
        EXPECT_EQ(r.resultCode, 4);
        EXPECT_EQ(r.totalPoints, 123);
        EXPECT_EQ(candidates[i].name, expected[i].name);
    }
}

// The records follow the candidates handed over: a record left from an
// earlier, longer list is not scored as if it had a name.
TEST_F(GroupingTest, ParseOfNoNamesLeavesNoRecords) {
    records.push_back({5, 6, 7, 8, 1, 9, 3, 10});
    EXPECT_EQ(varevor::ParseFilenames(settings, candidates, records), 0);
    EXPECT_TRUE(records.empty());

    records.assign(2, varevor::RomRecord{5, 6, 7, 8, 1, 9, 3, 10});
    LoadNames({"Game (U).zip"});
    EXPECT_EQ(varevor::ParseFilenames(settings, candidates, records), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].setNumber, 1);
    EXPECT_EQ(records[0].regionPoints, 10);
    EXPECT_EQ(records[0].excludeFlag, 0);
}

}  // namespace
