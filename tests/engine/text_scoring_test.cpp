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
using varevor_test::EngineTest;
using varevor_test::SetText;
using Settings = varevor::SelectionSettings;

void SetRow(Settings& s, int row, const char* tag, int include, int exclude, int points) {
    SetText(s.textOptionStruct.textTag[row], tag);
    s.textOptionStruct.textInclude[row] = include;
    s.textOptionStruct.textExclude[row] = exclude;
    s.textOptionStruct.textPoints[row] = points;
}

void DemoRow(Settings& s) { SetRow(s, 0, "Demo", 1, 0, 5); }

struct TextCase {
    const char* label;
    void (*setup)(Settings&);  // changes on top of the "Demo" row, or nullptr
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
    {"case folded", [](Settings& s) { s.textOptionStruct.caseSensitive = 0; }, "Game demo (U).zip",
     5, false},
    {"case folded on the tag too",
     [](Settings& s) {
         s.textOptionStruct.caseSensitive = 0;
         SetRow(s, 0, "dEMO", 1, 0, 5);
     },
     "GAME DEMO (U).zip", 5, false},
    {"folding touches only a..z",
     [](Settings& s) {
         s.textOptionStruct.caseSensitive = 0;
         SetRow(s, 0, "\xE9t\xE9", 1, 0, 5);
     },
     "\xC9T\xC9 (U).zip", 0, false},
    {"word in parentheses is not searched", nullptr, "Game (U) (Demo).zip", 0, false},
    {"no bracket: whole name, extension included", nullptr, "Game Demo.zip", 5, false},
    {"extension found in a name without brackets",
     [](Settings& s) { SetRow(s, 1, "zip", 1, 0, 3); }, "Game.zip", 3, false},
    {"extension not in the title of a tagged name",
     [](Settings& s) { SetRow(s, 1, "zip", 1, 0, 3); }, "Game (U).zip", 0, false},
    {"byte before the bracket dropped even if no blank", nullptr, "GameDemo(U).zip", 0, false},
    {"byte before the bracket dropped, tag still whole", nullptr, "GameDemo (U).zip", 5, false},
    {"name starting with a bracket has no title", nullptr, "(Demo) Game.zip", 0, false},
    {"bracket as second byte leaves no title", nullptr, "D(Demo) Game.zip", 0, false},

    // Wildcards: the pattern must cover the whole title.
    {"wildcards: exact title", [](Settings& s) { s.wildCardFlag3 = 1; }, "Demo (U).zip", 5, false},
    {"wildcards: word inside a longer title", [](Settings& s) { s.wildCardFlag3 = 1; },
     "Game Demo (U).zip", 0, false},
    {"wildcards: starred pattern",
     [](Settings& s) {
         s.wildCardFlag3 = 1;
         SetRow(s, 0, "*Demo*", 1, 0, 5);
     },
     "Game Demo (U).zip", 5, false},
    {"wildcards: starred pattern, case folded",
     [](Settings& s) {
         s.wildCardFlag3 = 1;
         s.textOptionStruct.caseSensitive = 0;
         SetRow(s, 0, "*demo*", 1, 0, 5);
     },
     "GAME DEMO (U).zip", 5, false},
    {"without wildcards a star is literal", [](Settings& s) { SetRow(s, 0, "*Demo*", 1, 0, 5); },
     "Game Demo (U).zip", 0, false},
    {"region and option wildcard flags do not reach text",
     [](Settings& s) {
         s.wildCardFlag = 1;
         s.wildCardFlag2 = 1;
     },
     "Game Demo (U).zip", 5, false},

    // The last matching included row gives the points.
    {"later matching row wins over a higher one",
     [](Settings& s) { SetRow(s, 3, "Game", 1, 0, 2); }, "Game Demo (U).zip", 2, false},
    {"later matching row wins over a lower one",
     [](Settings& s) {
         SetRow(s, 0, "Game", 1, 0, 2);
         SetRow(s, 3, "Demo", 1, 0, 5);
     },
     "Game Demo (U).zip", 5, false},
    {"later row that does not match changes nothing",
     [](Settings& s) { SetRow(s, 3, "Beta", 1, 0, 2); }, "Game Demo (U).zip", 5, false},
    {"matching row that is off is passed over", [](Settings& s) { SetRow(s, 3, "Game", 0, 0, 2); },
     "Game Demo (U).zip", 5, false},
    {"negative points", [](Settings& s) { SetRow(s, 0, "Demo", 1, 0, -50); }, "Game Demo (U).zip",
     -50, false},
    {"no match gives the DEFAULT points",
     [](Settings& s) { s.textOptionStruct.textPoints[DEFAULT_ROW] = -3; }, "Game (U).zip", -3,
     false},
    {"DEFAULT tag is never compared", [](Settings& s) { SetRow(s, DEFAULT_ROW, "Game", 1, 0, 7); },
     "Game Demo (U).zip", 5, false},

    // Exclusion.
    {"excluding row after an included match",
     [](Settings& s) {
         SetRow(s, 2, "Game", 0, 1, 0);
         s.textOptionStruct.textPoints[DEFAULT_ROW] = 4;
     },
     "Game Demo (U).zip", 4, true},
    {"excluding row before an included match",
     [](Settings& s) {
         SetRow(s, 0, "Game", 0, 1, 0);
         SetRow(s, 1, "Demo", 1, 0, 5);
     },
     "Game Demo (U).zip", 0, true},
    {"row both included and excluded", [](Settings& s) { SetRow(s, 0, "Demo", 1, 1, 5); },
     "Game Demo (U).zip", 0, true},
    {"excluding row that does not match", [](Settings& s) { SetRow(s, 2, "Beta", 0, 1, 0); },
     "Game Demo (U).zip", 5, false},
    {"excluded DEFAULT row takes unmatched titles",
     [](Settings& s) {
         s.textOptionStruct.textExclude[DEFAULT_ROW] = 1;
         s.textOptionStruct.textPoints[DEFAULT_ROW] = 6;
     },
     "Game (U).zip", 6, true},
    {"excluded DEFAULT row spares matched titles",
     [](Settings& s) { s.textOptionStruct.textExclude[DEFAULT_ROW] = 1; }, "Game Demo (U).zip", 5,
     false},

    // An empty tag occurs in every title, but covers only an empty one.
    {"empty tag matches any title", [](Settings& s) { SetRow(s, 1, "", 1, 0, 7); },
     "Anything (U).zip", 7, false},
    {"empty tag matches an empty title", [](Settings& s) { SetRow(s, 1, "", 1, 0, 7); },
     "(U) Game.zip", 7, false},
    {"empty pattern covers only an empty title",
     [](Settings& s) {
         s.wildCardFlag3 = 1;
         SetRow(s, 1, "", 1, 0, 7);
     },
     "Game (U).zip", 0, false},
    {"empty pattern on an empty title",
     [](Settings& s) {
         s.wildCardFlag3 = 1;
         SetRow(s, 1, "", 1, 0, 7);
     },
     "(U) Game.zip", 7, false},
};

class TextScoringTest : public EngineTest {};

TEST_F(TextScoringTest, TextTable) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(c.label) + ": \"" + c.name + "\"");
        Settings settings = varevor::DefaultSelectionSettings();
        DemoRow(settings);
        if (c.setup != nullptr) c.setup(settings);
        int exclude = 12345;
        EXPECT_EQ(varevor::GetTextRank(settings, c.name.c_str(), &exclude), c.points);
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
    EXPECT_EQ(varevor::GetTextRank(settings, "Game Demo (U).zip", &exclude), 0);
    EXPECT_EQ(exclude, 0);
}

TEST_F(TextScoringTest, TagBeyondByte199OfTheTitleCounts) {
    DemoRow(settings);
    const std::string name = std::string(220, 'a') + " Demo (U).zip";
    int exclude = 1;
    EXPECT_EQ(varevor::GetTextRank(settings, name.c_str(), &exclude), 5);
    EXPECT_EQ(exclude, 0);

    // A title that ends right at byte 254 of the longest name.
    const std::string longest = std::string(250, 'b') + "Demo" + "c";
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_EQ(varevor::GetTextRank(settings, longest.c_str(), &exclude), 5);
}

TEST_F(TextScoringTest, CaseFoldingLeavesTheTagsAlone) {
    DemoRow(settings);
    settings.textOptionStruct.caseSensitive = 0;
    int exclude = 0;
    varevor::GetTextRank(settings, "game demo (U).zip", &exclude);
    EXPECT_STREQ(settings.textOptionStruct.textTag[0], "Demo");
}

}  // namespace
