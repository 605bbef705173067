// SPDX-License-Identifier: GPL-3.0-or-later
// Free words in the title of a file name: the title is what stands before
// the first "(" or "[", less the byte in front of that bracket.
//
// Every case starts from the defaults with row 0 turned into the tag "Demo",
// included, 5 points; the other rows are empty and off, DEFAULT 0 and not
// excluded, case-sensitive, wildcards off.

#include "engine/text_scoring.h"

#include <iterator>
#include <string>

#include "engine_test_support.h"

namespace {

using varevor::DEFAULT_ROW;
using varevor::g_wildCardFlag3;
using varevor::textOptionStruct;
using varevor_test::EngineTest;
using varevor_test::SetText;

void SetRow(int row, const char* tag, int include, int exclude, int points) {
    SetText(textOptionStruct.textTag[row], tag);
    textOptionStruct.textInclude[row] = include;
    textOptionStruct.textExclude[row] = exclude;
    textOptionStruct.textPoints[row] = points;
}

void DemoRow() { SetRow(0, "Demo", 1, 0, 5); }

struct TextCase {
    const char* label;
    void (*setup)();  // changes on top of the "Demo" row, or nullptr
    std::string name;
    int points;
    bool excluded;
};

const TextCase kTextCases[] = {
    {"tag in the title", nullptr, "Game Demo (U).zip", 5, false},
    {"tag at the start of the title", nullptr, "Demo Game (U).zip", 5, false},
    {"tag inside a word", nullptr, "GameDemos (U).zip", 5, false},
    {"square bracket ends the title too", nullptr, "Game Demo [!] (U).zip", 5, false},
    {"first bracket of either kind ends the title", nullptr, "Game [!] Demo (U).zip", 0, false},
    {"case counts", nullptr, "Game demo (U).zip", 0, false},
    {"case folded", [] { textOptionStruct.caseSensitive = 0; }, "Game demo (U).zip", 5, false},
    {"case folded on the tag too",
     [] {
         textOptionStruct.caseSensitive = 0;
         SetRow(0, "dEMO", 1, 0, 5);
     },
     "GAME DEMO (U).zip", 5, false},
    {"folding touches only a..z",
     [] {
         textOptionStruct.caseSensitive = 0;
         SetRow(0, "\xE9t\xE9", 1, 0, 5);
     },
     "\xC9T\xC9 (U).zip", 0, false},
    {"word in parentheses is not searched", nullptr, "Game (U) (Demo).zip", 0, false},
    {"no bracket: whole name, extension included", nullptr, "Game Demo.zip", 5, false},
    {"extension found in a name without brackets", [] { SetRow(1, "zip", 1, 0, 3); }, "Game.zip", 3,
     false},
    {"extension not in the title of a tagged name", [] { SetRow(1, "zip", 1, 0, 3); },
     "Game (U).zip", 0, false},
    {"byte before the bracket dropped even if no blank", nullptr, "GameDemo(U).zip", 0, false},
    {"byte before the bracket dropped, tag still whole", nullptr, "GameDemo (U).zip", 5, false},
    {"name starting with a bracket has no title", nullptr, "(Demo) Game.zip", 0, false},
    {"bracket as second byte leaves no title", nullptr, "D(Demo) Game.zip", 0, false},

    // Wildcards: the pattern must cover the whole title.
    {"wildcards: exact title", [] { g_wildCardFlag3 = 1; }, "Demo (U).zip", 5, false},
    {"wildcards: word inside a longer title", [] { g_wildCardFlag3 = 1; }, "Game Demo (U).zip", 0,
     false},
    {"wildcards: starred pattern",
     [] {
         g_wildCardFlag3 = 1;
         SetRow(0, "*Demo*", 1, 0, 5);
     },
     "Game Demo (U).zip", 5, false},
    {"wildcards: starred pattern, case folded",
     [] {
         g_wildCardFlag3 = 1;
         textOptionStruct.caseSensitive = 0;
         SetRow(0, "*demo*", 1, 0, 5);
     },
     "GAME DEMO (U).zip", 5, false},
    {"without wildcards a star is literal", [] { SetRow(0, "*Demo*", 1, 0, 5); },
     "Game Demo (U).zip", 0, false},
    {"region and option wildcard flags do not reach text",
     [] {
         varevor::g_wildCardFlag = 1;
         varevor::g_wildCardFlag2 = 1;
     },
     "Game Demo (U).zip", 5, false},

    // The last matching included row gives the points.
    {"later matching row wins over a higher one", [] { SetRow(3, "Game", 1, 0, 2); },
     "Game Demo (U).zip", 2, false},
    {"later matching row wins over a lower one",
     [] {
         SetRow(0, "Game", 1, 0, 2);
         SetRow(3, "Demo", 1, 0, 5);
     },
     "Game Demo (U).zip", 5, false},
    {"later row that does not match changes nothing", [] { SetRow(3, "Beta", 1, 0, 2); },
     "Game Demo (U).zip", 5, false},
    {"matching row that is off is passed over", [] { SetRow(3, "Game", 0, 0, 2); },
     "Game Demo (U).zip", 5, false},
    {"negative points", [] { SetRow(0, "Demo", 1, 0, -50); }, "Game Demo (U).zip", -50, false},
    {"no match gives the DEFAULT points", [] { textOptionStruct.textPoints[DEFAULT_ROW] = -3; },
     "Game (U).zip", -3, false},
    {"DEFAULT tag is never compared", [] { SetRow(DEFAULT_ROW, "Game", 1, 0, 7); },
     "Game Demo (U).zip", 5, false},

    // Exclusion.
    {"excluding row after an included match",
     [] {
         SetRow(2, "Game", 0, 1, 0);
         textOptionStruct.textPoints[DEFAULT_ROW] = 4;
     },
     "Game Demo (U).zip", 4, true},
    {"excluding row before an included match",
     [] {
         SetRow(0, "Game", 0, 1, 0);
         SetRow(1, "Demo", 1, 0, 5);
     },
     "Game Demo (U).zip", 0, true},
    {"row both included and excluded", [] { SetRow(0, "Demo", 1, 1, 5); }, "Game Demo (U).zip", 0,
     true},
    {"excluding row that does not match", [] { SetRow(2, "Beta", 0, 1, 0); }, "Game Demo (U).zip",
     5, false},
    {"excluded DEFAULT row takes unmatched titles",
     [] {
         textOptionStruct.textExclude[DEFAULT_ROW] = 1;
         textOptionStruct.textPoints[DEFAULT_ROW] = 6;
     },
     "Game (U).zip", 6, true},
    {"excluded DEFAULT row spares matched titles",
     [] { textOptionStruct.textExclude[DEFAULT_ROW] = 1; }, "Game Demo (U).zip", 5, false},

    // An empty tag occurs in every title, but covers only an empty one.
    {"empty tag matches any title", [] { SetRow(1, "", 1, 0, 7); }, "Anything (U).zip", 7, false},
    {"empty tag matches an empty title", [] { SetRow(1, "", 1, 0, 7); }, "(U) Game.zip", 7, false},
    {"empty pattern covers only an empty title",
     [] {
         g_wildCardFlag3 = 1;
         SetRow(1, "", 1, 0, 7);
     },
     "Game (U).zip", 0, false},
    {"empty pattern on an empty title",
     [] {
         g_wildCardFlag3 = 1;
         SetRow(1, "", 1, 0, 7);
     },
     "(U) Game.zip", 7, false},
};

class TextScoringTest : public EngineTest {};

TEST_F(TextScoringTest, TextTable) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(c.label) + ": \"" + c.name + "\"");
        varevor::ClearAllSettings();
        varevor::InitOptions();
        DemoRow();
        if (c.setup != nullptr) c.setup();
        int exclude = 12345;
        EXPECT_EQ(varevor::GetTextRank(c.name.c_str(), &exclude), c.points);
        if (c.excluded) {
            EXPECT_NE(exclude, 0);
        } else {
            EXPECT_EQ(exclude, 0);
        }
    }
}

TEST_F(TextScoringTest, DefaultRowHasNoEffect) {
    // On the defaults the "Demo" row is neither included nor excluded.
    int exclude = 1;
    EXPECT_EQ(varevor::GetTextRank("Game Demo (U).zip", &exclude), 0);
    EXPECT_EQ(exclude, 0);
}

TEST_F(TextScoringTest, TagBeyondByte199OfTheTitleCounts) {
    DemoRow();
    const std::string name = std::string(220, 'a') + " Demo (U).zip";
    int exclude = 1;
    EXPECT_EQ(varevor::GetTextRank(name.c_str(), &exclude), 5);
    EXPECT_EQ(exclude, 0);

    // A title that ends right at byte 254 of the longest name.
    const std::string longest = std::string(250, 'b') + "Demo" + "c";
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_EQ(varevor::GetTextRank(longest.c_str(), &exclude), 5);
}

TEST_F(TextScoringTest, CaseFoldingLeavesTheTagsAlone) {
    DemoRow();
    textOptionStruct.caseSensitive = 0;
    int exclude = 0;
    varevor::GetTextRank("game demo (U).zip", &exclude);
    EXPECT_STREQ(textOptionStruct.textTag[0], "Demo");
}

}  // namespace
