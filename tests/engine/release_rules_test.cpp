// SPDX-License-Identifier: GPL-3.0-or-later
// Rules about releases: the discs of one release, tags that mark a different
// game, and the tie-breaks among files of equal points. Names are real-looking
// No-Intro, Redump and GoodTools names.

#include "engine/release_rules.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine_test_support.h"

namespace {

using varevor_test::EngineTest;

class ReleaseRulesTest : public EngineTest {
protected:
    // Sorts the names as a run does, scores and selects them, and returns
    // the names marked WILL COPY, in the order of the winners.
    std::vector<std::string> Chosen(std::vector<std::string> names) {
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) {
                             return varevor::StringCompare(a.c_str(), b.c_str()) < 0;
                         });
        candidates.clear();
        for (const std::string& name : names) candidates.push_back(varevor::Candidate{name});
        varevor::ParseFilenames(settings, candidates, records);
        const std::vector<int32_t> winners = varevor::FindBestRoms(settings, candidates, records);
        std::vector<std::string> out;
        std::size_t willCopy = 0;
        for (const varevor::RomRecord& record : records) {
            if (record.resultCode == varevor::RESULT_WILL_COPY) ++willCopy;
        }
        EXPECT_EQ(willCopy, winners.size()) << "every chosen file is marked WILL COPY";
        for (const int32_t winner : winners) out.push_back(candidates[winner].name);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST(DiscTags, NamesThatDifferOnlyInTheDiscTagAreOneRelease) {
    const struct {
        const char* a;
        const char* b;
        bool bothDiscs;
        bool sameRelease;
    } cases[] = {
        {"Final Fantasy VII (USA) (Disc 1).chd", "Final Fantasy VII (USA) (Disc 3).chd", true,
         true},
        {"Policenauts (Japan) (Disc 1) (2M).chd", "policenauts (japan) (disc 2) (2m).chd", true,
         true},
        {"Lunar (Disc 1 of 2) (U).zip", "Lunar (Disc 2 of 2) (U).zip", true, true},
        {"Riven (CD1).zip", "Riven (CD2).zip", true, true},
        {"Phantasy Star (Disk A) [!].zip", "Phantasy Star (Disk B) [!].zip", true, true},
        {"Game (Side 1).zip", "Game (Side 2).zip", true, true},
        {"Myst (USA) (Disc 1).chd", "Myst (Europe) (Disc 2).chd", true, false},
        {"Myst (USA) (Disc 1).chd", "Myst (USA) (Disc 2).cue", true, false},
        {"Myst (USA) (Disc 1) (Rev 1).chd", "Myst (USA) (Disc 2).chd", true, false},
        {"Discworld (USA).chd", "Discworld II (USA).chd", false, false},
        {"Game (Disco) (USA).zip", "Game (Disc) (USA).zip", false, false},
        {"Game (CD-ROM) (USA).zip", "Game (Sidekick).zip", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        std::string releaseA = "untouched";
        std::string releaseB = "untouched";
        const bool discA = varevor::DiscRelease(c.a, releaseA);
        const bool discB = varevor::DiscRelease(c.b, releaseB);
        EXPECT_EQ(discA && discB, c.bothDiscs);
        EXPECT_EQ(discA && discB && releaseA == releaseB, c.sameRelease);
        if (!discA) {
            EXPECT_EQ(releaseA, "untouched");
        }
    }
}

TEST_F(ReleaseRulesTest, AWinningDiscBringsEveryDiscOfItsReleaseAndNoOther) {
    const Names names = {
        "Final Fantasy VII (Europe) (Disc 1).chd",
        "Final Fantasy VII (Europe) (Disc 2).chd",
        "Final Fantasy VII (USA) (Disc 1).chd",
        "Final Fantasy VII (USA) (Disc 2).chd",
        "Final Fantasy VII (USA) (Disc 3).chd",
        "Final Fantasy VII (Europe) (Disc 3).chd",
        "Grandia (USA) (Disc 1).chd",
        "Grandia (USA) (Disc 2).chd",
        "Tetris (USA).chd",
    };
    varevor_test::SetText(settings.optionStruct.extension[0], "chd");
    varevor_test::SetText(settings.optionStruct.regionCode[0], "USA");

    EXPECT_EQ(Chosen(names),
              (Names{"Final Fantasy VII (USA) (Disc 1).chd", "Final Fantasy VII (USA) (Disc 2).chd",
                     "Final Fantasy VII (USA) (Disc 3).chd", "Grandia (USA) (Disc 1).chd",
                     "Grandia (USA) (Disc 2).chd", "Tetris (USA).chd"}));

    settings.releaseRules.wholeDiscReleases = false;
    EXPECT_EQ(Chosen(names), (Names{"Final Fantasy VII (USA) (Disc 1).chd",
                                    "Grandia (USA) (Disc 1).chd", "Tetris (USA).chd"}));
}

TEST_F(ReleaseRulesTest, AnExcludedDiscIsNotBroughtBack) {
    settings.optionStruct.regionExclude[4] = 1;  // the "J" row
    EXPECT_EQ(Chosen({"Game (U) (Disc 1).zip", "Game (U) (Disc 2) (J).zip"}),
              (Names{"Game (U) (Disc 1).zip"}));
}

TEST(GameSeparation, SetKeysKeepDifferentGamesApart) {
    const std::vector<std::string> tags = {"C", "32X", "SG*"};
    const struct {
        const char* a;
        const char* b;
        bool sameSet;
    } cases[] = {
        {"Dr. Mario.zip", "Dr. Robotnik.zip", false},
        {"BIOS V1.30.zip", "BIOS V1.40.zip", false},
        {"Tetris DX (U) [C][!].zip", "Tetris DX (U) [!].zip", false},
        {"Tetris DX (U) [C][!].zip", "Tetris DX (J) [C].zip", true},
        {"Doom (32X) (U).zip", "Doom (U).zip", false},
        {"1941 - Counter Attack (J) (SGX).zip", "1941 - Counter Attack (J).zip", false},
        {"Game (U) [!].zip", "game (E).zip", true},
        {"Game [a1] (U).zip", "Game (U).zip", true},
        {"Game.zip", "Game (U).zip", false},
        {"Game (U) [c].zip", "Game (U).zip", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(varevor::SeparatingSetKey(c.a, tags) == varevor::SeparatingSetKey(c.b, tags),
                  c.sameSet);
    }
}

TEST_F(ReleaseRulesTest, GroupingIsTodaysUntilGamesAreKeptApart) {
    const Names names = {"Dr. Mario.zip", "Dr. Robotnik.zip", "Tetris DX (U) [!].zip",
                         "Tetris DX (U) [C][!].zip"};
    EXPECT_EQ(Chosen(names), (Names{"Dr. Mario.zip", "Tetris DX (U) [!].zip"}));
    EXPECT_EQ(varevor::InSameSet(settings.releaseRules, "Game [!] (U).zip", "Game [a].zip"), 0);

    settings.releaseRules.keepGamesApart = true;
    settings.releaseRules.gameTags = {"C"};
    // The run sorts by set key first, so that a set's names stand together.
    EXPECT_EQ(Chosen({"Dr. Mario.zip", "Dr. Robotnik.zip", "Tetris DX (U) [!].zip"}),
              (Names{"Dr. Mario.zip", "Dr. Robotnik.zip", "Tetris DX (U) [!].zip"}));
    EXPECT_EQ(varevor::InSameSet(settings.releaseRules, "Tetris DX (U) [!].zip",
                                 "Tetris DX (U) [C][!].zip"),
              0);
    EXPECT_EQ(varevor::InSameSet(settings.releaseRules, "Game [!] (U).zip", "Game [a].zip"), 1);
}

TEST(TieBreak, FewerTagsThenLaterRevision) {
    const struct {
        const char* a;
        const char* b;
        int preferred;  // 1: a, -1: b, 0: undecided
    } cases[] = {
        {"Double Dribble (USA) (Rev 1).zip", "Double Dribble (USA).zip", 1},
        {"Game (USA) (Rev 2).zip", "Game (USA) (Rev 1).zip", 1},
        {"Game (Europe) (Rev B).zip", "Game (Europe) (Rev A).zip", 1},
        {"Game (Japan) (REV01).zip", "Game (Japan) (REV00).zip", 1},
        {"Metroid (World) (REV-E).zip", "Metroid (World) (REV-D).zip", 1},
        {"Goomba (World) (v1.7).zip", "Goomba (World) (v1.1).zip", 1},
        {"Goomba (World) (v1.10).zip", "Goomba (World) (v1.9).zip", 1},
        {"Goomba (World) (v2).zip", "Goomba (World) (v1.9.9).zip", 1},
        {"Game (USA) (Version 1.2).zip", "Game (USA) (Version 1.1).zip", 1},
        {"Game (V1.1) (U).zip", "Game (V1.0) (U).zip", 1},
        {"Game (USA) (Sega Channel).zip", "Game (USA).zip", -1},
        {"Game (USA) (Proto).zip", "Game (USA) (Rev 1).zip", -1},
        {"Game (USA) (Virgin).zip", "Game (USA) (Vc).zip", 0},
        {"Sonic (USA, Europe) (Rev 1).zip", "Sonic (USA) (Rev 2).zip", 0},
        {"Game (USA).zip", "GAME (usa).zip", 0},
        {"Culdcept (Japan) (Rev B) (20M).zip", "Culdcept (Japan) (Rev A) (10M).zip", 1},
        {"Dead or Alive (Japan) (Rev A) (10M).zip", "Dead or Alive (Japan) (1M).zip", 1},
        {"Game (USA) (Rev 1).zip", "Game (USA) (Beta).zip", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        const int forward = varevor::CompareAsTieBreak(c.a, c.b);
        const int backward = varevor::CompareAsTieBreak(c.b, c.a);
        EXPECT_EQ((forward > 0) - (forward < 0), c.preferred);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.preferred);
    }
}

TEST_F(ReleaseRulesTest, TieBreaksDecideOnlyAmongEqualPoints) {
    const Names names = {"Sonic (USA) (Sega Channel).zip", "Sonic (USA).zip",
                         "Sonic (USA) (Rev 1).zip", "Sonic (Japan) (Beta).zip"};
    // Today: all score alike and the first in sort order wins.
    EXPECT_EQ(Chosen(names), (Names{"Sonic (Japan) (Beta).zip"}));

    settings.releaseRules.preferPlainRelease = true;
    EXPECT_EQ(Chosen(names), (Names{"Sonic (USA) (Rev 1).zip"}));

    // Points still come first: an included "Beta" row outscores the release.
    varevor_test::SetText(settings.optionStruct.regionCode[6], "Beta");
    settings.optionStruct.regionInclude[6] = 1;
    settings.optionStruct.regionPoints[6] = 1;
    EXPECT_EQ(Chosen(names), (Names{"Sonic (Japan) (Beta).zip"}));
}

}  // namespace
