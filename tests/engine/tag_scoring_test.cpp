// SPDX-License-Identifier: GPL-3.0-or-later
// Region codes "(U)" and option codes "[!]": points and exclusion verdicts
// for tables of file names, on the default tables and on changed ones.
//
// Default region rows: "U" 10, "4" 9, "PD" 5, "1" 4, "J" 4, "" 0 (row 5),
// all included; rows 6..9 empty and off; DEFAULT 0.
// Default option rows: "!" 10, "" 9, "a" 8, "f" 7, "o" 6, "p" 5, "t" 4,
// "h" -10, "x" -20, "b" -100, all included; DEFAULT 0.

#include "engine/tag_scoring.h"

#include <climits>
#include <iterator>
#include <string>

#include "engine_test_support.h"

namespace {

using varevor::DEFAULT_ROW;
using varevor_test::EngineTest;
using varevor_test::SetText;
using Settings = varevor::SelectionSettings;

// Exclusion outputs are checked only for zero / nonzero, as the parse stage
// reads them.
struct ScoreCase {
    const char* label;
    void (*setup)(Settings&);  // changes to the default tables, or nullptr
    std::string name;
    int points;
    bool excluded;
};

using Scorer = int (*)(const Settings&, const char*, int*);

void RunCases(Scorer scorer, const ScoreCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const ScoreCase& c = cases[i];
        SCOPED_TRACE(std::string(c.label) + ": \"" + c.name + "\"");
        Settings settings = varevor::DefaultSelectionSettings();
        if (c.setup != nullptr) c.setup(settings);
        // A stale value in the caller's int must not survive: the verdict is
        // written on every path.
        int exclude = 12345;
        EXPECT_EQ(scorer(settings, c.name.c_str(), &exclude), c.points);
        if (c.excluded) {
            EXPECT_NE(exclude, 0);
        } else {
            EXPECT_EQ(exclude, 0);
        }
    }
}

void SumMode(Settings& s) { s.optionStruct.sumPoints = 1; }

// Makes the rows that take untagged names and unmatched tags tell apart.
void DistinctFallbacks(Settings& s) {
    s.optionStruct.regionPoints[5] = 3;
    s.optionStruct.regionPoints[DEFAULT_ROW] = -7;
    s.optionStruct.optionPoints[1] = 9;
    s.optionStruct.optionPoints[DEFAULT_ROW] = -7;
}

const std::string kElevenTagsLastU = "Game (E) (E) (E) (E) (E) (E) (E) (E) (E) (E) (U).zip";
const std::string kTenTagsLastU = "Game (E) (E) (E) (E) (E) (E) (E) (E) (E) (U).zip";

const ScoreCase kRegionCases[] = {
    // Plain defaults.
    {"one code", nullptr, "Game (U) [!].zip", 10, false},
    {"highest of two codes", nullptr, "Game (J) (U).zip", 10, false},
    {"highest, order reversed", nullptr, "Game (U) (J).zip", 10, false},
    {"sum of two codes", SumMode, "Game (J) (U).zip", 14, false},
    {"sumPoints 2 acts as highest", [](Settings& s) { s.optionStruct.sumPoints = 2; },
     "Game (J) (U).zip", 10, false},
    {"code repeated, sum", SumMode, "Game (U) (U).zip", 20, false},
    {"code repeated, highest", nullptr, "Game (U) (U).zip", 10, false},
    {"two-letter code", nullptr, "Game (PD).zip", 5, false},
    {"code is compared whole", nullptr, "Game (PDX).zip", 0, false},
    {"prefix of a code", nullptr, "Game (P).zip", 0, false},
    {"numeric code", nullptr, "Game (1).zip", 4, false},

    // Untagged names go to the first row with an empty code (row 5).
    {"no parentheses", DistinctFallbacks, "Game [!].zip", 3, false},
    {"empty pair is no tag", DistinctFallbacks, "Game ().zip", 3, false},
    {"open without close", DistinctFallbacks, "Game (U.zip", 3, false},
    {"close without open", DistinctFallbacks, "Game U).zip", 3, false},
    {"brackets are not region tags", DistinctFallbacks, "Game [U].zip", 3, false},
    // Unmatched tags go to the DEFAULT row.
    {"unknown code", DistinctFallbacks, "Game (E).zip", -7, false},
    {"case counts", DistinctFallbacks, "Game (u).zip", -7, false},
    {"DEFAULT label is no code", DistinctFallbacks, "Game (DEFAULT).zip", -7, false},
    {"DEFAULT label adds nothing in sum mode",
     [](Settings& s) {
         s.optionStruct.sumPoints = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = 5;
     },
     "Game (U) (DEFAULT).zip", 10, false},
    {"unknown code beside a known one", DistinctFallbacks, "Game (E) (J).zip", 4, false},

    // A ")" ahead of the first "(" yields an empty tag, then the real one.
    {"stray close, highest", DistinctFallbacks, "Game) (U).zip", 10, false},
    {"stray close, sum",
     [](Settings& s) {
         DistinctFallbacks(s);
         s.optionStruct.sumPoints = 1;
     },
     "Game) (U).zip", 13, false},
    {"stray close alone is an empty tag", DistinctFallbacks, "Game) x (.zip", 3, false},
    {"stray close: empty tag passes over rows that are off",
     [](Settings& s) {
         DistinctFallbacks(s);
         SetText(s.optionStruct.regionCode[5], "E");
     },
     "Game) (J).zip", 4, false},
    {"empty pair then a tag", DistinctFallbacks, "Game () (J).zip", 4, false},
    // An empty pair is no tag at all: it neither takes the row of untagged
    // names nor adds that row's points (as an empty tag would).
    {"empty pair beside an unknown code", DistinctFallbacks, "Game () (E).zip", -7, false},
    {"empty pair then a tag, sum",
     [](Settings& s) {
         DistinctFallbacks(s);
         s.optionStruct.sumPoints = 1;
     },
     "Game () (J).zip", 4, false},
    {"tag holding a blank",
     [](Settings& s) {
         SetText(s.optionStruct.regionCode[6], "U, E");
         s.optionStruct.regionInclude[6] = 1;
         s.optionStruct.regionPoints[6] = 12;
     },
     "Game (U, E).zip", 12, false},

    // Only the first ten tags count.
    {"tenth tag counts", DistinctFallbacks, kTenTagsLastU, 10, false},
    {"eleventh tag ignored", DistinctFallbacks, kElevenTagsLastU, -7, false},
    {"eleventh tag's exclusion ignored", [](Settings& s) { s.optionStruct.regionExclude[0] = 1; },
     kElevenTagsLastU, 0, false},

    // Exclusion: any excluding row wins, the points are the DEFAULT row's.
    {"excluded code beside an included one",
     [](Settings& s) {
         s.optionStruct.regionExclude[4] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = 2;
     },
     "Game (J) (U).zip", 2, true},
    {"excluded code after an included one",
     [](Settings& s) {
         s.optionStruct.regionExclude[4] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = 2;
     },
     "Game (U) (J).zip", 2, true},
    {"excluded code in sum mode",
     [](Settings& s) {
         s.optionStruct.sumPoints = 1;
         s.optionStruct.regionExclude[4] = 1;
     },
     "Game (U) (J).zip", 0, true},
    {"row both included and excluded",
     [](Settings& s) {
         s.optionStruct.regionExclude[0] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = -1;
     },
     "Game (U).zip", -1, true},
    {"exclude flag of any nonzero value", [](Settings& s) { s.optionStruct.regionExclude[0] = -3; },
     "Game (U).zip", 0, true},
    {"excluded DEFAULT row takes unmatched tags",
     [](Settings& s) {
         s.optionStruct.regionExclude[DEFAULT_ROW] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = 6;
     },
     "Game (E).zip", 6, true},
    {"excluded DEFAULT row spares matched tags",
     [](Settings& s) { s.optionStruct.regionExclude[DEFAULT_ROW] = 1; }, "Game (E) (U).zip", 10,
     false},
    {"excluded DEFAULT row spares untagged names",
     [](Settings& s) { s.optionStruct.regionExclude[DEFAULT_ROW] = 1; }, "Game.zip", 0, false},
    {"matching row that is neither included nor excluded",
     [](Settings& s) {
         s.optionStruct.regionInclude[4] = 0;
         s.optionStruct.regionPoints[DEFAULT_ROW] = -2;
     },
     "Game (J).zip", -2, false},

    // The first empty-code row decides untagged names alone.
    {"first empty-code row off, later one on",
     [](Settings& s) {
         s.optionStruct.regionInclude[5] = 0;
         s.optionStruct.regionInclude[6] = 1;
         s.optionStruct.regionPoints[6] = 8;
         s.optionStruct.regionExclude[DEFAULT_ROW] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = -4;
     },
     "Game.zip", -4, false},
    {"first empty-code row excluded",
     [](Settings& s) {
         s.optionStruct.regionExclude[5] = 1;
         s.optionStruct.regionPoints[5] = 3;
     },
     "Game.zip", 3, true},
    {"first empty-code row excluded only",
     [](Settings& s) {
         s.optionStruct.regionInclude[5] = 0;
         s.optionStruct.regionExclude[5] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = 11;
     },
     "Game.zip", 11, true},
    {"no empty-code row at all",
     [](Settings& s) {
         for (int row = 5; row < 10; ++row) SetText(s.optionStruct.regionCode[row], "E");
         s.optionStruct.regionExclude[DEFAULT_ROW] = 1;
         s.optionStruct.regionPoints[DEFAULT_ROW] = 6;
     },
     "Game.zip", 6, true},

    // Region wildcards.
    {"wildcards off: pattern bytes are literal",
     [](Settings& s) { SetText(s.optionStruct.regionCode[0], "U*"); }, "Game (USA).zip", 0, false},
    {"wildcard pattern covers the tag",
     [](Settings& s) {
         s.wildCardFlag = 1;
         SetText(s.optionStruct.regionCode[0], "U*");
     },
     "Game (USA).zip", 10, false},
    {"wildcards on: plain code still whole", [](Settings& s) { s.wildCardFlag = 1; },
     "Game (USA).zip", 0, false},
    {"wildcards on: case counts", [](Settings& s) { s.wildCardFlag = 1; }, "Game (u).zip", 0,
     false},
    {"option wildcard flag does not reach regions",
     [](Settings& s) {
         s.wildCardFlag2 = 1;
         SetText(s.optionStruct.regionCode[0], "U*");
     },
     "Game (USA).zip", 0, false},
    {"star row ahead of the empty-code row takes untagged names",
     [](Settings& s) {
         s.wildCardFlag = 1;
         SetText(s.optionStruct.regionCode[0], "*");
         s.optionStruct.regionPoints[0] = 1;
         s.optionStruct.regionPoints[5] = 3;
     },
     "Game.zip", 1, false},
    {"star row without wildcards does not take untagged names",
     [](Settings& s) {
         SetText(s.optionStruct.regionCode[0], "*");
         s.optionStruct.regionPoints[0] = 1;
         s.optionStruct.regionPoints[5] = 3;
     },
     "Game.zip", 3, false},
    {"star row matches every tag",
     [](Settings& s) {
         s.wildCardFlag = 1;
         SetText(s.optionStruct.regionCode[0], "*");
         s.optionStruct.regionPoints[0] = 1;
     },
     "Game (E).zip", 1, false},
    {"star row and a code row, sum",
     [](Settings& s) {
         s.wildCardFlag = 1;
         s.optionStruct.sumPoints = 1;
         SetText(s.optionStruct.regionCode[0], "*");
         s.optionStruct.regionPoints[0] = 1;
     },
     "Game (J).zip", 5, false},
    {"star row and a code row, highest",
     [](Settings& s) {
         s.wildCardFlag = 1;
         SetText(s.optionStruct.regionCode[0], "*");
         s.optionStruct.regionPoints[0] = 1;
     },
     "Game (J).zip", 4, false},

    // Sums cannot wrap.
    {"sum saturates high",
     [](Settings& s) {
         s.optionStruct.sumPoints = 1;
         s.optionStruct.regionPoints[0] = INT_MAX;
         s.optionStruct.regionPoints[4] = INT_MAX;
     },
     "Game (U) (J).zip", INT_MAX, false},
    {"sum saturates low",
     [](Settings& s) {
         s.optionStruct.sumPoints = 1;
         s.optionStruct.regionPoints[0] = INT_MIN;
         s.optionStruct.regionPoints[4] = INT_MIN;
     },
     "Game (U) (J).zip", INT_MIN, false},
    {"large sum that fits",
     [](Settings& s) {
         s.optionStruct.sumPoints = 1;
         s.optionStruct.regionPoints[0] = INT_MAX;
         s.optionStruct.regionPoints[4] = -1;
     },
     "Game (U) (J).zip", INT_MAX - 1, false},
    {"highest of extreme values", [](Settings& s) { s.optionStruct.regionPoints[4] = INT_MAX; },
     "Game (U) (J).zip", INT_MAX, false},
};

const ScoreCase kOptionCases[] = {
    {"one code", nullptr, "Game (U) [!].zip", 10, false},
    {"untagged takes the empty-code row", nullptr, "Game (U).zip", 9, false},
    {"empty pair is no tag", nullptr, "Game [].zip", 9, false},
    {"parentheses are not option tags", nullptr, "Game (!).zip", 9, false},
    {"code with a number is no code", nullptr, "Game (U) [b1].zip", 0, false},
    {"wildcard code covers it",
     [](Settings& s) {
         s.wildCardFlag2 = 1;
         SetText(s.optionStruct.optionCode[9], "b*");
     },
     "Game (U) [b1].zip", -100, false},
    {"wildcards on: plain code still whole", [](Settings& s) { s.wildCardFlag2 = 1; },
     "Game (U) [b1].zip", 0, false},
    {"region wildcard flag does not reach options",
     [](Settings& s) {
         s.wildCardFlag = 1;
         SetText(s.optionStruct.optionCode[9], "b*");
     },
     "Game (U) [b1].zip", 0, false},
    {"negative points", nullptr, "Game [b].zip", -100, false},
    {"highest of two negatives", nullptr, "Game [x] [h].zip", -10, false},
    {"sum of two negatives", SumMode, "Game [x] [h].zip", -30, false},
    {"highest of two", nullptr, "Game [a][!].zip", 10, false},
    {"sum of two", SumMode, "Game [a][!].zip", 18, false},
    {"case counts", nullptr, "Game [T].zip", 0, false},
    {"DEFAULT points for an unknown code",
     [](Settings& s) { s.optionStruct.optionPoints[DEFAULT_ROW] = -5; }, "Game [z].zip", -5, false},
    {"stray close bracket gives an empty tag", nullptr, "Game] [!].zip", 10, false},
    {"stray close bracket, sum", SumMode, "Game] [!].zip", 19, false},
    {"excluded code",
     [](Settings& s) {
         s.optionStruct.optionExclude[9] = 1;
         s.optionStruct.optionPoints[DEFAULT_ROW] = 3;
     },
     "Game [!] [b].zip", 3, true},
    {"excluded empty-code row takes untagged names",
     [](Settings& s) { s.optionStruct.optionExclude[1] = 1; }, "Game (U).zip", 9, true},
    {"excluded DEFAULT row", [](Settings& s) { s.optionStruct.optionExclude[DEFAULT_ROW] = 1; },
     "Game [z].zip", 0, true},
    {"region exclusion does not reach options",
     [](Settings& s) { s.optionStruct.regionExclude[0] = 1; }, "Game (U) [!].zip", 10, false},
    {"sum saturates",
     [](Settings& s) {
         s.optionStruct.sumPoints = 1;
         s.optionStruct.optionPoints[0] = INT_MAX;
         s.optionStruct.optionPoints[2] = INT_MAX;
     },
     "Game [a] [!].zip", INT_MAX, false},
    // An empty pair is no tag, unlike the empty tag of a stray "]".
    {"empty bracket pair beside an unknown code", DistinctFallbacks, "Game (U) [] [zz].zip", -7,
     false},
    {"empty bracket pair beside a lower code", nullptr, "Game (U) [] [h].zip", -10, false},
};

class TagScoringTest : public EngineTest {};

TEST_F(TagScoringTest, RegionTable) {
    RunCases(varevor::GetRegionRank, kRegionCases, std::size(kRegionCases));
}

TEST_F(TagScoringTest, OptionTable) {
    RunCases(varevor::GetOptionRank, kOptionCases, std::size(kOptionCases));
}

TEST_F(TagScoringTest, RegionTagBeyondByte199Counts) {
    // Names are scored whole, up to the 255 bytes a name field holds.
    const std::string padded = std::string(200, 'x') + " (J).zip";
    int exclude = 1;
    EXPECT_EQ(varevor::GetRegionRank(settings, padded.c_str(), &exclude), 4);
    EXPECT_EQ(exclude, 0);

    // The longest name a field holds, closing bracket as its very last byte.
    const std::string longest = std::string(varevor::MAX_FILE_NAME_LEN - 3, 'y') + "(J)";
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_EQ(varevor::GetRegionRank(settings, longest.c_str(), &exclude), 4);

    settings.optionStruct.optionExclude[9] = 1;
    const std::string option = std::string(230, 'z') + " [b].zip";
    EXPECT_EQ(varevor::GetOptionRank(settings, option.c_str(), &exclude), 0);
    EXPECT_NE(exclude, 0);
}

TEST_F(TagScoringTest, LongCodeOf199BytesMatches) {
    const std::string code(199, 'Q');
    SetText(settings.optionStruct.regionCode[6], code);
    settings.optionStruct.regionInclude[6] = 1;
    settings.optionStruct.regionPoints[6] = 33;
    const std::string name = "G (" + code + ").zip";
    int exclude = 1;
    EXPECT_EQ(varevor::GetRegionRank(settings, name.c_str(), &exclude), 33);
    EXPECT_EQ(exclude, 0);
    // One byte more in the tag and it is another code.
    const std::string longer = "G (" + code + "Q).zip";
    EXPECT_EQ(varevor::GetRegionRank(settings, longer.c_str(), &exclude), 0);
}

TEST_F(TagScoringTest, ScoringLeavesTheSettingsAlone) {
    const varevor::OptionSettings before = settings.optionStruct;
    int exclude = 0;
    varevor::GetRegionRank(settings, "Game (J) (U) [!] [b].zip", &exclude);
    varevor::GetOptionRank(settings, "Game (J) (U) [!] [b].zip", &exclude);
    EXPECT_EQ(std::memcmp(&before, &settings.optionStruct, sizeof before), 0);
}

}  // namespace
