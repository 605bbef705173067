// SPDX-License-Identifier: GPL-3.0-or-later
// The reason a file got its mark, said from the records of the selection
// pass: in each art mode, with the tie-break rules, and for the other discs
// of a chosen release.

#include "engine/selection_reason.h"

#include <string>
#include <vector>

#include "engine/release_rules.h"
#include "engine/selection.h"
#include "engine_test_support.h"

namespace {

using varevor_test::EngineTest;

struct File {
    std::string name;
    int set;
    int region;
    int option;
    int art;
};

class SelectionReasonTest : public EngineTest {
protected:
    // Loads the files (already in sorted order) and runs the pass.
    void Select(const std::vector<File>& files) {
        candidates.clear();
        records.clear();
        for (const File& file : files) {
            candidates.push_back(varevor::Candidate{file.name});
            records.push_back(
                varevor::RomRecord{file.set, file.region, file.option, 0, 0, file.art, 0, 0});
        }
        varevor::FindBestRoms(settings, candidates, records);
    }
    std::string Reason(int i) const {
        return varevor::ExplainSelection(settings, candidates, records, i);
    }
};

TEST_F(SelectionReasonTest, ArtInTotalNamesThePartsThatWon) {
    settings.artOptionStruct.artInTotal = 1;
    Select({{"Game (E).zip", 1, 5, 0, 10}, {"Game (U).zip", 1, 10, 0, 0}});
    EXPECT_EQ(Reason(0), "Won on points: 15 points against 10 of Game (U).zip (more art points)");
    EXPECT_EQ(Reason(1), "Outranked by Game (E).zip: 15 points against 10 (more art points)");
}

// Art first: the lower total wins on its artwork, which is what the report
// alone cannot tell.
TEST_F(SelectionReasonTest, ArtFirstSaysArtRanksFirst) {
    Select({{"Game (E).zip", 1, 3, 0, 10}, {"Game (U).zip", 1, 30, 0, 0}});
    EXPECT_EQ(records[0].resultCode, varevor::RESULT_WILL_COPY);
    EXPECT_EQ(
        Reason(0),
        "Won on artwork points (art ranks first): 10 points for artwork against 0 of Game (U).zip");
    EXPECT_EQ(Reason(1),
              "Outranked by Game (E).zip: more artwork points (art ranks first), 10 against 0");
}

TEST_F(SelectionReasonTest, TiesNameTheRuleThatBrokeThem) {
    Select({{"Game (U).zip", 1, 10, 0, 0}, {"Game (U) (Rev 1).zip", 1, 10, 0, 0}});
    EXPECT_EQ(Reason(0),
              "Won a tie at 10 points with Game (U) (Rev 1).zip: the first in sort order is kept");

    settings.releaseRules.preferPlainRelease = true;
    Select({{"Game (U).zip", 1, 10, 0, 0}, {"Game (U) (Rev 1).zip", 1, 10, 0, 0}});
    EXPECT_EQ(records[1].resultCode, varevor::RESULT_WILL_COPY);
    EXPECT_EQ(Reason(1),
              "Won a tie at 10 points with Game (U).zip: the plain, latest release is preferred");
    EXPECT_EQ(Reason(0),
              "Outranked by Game (U) (Rev 1).zip: equal points, and the plain, latest release is "
              "preferred");
}

TEST_F(SelectionReasonTest, OtherDiscsOfTheChosenReleaseNameTheWinner) {
    settings.releaseRules.wholeDiscReleases = true;
    Select({{"Game (Disc 1) (U).zip", 1, 10, 0, 0}, {"Game (Disc 2) (U).zip", 1, 10, 0, 0}});
    EXPECT_EQ(records[1].resultCode, varevor::RESULT_WILL_COPY);
    EXPECT_EQ(
        Reason(1),
        "Chosen with Game (Disc 1) (U).zip, which won its game: another disc of the same release");
}

TEST_F(SelectionReasonTest, OutOfRangeGivesNothing) {
    Select({{"Game (U).zip", 1, 10, 0, 0}});
    EXPECT_EQ(Reason(-1), "");
    EXPECT_EQ(Reason(1), "");
}

}  // namespace
