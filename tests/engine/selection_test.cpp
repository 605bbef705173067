// SPDX-License-Identifier: GPL-3.0-or-later
// Best-of-set selection: the marks every file gets, the chosen file of each
// set, the point cutoff, the two art modes, and the whole selection as one
// function of its settings and candidates.

#include "engine/selection.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/art_points.h"
#include "engine/grouping.h"
#include "engine/tag_scoring.h"
#include "engine_test_support.h"

namespace {

using varevor::RESULT_EXCLUDED;
using varevor::RESULT_LOW_POINTS;
using varevor::RESULT_OUTRANKED;
using varevor::RESULT_WILL_COPY;
using varevor::RomRecord;
using varevor_test::EngineTest;

constexpr int X = RESULT_EXCLUDED;
constexpr int L = RESULT_LOW_POINTS;
constexpr int O = RESULT_OUTRANKED;
constexpr int W = RESULT_WILL_COPY;

// What the parse stage and the art pass leave in a record.
struct Scored {
    int set;
    int region;
    int option;
    int text;
    int exclude;
    int art;
};

struct Outcome {
    int chosen = 0;
    std::vector<int> codes;
    std::vector<int> totals;
    std::vector<int> excludeFlags;
    std::vector<int> good;  // the winners FindBestRoms returned
};

int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Every run must leave: one WILL COPY per slot, each slot pointing at its
// WILL COPY record, slots rising strictly and in rising set order, and the
// exclusion flag agreeing with the mark.
void CheckInvariants(const std::vector<RomRecord>& records, const std::vector<int32_t>& winners) {
    const int count = static_cast<int>(records.size());
    const int chosen = static_cast<int>(winners.size());
    int willCopy = 0;
    for (int i = 0; i < count; ++i) {
        const RomRecord& r = records[i];
        SCOPED_TRACE("record " + std::to_string(i));
        ASSERT_GE(r.resultCode, RESULT_EXCLUDED);
        ASSERT_LE(r.resultCode, RESULT_WILL_COPY);
        if (r.resultCode == RESULT_WILL_COPY) ++willCopy;
        if (r.resultCode == RESULT_EXCLUDED) {
            EXPECT_EQ(r.totalPoints, 0);
        }
        if (r.resultCode == RESULT_LOW_POINTS) {
            EXPECT_EQ(r.excludeFlag, 2);
        }
        if (r.resultCode >= RESULT_OUTRANKED) {
            EXPECT_EQ(r.excludeFlag, 0);
        }
    }
    ASSERT_EQ(willCopy, chosen);
    for (int s = 0; s < chosen; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const int index = winners[s];
        ASSERT_GE(index, 0);
        ASSERT_LT(index, count);
        EXPECT_EQ(records[index].resultCode, RESULT_WILL_COPY);
        if (s > 0) {
            EXPECT_GT(index, winners[s - 1]);
            EXPECT_GT(records[index].setNumber, records[winners[s - 1]].setNumber);
        }
    }
    // A set with an eligible file has exactly one WILL COPY.
    std::map<int, int> eligible, chosenInSet;
    for (const RomRecord& r : records) {
        if (r.resultCode >= RESULT_OUTRANKED) ++eligible[r.setNumber];
        if (r.resultCode == RESULT_WILL_COPY) ++chosenInSet[r.setNumber];
    }
    for (const auto& [set, files] : eligible) {
        EXPECT_EQ(chosenInSet[set], 1) << "set " << set << " with " << files << " eligible files";
    }
}

// Byte equality of two lists of records.
bool SameRecords(const std::vector<RomRecord>& a, const std::vector<RomRecord>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(RomRecord)) == 0);
}

using Ints = std::vector<int>;

class SelectionTest : public EngineTest {
protected:
    void ArtInTotal() { settings.artOptionStruct.artInTotal = 1; }
    void CutoffAt(int cutoff) {
        settings.ignorePCFlag = 1;
        settings.pointCutoff = cutoff;
    }

    // Runs the selection pass over records holding the given points. The
    // names are empty, so no disc or tie-break rule has a name to act on.
    Outcome Select(const std::vector<Scored>& files) {
        candidates.assign(files.size(), varevor::Candidate{});
        records.clear();
        for (const Scored& c : files) {
            // Marks and totals left from an earlier run must all be replaced.
            records.push_back({c.set, c.region, c.option, c.text, c.exclude, c.art, 99, 999});
        }

        const std::vector<int32_t> winners = varevor::FindBestRoms(settings, candidates, records);
        Outcome out;
        out.chosen = static_cast<int>(winners.size());
        for (const RomRecord& r : records) {
            out.codes.push_back(r.resultCode);
            out.totals.push_back(r.totalPoints);
            out.excludeFlags.push_back(r.excludeFlag);
        }
        out.good.assign(winners.begin(), winners.end());
        CheckInvariants(records, winners);
        return out;
    }
};

TEST_F(SelectionTest, NoCandidates) {
    EXPECT_TRUE(varevor::FindBestRoms(settings, candidates, records).empty());
    EXPECT_TRUE(records.empty());
}

TEST_F(SelectionTest, EqualScoresKeepTheEarliestFile) {
    for (const bool inTotal : {true, false}) {
        SCOPED_TRACE(inTotal ? "art in total" : "art first");
        settings.artOptionStruct.artInTotal = inTotal ? 1 : 0;
        const Outcome out = Select({{1, 10, 0, 0, 0, 0}, {1, 5, 5, 0, 0, 0}, {1, 0, 0, 10, 0, 0}});
        EXPECT_EQ(out.chosen, 1);
        EXPECT_EQ(out.codes, (Ints{W, O, O}));
        EXPECT_EQ(out.totals, (Ints{10, 10, 10}));
        EXPECT_EQ(out.good, (Ints{0}));
    }
}

TEST_F(SelectionTest, HighestTagPointsWinWithoutArt) {
    for (const bool inTotal : {true, false}) {
        SCOPED_TRACE(inTotal ? "art in total" : "art first");
        settings.artOptionStruct.artInTotal = inTotal ? 1 : 0;
        const Outcome out = Select(
            {{1, 4, 9, 0, 0, 0}, {1, 10, 10, 0, 0, 0}, {1, 10, 9, 0, 0, 0}, {2, 0, -100, 0, 0, 0}});
        EXPECT_EQ(out.codes, (Ints{O, W, O, W}));
        EXPECT_EQ(out.totals, (Ints{13, 20, 19, -100}));
        EXPECT_EQ(out.good, (Ints{1, 3}));
    }
}

TEST_F(SelectionTest, ArtFirstRanksArtAheadOfTagPoints) {
    struct Case {
        const char* label;
        std::vector<Scored> set;
        Ints codes;
        Ints totals;
    };
    const Case cases[] = {
        {"art file after a better-tagged file",
         {{1, 20, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 10}},
         {O, W},
         {20, 5}},
        {"art file before a better-tagged file",
         {{1, 5, 0, 0, 0, 10}, {1, 20, 0, 0, 0, 0}},
         {W, O},
         {5, 20}},
        {"equal art: tag points decide, later file better",
         {{1, 5, 0, 0, 0, 10}, {1, 8, 0, 0, 0, 10}},
         {O, W},
         {5, 8}},
        {"equal art: tag points decide, earlier file better",
         {{1, 8, 0, 0, 0, 10}, {1, 5, 0, 0, 0, 10}},
         {W, O},
         {8, 5}},
        {"more art beats more tag points",
         {{1, 100, 0, 0, 0, 10}, {1, 0, 0, 0, 0, 15}, {1, 50, 0, 0, 0, 12}},
         {O, W, O},
         {100, 0, 50}},
        {"less art after the best loses whatever its tags",
         {{1, 5, 0, 0, 0, 10}, {1, 8, 0, 0, 0, 10}, {1, 90, 0, 0, 0, 5}},
         {O, W, O},
         {5, 8, 90}},
        {"equal art and equal tags keep the earlier file",
         {{1, 7, 0, 0, 0, 10}, {1, 0, 7, 0, 0, 10}, {1, 0, 0, 7, 0, 10}},
         {W, O, O},
         {7, 7, 7}},
        {"equal tags without art keep the earlier file",
         {{1, 7, 0, 0, 0, 0}, {1, 0, 7, 0, 0, -2}, {1, 0, 0, 7, 0, 0}},
         {W, O, O},
         {7, 7, 7}},
        {"negative art counts as no art",
         {{1, 10, 0, 0, 0, -5}, {1, 5, 0, 0, 0, 0}},
         {W, O},
         {10, 5}},
        {"no-art file cannot beat an art file",
         {{1, 0, 0, 0, 0, 1}, {1, 90, 0, 0, 0, 0}, {1, 95, 0, 0, 0, -1}},
         {W, O, O},
         {0, 90, 95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome out = Select(c.set);
        EXPECT_EQ(out.chosen, 1);
        EXPECT_EQ(out.codes, c.codes);
        EXPECT_EQ(out.totals, c.totals);
    }
}

TEST_F(SelectionTest, ArtInTotalAddsArtToTheScore) {
    ArtInTotal();
    const Outcome a = Select({{1, 20, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 10}});
    EXPECT_EQ(a.codes, (Ints{W, O}));
    EXPECT_EQ(a.totals, (Ints{20, 15}));

    const Outcome b = Select({{1, 20, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 20}});
    EXPECT_EQ(b.codes, (Ints{O, W}));
    EXPECT_EQ(b.totals, (Ints{20, 25}));

    const Outcome c = Select({{1, 20, 0, 0, 0, -15}, {1, 6, 0, 0, 0, 0}});
    EXPECT_EQ(c.codes, (Ints{O, W}));
    EXPECT_EQ(c.totals, (Ints{5, 6}));

    // A tie on the sum keeps the earlier file.
    const Outcome d = Select({{1, 10, 0, 0, 0, 5}, {1, 5, 0, 0, 0, 10}});
    EXPECT_EQ(d.codes, (Ints{W, O}));
}

TEST_F(SelectionTest, PointCutoffIsStrict) {
    struct Case {
        bool inTotal;
        int cutoff;
        int tag;
        int art;
        bool low;
        int total;
    };
    const Case cases[] = {
        // Art first: a file is low only when tags and art both fall short.
        {false, 10, 3, 12, false, 3},
        {false, 10, 9, 9, true, 9},
        {false, 10, 10, 0, false, 10},
        {false, 10, 9, 10, false, 9},
        {false, 10, -20, 9, true, -20},
        {false, -5, -6, -6, true, -6},
        {false, -5, -5, -6, false, -5},
        // Art in total: the sum is tested.
        {true, 10, 3, 7, false, 10},
        {true, 10, 3, 6, true, 9},
        {true, 10, 0, 10, false, 10},
        {true, 10, 12, -3, true, 9},
        {true, -5, -6, 0, true, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inTotal ? "art in total" : "art first") + ", cutoff " +
                     std::to_string(c.cutoff) + ", tag " + std::to_string(c.tag) + ", art " +
                     std::to_string(c.art));
        settings.artOptionStruct.artInTotal = c.inTotal ? 1 : 0;
        CutoffAt(c.cutoff);
        const Outcome out = Select({{1, c.tag, 0, 0, 0, c.art}});
        EXPECT_EQ(out.codes, (Ints{c.low ? L : W}));
        EXPECT_EQ(out.totals, (Ints{c.total}));
        EXPECT_EQ(out.excludeFlags, (Ints{c.low ? 2 : 0}));
        EXPECT_EQ(out.chosen, c.low ? 0 : 1);
    }
}

TEST_F(SelectionTest, CutoffOffHoldsNothingBack) {
    for (const bool inTotal : {true, false}) {
        settings.artOptionStruct.artInTotal = inTotal ? 1 : 0;
        settings.ignorePCFlag = 0;
        settings.pointCutoff = 1000;
        const Outcome out = Select({{1, 3, 0, 0, 0, 0}, {2, -500, 0, 0, 0, 0}});
        EXPECT_EQ(out.codes, (Ints{W, W}));
        EXPECT_EQ(out.chosen, 2);
    }
}

TEST_F(SelectionTest, SetsWithoutEligibleFilesTakeNoSlot) {
    CutoffAt(1);
    const Outcome out = Select({
        {1, 10, 0, 0, 1, 0},   // excluded
        {1, 10, 0, 0, 1, 50},  // excluded, art does not help
        {2, -1, 0, 0, 0, 0},   // low
        {2, -3, 0, 0, 0, -1},  // low
        {3, 4, 0, 0, 0, 0},
        {4, 9, 0, 0, 2, 0},  // held back by an earlier stage: excluded as well
        {4, 1, 0, 0, 0, 0},
        {5, -2, 0, 0, 0, 0},  // low
    });
    EXPECT_EQ(out.codes, (Ints{X, X, L, L, W, X, W, L}));
    EXPECT_EQ(out.totals, (Ints{0, 0, -1, -3, 4, 0, 1, -2}));
    EXPECT_EQ(out.good, (Ints{4, 6}));
    EXPECT_EQ(out.chosen, 2);
}

TEST_F(SelectionTest, HeldBackFilesDoNotDisturbTheirSet) {
    CutoffAt(1);
    const Outcome a = Select(
        {{1, 20, 0, 0, 0, 0}, {1, -1, 0, 0, 0, 0}, {1, 30, 0, 0, 1, 0}, {1, 25, 0, 0, 0, 0}});
    EXPECT_EQ(a.codes, (Ints{O, L, X, W}));
    EXPECT_EQ(a.good, (Ints{3}));

    const Outcome b = Select({{1, 20, 0, 0, 0, 0}, {1, -1, 0, 0, 0, 0}, {1, 15, 0, 0, 0, 0}});
    EXPECT_EQ(b.codes, (Ints{W, L, O}));
    EXPECT_EQ(b.good, (Ints{0}));
}

TEST_F(SelectionTest, VeryLowScoresStillChooseAFile) {
    // Every set that opens a slot gets a chosen file, however low its
    // eligible files score; the comparison starts from the set's first one.
    for (const bool inTotal : {true, false}) {
        SCOPED_TRACE(inTotal ? "art in total" : "art first");
        settings.artOptionStruct.artInTotal = inTotal ? 1 : 0;
        const Outcome out = Select({
            {1, -1000000, 0, 0, 0, 0},
            {2, -3000000, 0, 0, 0, 0},
            {2, -1500000, 0, 0, 0, 0},
            {2, -2000000, 0, 0, 0, 0},
            {3, INT_MIN, 0, 0, 0, 0},
            {3, INT_MIN, 0, 0, 0, 0},
            {4, -1000001, 0, 0, 1, 0},
            {4, -1000001, 0, 0, 0, 0},
        });
        EXPECT_EQ(out.chosen, 4);
        EXPECT_EQ(out.codes, (Ints{W, O, W, O, W, O, X, W}));
        EXPECT_EQ(out.good, (Ints{0, 2, 4, 7}));
    }
}

TEST_F(SelectionTest, VeryLowScoresWithArtFirst) {
    const Outcome out = Select({
        {1, -3000000, 0, 0, 0, 10},
        {1, -2000000, 0, 0, 0, 10},
        {1, 5, 0, 0, 0, 0},
    });
    EXPECT_EQ(out.codes, (Ints{O, W, O}));
    EXPECT_EQ(out.good, (Ints{1}));
}

TEST_F(SelectionTest, NoSlotKeepsAnIndexFromAnEarlierRun) {
    const Outcome first = Select({{1, 10, 0, 0, 0, 0},
                                  {1, 20, 0, 0, 0, 0},
                                  {2, 10, 0, 0, 0, 0},
                                  {2, 30, 0, 0, 0, 0},
                                  {3, 5, 0, 0, 0, 0},
                                  {3, 50, 0, 0, 0, 0}});
    ASSERT_EQ(first.good, (Ints{1, 3, 5}));

    // The second run's sets hold only very low files; each slot must name
    // this run's file, not what the first run left there.
    const int count = 3;
    const Scored second[count] = {
        {1, 5, 0, 0, 0, 0}, {2, -1000000, 0, 0, 0, 0}, {3, INT_MIN, INT_MIN, 0, 0, 0}};
    candidates.resize(count);
    records.resize(count);
    for (int i = 0; i < count; ++i) {
        const Scored& c = second[i];
        records[i] = {c.set, c.region, c.option, c.text, c.exclude, c.art, 0, 0};
    }
    const std::vector<int32_t> winners = varevor::FindBestRoms(settings, candidates, records);
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_EQ(winners[0], 0);
    EXPECT_EQ(winners[1], 1);
    EXPECT_EQ(winners[2], 2);
    CheckInvariants(records, winners);
}

TEST_F(SelectionTest, TotalsSaturateAndCompareWithoutWrapping) {
    for (const bool inTotal : {true, false}) {
        SCOPED_TRACE(inTotal ? "art in total" : "art first");
        settings.artOptionStruct.artInTotal = inTotal ? 1 : 0;
        const Outcome out = Select({
            {1, 1, 0, 0, 0, 0},
            {1, INT_MAX, INT_MAX, 0, 0, 0},   // would wrap to -2 in 32 bits
            {2, INT_MIN, INT_MIN, -5, 0, 0},  // would wrap to a positive value
            {2, -5, 0, 0, 0, 0},
            {3, INT_MAX, INT_MAX, INT_MAX, 0, 0},
            {3, INT_MAX, 0, 0, 0, 0},
        });
        EXPECT_EQ(out.codes, (Ints{O, W, O, W, W, O}));
        EXPECT_EQ(out.totals, (Ints{1, INT_MAX, INT_MIN, -5, INT_MAX, INT_MAX}));
    }
}

TEST_F(SelectionTest, ArtInTotalSaturates) {
    ArtInTotal();
    const Outcome out = Select({{1, INT_MAX, 0, 0, 0, INT_MAX}, {2, INT_MIN, 0, 0, 0, INT_MIN}});
    EXPECT_EQ(out.totals, (Ints{INT_MAX, INT_MIN}));
    EXPECT_EQ(out.codes, (Ints{W, W}));
}

TEST_F(SelectionTest, CutoffComparesUnwrappedSums) {
    ArtInTotal();
    CutoffAt(0);
    const Outcome out = Select({{1, INT_MAX, INT_MAX, 0, 0, 0},
                                {2, INT_MIN, INT_MIN, 0, 0, 0},
                                {3, INT_MAX, 0, 0, 0, INT_MAX}});
    EXPECT_EQ(out.codes, (Ints{W, L, W}));
    EXPECT_EQ(out.totals, (Ints{INT_MAX, INT_MIN, INT_MAX}));

    settings.artOptionStruct.artInTotal = 0;
    CutoffAt(INT_MAX);
    const Outcome artFirst = Select({{1, INT_MAX, 1, 0, 0, 0}, {2, INT_MAX, -1, 0, 0, 0}});
    EXPECT_EQ(artFirst.codes, (Ints{W, L}));
    EXPECT_EQ(artFirst.totals, (Ints{INT_MAX, INT_MAX - 1}));
}

// The choice of each set restated from the outcome it must have: in art-in-
// total mode the highest tag+art sum; in art-first mode the most art among
// files with art above 0, then the highest tag points; else the highest tag
// points; the earliest file on a tie.
std::vector<int> ExpectedWinners(const std::vector<Scored>& all, bool inTotal, bool cutoffOn,
                                 int64_t cutoff, std::vector<int>& codes) {
    std::vector<int> winners;
    codes.assign(all.size(), O);
    std::size_t i = 0;
    while (i < all.size()) {
        std::size_t end = i;
        while (end < all.size() && all[end].set == all[i].set) ++end;
        int best = -1;
        bool bestHasArt = false;
        int64_t bestArt = 0, bestScore = 0;
        for (std::size_t k = i; k < end; ++k) {
            const Scored& c = all[k];
            const int64_t tag = int64_t{c.region} + c.option + c.text;
            if (c.exclude != 0) {
                codes[k] = X;
                continue;
            }
            if (cutoffOn && (inTotal ? tag + c.art < cutoff : (tag < cutoff && c.art < cutoff))) {
                codes[k] = L;
                continue;
            }
            const bool hasArt = !inTotal && c.art > 0;
            const int64_t score = inTotal ? tag + c.art : tag;
            bool better;
            if (best < 0) {
                better = true;
            } else if (hasArt != bestHasArt) {
                better = hasArt;
            } else if (hasArt && c.art != bestArt) {
                better = c.art > bestArt;
            } else {
                better = score > bestScore;
            }
            if (better) {
                best = static_cast<int>(k);
                bestHasArt = hasArt;
                bestArt = c.art;
                bestScore = score;
            }
        }
        if (best >= 0) {
            winners.push_back(best);
            codes[best] = W;
        }
        i = end;
    }
    return winners;
}

TEST_F(SelectionTest, AgreesWithTheRuleOverGeneratedSets) {
    std::mt19937 rng(20240611u);
    // Few distinct values, so that ties on points and on art are common.
    const int kPointChoices[] = {-3000000, -1000000, -5, 0, 0, 3, 3, 3, 10, INT_MAX};
    const int kArtChoices[] = {-4, 0, 0, 0, 5, 5, 10};
    for (int scenario = 0; scenario < 24; ++scenario) {
        const bool inTotal = scenario % 2 == 1;
        const bool cutoffOn = scenario % 4 >= 2;
        const int cutoff = static_cast<int>(rng() % 21) - 5;
        std::vector<Scored> all;
        int set = static_cast<int>(rng() % 2);  // may start at set 0
        const int sets = 20 + static_cast<int>(rng() % 20);
        for (int s = 0; s < sets; ++s, ++set) {
            const int files = 1 + static_cast<int>(rng() % 5);
            for (int f = 0; f < files; ++f) {
                Scored c{};
                c.set = set;
                c.region = kPointChoices[rng() % std::size(kPointChoices)];
                c.option = static_cast<int>(rng() % 2) * 3;
                c.text = static_cast<int>(rng() % 2);
                c.exclude = rng() % 7 == 0 ? 1 : 0;
                c.art = kArtChoices[rng() % std::size(kArtChoices)];
                all.push_back(c);
            }
        }
        SCOPED_TRACE("scenario " + std::to_string(scenario) + (inTotal ? ", art in total" : "") +
                     (cutoffOn ? ", cutoff " + std::to_string(cutoff) : ""));
        settings.artOptionStruct.artInTotal = inTotal ? 1 : 0;
        settings.ignorePCFlag = cutoffOn ? 1 : 0;
        settings.pointCutoff = cutoff;
        std::vector<int> expectedCodes;
        const std::vector<int> winners =
            ExpectedWinners(all, inTotal, cutoffOn, cutoff, expectedCodes);
        const Outcome out = Select(all);
        EXPECT_EQ(out.good, winners);
        EXPECT_EQ(out.codes, expectedCodes);
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (expectedCodes[k] == X) continue;
            const int64_t tag = int64_t{all[k].region} + all[k].option + all[k].text;
            const bool artCounts = inTotal;
            EXPECT_EQ(out.totals[k], Saturate(artCounts ? tag + all[k].art : tag))
                << "record " << k;
        }
    }
}

TEST_F(SelectionTest, WholeRunOnDefaultSettings) {
    LoadNames({"Other (U) [x].zip", "Game (U).zip", "Game (E).zip", "Game (U) [b1].zip",
               "Other (U) [h].zip", "Game (J).zip", "Game (U) [!].zip", "(Bad) Dump.zip",
               "Third (E) [b].zip"});
    std::sort(candidates.begin(), candidates.end(),
              [](const varevor::Candidate& a, const varevor::Candidate& b) {
                  return varevor::StringCompare(a.name.c_str(), b.name.c_str()) < 0;
              });
    ASSERT_EQ(varevor::ParseFilenames(settings, candidates, records), 0);
    const std::vector<int32_t> chosen = varevor::FindBestRoms(settings, candidates, records);
    CheckInvariants(records, chosen);

    // Game: (E) 0+9, (J) 4+9, (U) [!] 10+10, (U) [b1] 10+0, (U) 10+9.
    // Other: [h] 10-10, [x] 10-20. Third: (E) [b] 0-100, alone in its set.
    std::vector<std::string> winners;
    for (const int32_t winner : chosen) winners.push_back(candidates[winner].name);
    EXPECT_EQ(winners, (std::vector<std::string>{"(Bad) Dump.zip", "Game (U) [!].zip",
                                                 "Other (U) [h].zip", "Third (E) [b].zip"}));
    EXPECT_EQ(records[0].setNumber, 0);  // "(Bad) Dump.zip" has an empty key
}

// The whole selection is a function of its inputs: the same value twice
// gives the same records and winners, and they are those of the parse
// stage, the art pass and best-of-set selection run in turn.
TEST_F(SelectionTest, SelectBestRomsIsTheStagesInTurn) {
    settings.artOptionStruct.artDirEnabled[0] = 1;  // 20 points
    settings.artOptionStruct.artDirEnabled[2] = 1;  // 5 points
    LoadNames({"Game (E).zip", "Game (U) [!].zip", "Game (U).zip", "Other (J).zip",
               "Other (U) [b].zip", "Solo"});
    // Slot masks by candidate; "Solo" has none listed, and no "." either.
    const std::vector<uint8_t> artSlots = {0b001, 0, 0b100, 0, 0b101};

    const varevor::Selection first = varevor::SelectBestRoms(settings, candidates, artSlots);
    const varevor::Selection again = varevor::SelectBestRoms(settings, candidates, artSlots);
    EXPECT_EQ(again.winners, first.winners);
    EXPECT_TRUE(SameRecords(again.records, first.records));

    ASSERT_EQ(varevor::ParseFilenames(settings, candidates, records), 0);
    varevor::ApplyArtPoints(settings.artOptionStruct, candidates, artSlots, records);
    const std::vector<int32_t> winners = varevor::FindBestRoms(settings, candidates, records);
    EXPECT_EQ(first.winners, winners);
    EXPECT_TRUE(SameRecords(first.records, records));

    // Art ranks first: the art files win over better-tagged ones.
    EXPECT_EQ(first.winners, (std::vector<int32_t>{0, 4, 5}));
    ASSERT_EQ(first.records.size(), candidates.size());
    EXPECT_EQ(first.records[0].artPoints, 20);
    EXPECT_EQ(first.records[4].artPoints, 25);
    EXPECT_EQ(first.records[5].artPoints, 2);
}

// Two settings values side by side, used in turn: each call sees only the
// value it is handed, and an earlier call leaves nothing behind for a later
// one.
TEST_F(SelectionTest, EachSettingsValueGivesItsOwnChoice) {
    LoadNames({"Game (E).zip", "Game (J).zip", "Game (U).zip"});
    const varevor::SelectionSettings& usa = settings;  // the defaults: "U" is worth 10
    varevor::SelectionSettings europe = varevor::DefaultSelectionSettings();
    varevor_test::SetText(europe.optionStruct.regionCode[0], "E");

    const varevor::Selection a = varevor::SelectBestRoms(usa, candidates, {});
    const varevor::Selection b = varevor::SelectBestRoms(europe, candidates, {});
    const varevor::Selection a2 = varevor::SelectBestRoms(usa, candidates, {});
    EXPECT_EQ(a.winners, (std::vector<int32_t>{2}));
    EXPECT_EQ(b.winners, (std::vector<int32_t>{0}));
    EXPECT_EQ(a2.winners, a.winners);
    EXPECT_TRUE(SameRecords(a2.records, a.records));

    int exclude = 0;
    EXPECT_EQ(varevor::GetRegionRank(usa, "Game (U).zip", &exclude), 10);
    EXPECT_EQ(varevor::GetRegionRank(europe, "Game (U).zip", &exclude), 0);
    EXPECT_EQ(varevor::GetRegionRank(usa, "Game (E).zip", &exclude), 0);
    EXPECT_EQ(varevor::GetRegionRank(europe, "Game (E).zip", &exclude), 10);
}

TEST_F(SelectionTest, ResultLabelsAreTenCharacters) {
    const struct {
        int code;
        const char* label;
    } cases[] = {
        {RESULT_EXCLUDED, "Excluded  "},
        {RESULT_LOW_POINTS, "Low Points"},
        {RESULT_OUTRANKED, "Outranked "},
        {RESULT_WILL_COPY, "WILL COPY "},
        {0, "Unknown   "},
        {5, "Unknown   "},
        {-1, "Unknown   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(varevor::ResultLabel(c.code), c.label);
        EXPECT_EQ(std::string(varevor::ResultLabel(c.code)).size(), 10u);
    }
}

// A chosen file that cannot be read gives way to the next of its set by the
// selection's own order: never a file excluded, below the cutoff, chosen
// itself or of another set; none for a disc of a release taken whole.
TEST_F(SelectionTest, StandInsFollowTheSelectionsOrder) {
    struct Case {
        const char* label;
        std::vector<Scored> files;
        bool cutoff;    // at 5 points
        int winner;     // the chosen file that cannot be read
        Ints standIns;  // best first
    };
    const Case cases[] = {
        {"by points, best first",
         {{1, 3, 0, 0, 0, 0}, {1, 9, 0, 0, 0, 0}, {1, 7, 0, 0, 0, 0}, {1, 8, 0, 0, 0, 0}},
         false,
         1,
         {3, 2, 0}},
        {"excluded and below the cutoff are passed over",
         {{1, 9, 0, 0, 0, 0}, {1, 8, 0, 0, 1, 0}, {1, 4, 0, 0, 0, 0}, {1, 6, 0, 0, 0, 0}},
         true,
         0,
         {3}},
        {"the files of other sets are not looked at",
         {{1, 1, 0, 0, 0, 0}, {2, 9, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}, {3, 8, 0, 0, 0, 0}},
         false,
         1,
         {2}},
        {"equal points keep the earlier file first",
         {{1, 5, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 0}, {1, 9, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 0}},
         false,
         2,
         {0, 1, 3}},
        {"art first: art before tag points",
         {{1, 9, 0, 0, 0, 20}, {1, 30, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 10}},
         false,
         0,
         {2, 1}},
        {"a set of one has none", {{1, 5, 0, 0, 0, 0}, {2, 5, 0, 0, 0, 0}}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        settings = varevor::DefaultSelectionSettings();
        if (c.cutoff) CutoffAt(5);
        const Outcome out = Select(c.files);
        ASSERT_EQ(out.codes[c.winner], W);
        std::vector<int32_t> standIns =
            varevor::StandInsFor(settings, candidates, records, c.winner);
        EXPECT_EQ(Ints(standIns.begin(), standIns.end()), c.standIns);
    }
}

TEST_F(SelectionTest, NoStandInForADiscOfAReleaseTakenWhole) {
    LoadNames({"Z (J) (Disc 1).cue", "Z (U) (Disc 1).cue", "Z (U) (Disc 2).cue"});
    records = {{1, 1, 0, 0, 0, 0, 0, 0}, {1, 9, 0, 0, 0, 0, 0, 0}, {1, 9, 0, 0, 0, 0, 0, 0}};
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole releases" : "discs one by one");
        settings.releaseRules.wholeDiscReleases = whole;
        std::vector<varevor::RomRecord> marked = records;
        const std::vector<int32_t> winners = varevor::FindBestRoms(settings, candidates, marked);
        ASSERT_FALSE(winners.empty());
        const std::vector<int32_t> standIns =
            varevor::StandInsFor(settings, candidates, marked, winners[0]);
        EXPECT_EQ(Ints(standIns.begin(), standIns.end()), (whole ? Ints{} : Ints{2, 0}));
    }
}

}  // namespace
