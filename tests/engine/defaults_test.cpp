// SPDX-License-Identifier: GPL-3.0-or-later
// The defaults that InitOptions installs, and what it deliberately leaves.

#include <cstring>
#include <string>

#include "engine/release_rules.h"
#include "engine/tag_scoring.h"
#include "engine/text_scoring.h"
#include "engine_test_support.h"

namespace {

using varevor_test::EngineTest;
using varevor_test::SetText;

class DefaultsTest : public EngineTest {
protected:
    varevor::OptionSettings& optionStruct = settings.optionStruct;
    varevor::ArtSettings& artOptionStruct = settings.artOptionStruct;
    varevor::TextSettings& textOptionStruct = settings.textOptionStruct;
};

struct CodeRow {
    const char* code;
    int include;
    int exclude;
    int points;
};

const CodeRow kRegionRows[varevor::SETTINGS_ROWS] = {
    {"U", 1, 0, 10}, {"4", 1, 0, 9}, {"PD", 1, 0, 5},      {"1", 1, 0, 4},
    {"J", 1, 0, 4},  {"", 1, 0, 0},  {"", 0, 0, 0},        {"", 0, 0, 0},
    {"", 0, 0, 0},   {"", 0, 0, 0},  {"DEFAULT", 1, 0, 0},
};

const CodeRow kOptionRows[varevor::SETTINGS_ROWS] = {
    {"!", 1, 0, 10},  {"", 1, 0, 9},     {"a", 1, 0, 8},       {"f", 1, 0, 7},
    {"o", 1, 0, 6},   {"p", 1, 0, 5},    {"t", 1, 0, 4},       {"h", 1, 0, -10},
    {"x", 1, 0, -20}, {"b", 1, 0, -100}, {"DEFAULT", 1, 0, 0},
};

TEST_F(DefaultsTest, OnlyTheZipSlotIsEnabled) {
    EXPECT_EQ(optionStruct.extEnabled[0], 1);
    EXPECT_STREQ(optionStruct.extension[0], "zip");
    for (int row = 1; row < varevor::SETTINGS_ROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(optionStruct.extEnabled[row], 0);
        EXPECT_STREQ(optionStruct.extension[row], "");
    }
}

TEST_F(DefaultsTest, RegionAndOptionTables) {
    for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_STREQ(optionStruct.regionCode[row], kRegionRows[row].code);
        EXPECT_EQ(optionStruct.regionInclude[row], kRegionRows[row].include);
        EXPECT_EQ(optionStruct.regionExclude[row], kRegionRows[row].exclude);
        EXPECT_EQ(optionStruct.regionPoints[row], kRegionRows[row].points);
        EXPECT_STREQ(optionStruct.optionCode[row], kOptionRows[row].code);
        EXPECT_EQ(optionStruct.optionInclude[row], kOptionRows[row].include);
        EXPECT_EQ(optionStruct.optionExclude[row], kOptionRows[row].exclude);
        EXPECT_EQ(optionStruct.optionPoints[row], kOptionRows[row].points);
    }
    EXPECT_EQ(optionStruct.sumPoints, 0);
}

TEST_F(DefaultsTest, TextTableAndArt) {
    EXPECT_STREQ(textOptionStruct.textTag[0], "Demo");
    for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        if (row > 0) {
            EXPECT_STREQ(textOptionStruct.textTag[row], "");
        }
        EXPECT_EQ(textOptionStruct.textInclude[row], 0);
        EXPECT_EQ(textOptionStruct.textExclude[row], 0);
        EXPECT_EQ(textOptionStruct.textPoints[row], 0);
    }
    EXPECT_EQ(textOptionStruct.caseSensitive, 1);

    const int artPoints[varevor::ART_DIRS] = {20, 10, 5, 5, 5, 1, 1, 1};
    for (int dir = 0; dir < varevor::ART_DIRS; ++dir) {
        SCOPED_TRACE("art directory " + std::to_string(dir));
        EXPECT_EQ(artOptionStruct.artDirEnabled[dir], 0);
        EXPECT_STREQ(artOptionStruct.artDirectory[dir], "");
        EXPECT_EQ(artOptionStruct.artDirPoints[dir], artPoints[dir]);
    }
    EXPECT_EQ(artOptionStruct.artClearsExclusion, 0);
    EXPECT_EQ(artOptionStruct.artInTotal, 0);
    // The run settings beside the records start cleared.
    EXPECT_EQ(settings.pointCutoff, 0);
    EXPECT_EQ(settings.ignorePCFlag, 0);
    EXPECT_EQ(settings.wildCardFlag, 0);
    EXPECT_EQ(settings.wildCardFlag2, 0);
    EXPECT_EQ(settings.wildCardFlag3, 0);
    EXPECT_EQ(settings.releaseRules, varevor::ReleaseRules{});
}

TEST_F(DefaultsTest, InitOptionsOverwritesEarlierChanges) {
    // What a settings file or a panel may have changed is put back.
    optionStruct.extEnabled[4] = 1;
    SetText(optionStruct.extension[4], "7z");
    SetText(optionStruct.regionCode[0], "E");
    optionStruct.regionExclude[2] = 1;
    optionStruct.optionPoints[10] = 99;
    optionStruct.sumPoints = 1;
    artOptionStruct.artDirEnabled[3] = 1;
    SetText(artOptionStruct.artDirectory[3], "/art");
    artOptionStruct.artInTotal = 1;
    SetText(textOptionStruct.textTag[0], "Beta");
    SetText(textOptionStruct.textTag[10], "Junk");
    textOptionStruct.textInclude[10] = 1;
    textOptionStruct.textPoints[2] = 4;
    textOptionStruct.caseSensitive = 0;
    settings.releaseRules = varevor::ReleaseRules{false, true, {"S"}, true};

    varevor::InitOptions(settings);

    EXPECT_EQ(optionStruct.extEnabled[4], 0);
    EXPECT_STREQ(optionStruct.extension[4], "");
    EXPECT_STREQ(optionStruct.regionCode[0], "U");
    EXPECT_EQ(optionStruct.regionExclude[2], 0);
    EXPECT_EQ(optionStruct.optionPoints[10], 0);
    EXPECT_EQ(optionStruct.sumPoints, 0);
    EXPECT_EQ(artOptionStruct.artDirEnabled[3], 0);
    EXPECT_STREQ(artOptionStruct.artDirectory[3], "");
    EXPECT_EQ(artOptionStruct.artInTotal, 0);
    EXPECT_STREQ(textOptionStruct.textTag[0], "Demo");
    EXPECT_STREQ(textOptionStruct.textTag[10], "");
    EXPECT_EQ(textOptionStruct.textInclude[10], 0);
    EXPECT_EQ(textOptionStruct.textPoints[2], 0);
    EXPECT_EQ(textOptionStruct.caseSensitive, 1);
    EXPECT_EQ(settings.releaseRules, varevor::ReleaseRules{});
}

TEST_F(DefaultsTest, InitOptionsLeavesTextExcludeAndRunSettings) {
    textOptionStruct.textExclude[3] = 1;
    textOptionStruct.textExclude[10] = 1;
    settings.pointCutoff = 12;
    settings.ignorePCFlag = 1;
    settings.wildCardFlag = 1;
    settings.wildCardFlag2 = 1;
    settings.wildCardFlag3 = 1;

    varevor::InitOptions(settings);

    EXPECT_EQ(textOptionStruct.textExclude[3], 1);
    EXPECT_EQ(textOptionStruct.textExclude[10], 1);
    EXPECT_EQ(settings.pointCutoff, 12);
    EXPECT_EQ(settings.ignorePCFlag, 1);
    EXPECT_EQ(settings.wildCardFlag, 1);
    EXPECT_EQ(settings.wildCardFlag2, 1);
    EXPECT_EQ(settings.wildCardFlag3, 1);

    // From a fresh process state the column is all zero.
    varevor::SelectionSettings cleared{};
    varevor::InitOptions(cleared);
    const varevor::SelectionSettings fresh = varevor::DefaultSelectionSettings();
    for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
        EXPECT_EQ(cleared.textOptionStruct.textExclude[row], 0) << "row " << row;
        EXPECT_EQ(fresh.textOptionStruct.textExclude[row], 0) << "row " << row;
    }
}

// The default records are the bytes a first start installs, and making
// them leaves the settings in use alone (a panel computes them while the
// user's settings stay in force).
TEST_F(DefaultsTest, DefaultRecordsAreTheFirstStartsWithoutTouchingTheSettings) {
    const auto sameBytes = [](const auto& a, const auto& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    EXPECT_TRUE(sameBytes(varevor::DefaultOptionSettings(), optionStruct));
    EXPECT_TRUE(sameBytes(varevor::DefaultArtSettings(), artOptionStruct));
    EXPECT_TRUE(sameBytes(varevor::DefaultTextSettings(), textOptionStruct));

    SetText(optionStruct.regionCode[0], "E");
    SetText(artOptionStruct.artDirectory[1], "/art");
    textOptionStruct.textExclude[2] = 1;
    settings.releaseRules = varevor::ReleaseRules{false, true, {"S"}, true};
    const varevor::OptionSettings options = optionStruct;
    const varevor::ArtSettings art = artOptionStruct;
    const varevor::TextSettings text = textOptionStruct;
    const varevor::ReleaseRules rules = settings.releaseRules;

    EXPECT_STREQ(varevor::DefaultOptionSettings().regionCode[0], "U");
    EXPECT_STREQ(varevor::DefaultArtSettings().artDirectory[1], "");
    EXPECT_EQ(varevor::DefaultTextSettings().textExclude[2], 0);

    EXPECT_TRUE(sameBytes(optionStruct, options));
    EXPECT_TRUE(sameBytes(artOptionStruct, art));
    EXPECT_TRUE(sameBytes(textOptionStruct, text));
    EXPECT_EQ(settings.releaseRules, rules);
}

TEST_F(DefaultsTest, DefaultsRankNamesAsIntended) {
    int exclude = 0;
    // An untagged file ranks just below one marked "!".
    EXPECT_EQ(varevor::GetOptionRank(settings, "Game (U).zip", &exclude), 9);
    EXPECT_EQ(varevor::GetOptionRank(settings, "Game (U) [!].zip", &exclude), 10);
    // "Demo" is present but has no effect until a flag is set.
    EXPECT_EQ(varevor::GetTextRank(settings, "Game Demo (U).zip", &exclude), 0);
    EXPECT_EQ(exclude, 0);
    // The label of the DEFAULT row is no code.
    EXPECT_EQ(varevor::GetRegionRank(settings, "Game (DEFAULT).zip", &exclude), 0);
    EXPECT_EQ(exclude, 0);
}

}  // namespace
