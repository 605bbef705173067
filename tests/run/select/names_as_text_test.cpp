// SPDX-License-Identifier: GPL-3.0-or-later
// The presets' names compared as text, through the run's sort and the
// engine's selection: one title in composed, decomposed and upper-case
// spelling is one game under goodtools and no-intro and three under
// classic; names that are not valid UTF-8 keep the byte rules everywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/release_rules.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "engine/unicode_name.h"
#include "run/select/sort_names.h"
#include "settings/presets.h"

namespace {

struct Outcome {
    std::vector<std::string> order;  // the names as sorted
    std::set<int32_t> games;         // the set numbers
    std::set<std::string> winners;
};

// Sorts the names as a run does and selects by the preset's settings.
Outcome SelectByPreset(const std::string& presetName, const std::vector<std::string>& names) {
    Outcome outcome;
    varevor::Preset preset;
    std::string error;
    EXPECT_TRUE(varevor::LoadPreset(presetName, preset, error)) << error;
    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    varevor::ApplyPreset(preset, settings);

    std::vector<varevor::Candidate> candidates;
    for (const std::string& name : names) candidates.push_back(varevor::Candidate{name});
    varevor::SortFileNames(settings.releaseRules, candidates);
    const varevor::Selection selection =
        varevor::SelectBestRoms(settings, candidates, std::vector<uint8_t>(candidates.size(), 0));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        outcome.order.push_back(candidates[i].name);
        outcome.games.insert(selection.records[i].setNumber);
    }
    for (const int32_t winner : selection.winners) outcome.winners.insert(candidates[winner].name);
    return outcome;
}

const std::string kComposed = "Pok\xC3\xA9mon Pinball (USA).zip";       // "é" as one code point
const std::string kDecomposed = "Poke\xCC\x81mon Pinball (Japan).zip";  // "e" and U+0301
const std::string kUpper = "POK\xC3\x89MON PINBALL (Europe).zip";
// Latin-1, no UTF-8: "é" and "É" are two bytes that do not fold.
const std::string kLatinLower = "Caf\xE9 Quest (USA).zip";
const std::string kLatinUpper = "CAF\xC9 QUEST (Europe).zip";
const std::string kLatinSameBytes = "caf\xE9 quest (Japan).zip";
const std::string kSharpS = "\xC3\x9F";  // "ß", "ss" when case-folded

// In the order a directory listing might give them.
const std::vector<std::string> kNames = {
    kComposed,   "Tetris (USA).zip",    kUpper,         kLatinLower, kDecomposed,
    kLatinUpper, "TETRIS (Europe).zip", kLatinSameBytes};

TEST(NamesAsText, PresetsMakeOneGameOfOneTitleInEverySpelling) {
    for (const char* preset : {"goodtools", "no-intro"}) {
        SCOPED_TRACE(preset);
        const Outcome outcome = SelectByPreset(preset, kNames);
        // Pokémon, Tetris, and the two Latin-1 titles that differ as bytes.
        EXPECT_EQ(outcome.games.size(), 4u);
        EXPECT_EQ(outcome.winners,
                  (std::set<std::string>{kComposed, "Tetris (USA).zip", kLatinLower, kLatinUpper}));
    }
}

TEST(NamesAsText, ClassicKeepsComparingBytes) {
    const Outcome outcome = SelectByPreset("classic", kNames);
    // Three Pokémon sets, one Tetris set, two Latin-1 sets (a..z fold).
    EXPECT_EQ(outcome.games.size(), 6u);
    EXPECT_EQ(outcome.winners.size(), 6u);
    for (const std::string& name : {kComposed, kDecomposed, kUpper, kLatinUpper}) {
        EXPECT_EQ(outcome.winners.count(name), 1u) << name;
    }
    // The byte order: after folding a..z, "POKE" + U+0301 sorts before
    // "POK" + "É" and "é", which differ in their second byte.
    const std::vector<std::string> pokemon(outcome.order.begin() + 3, outcome.order.begin() + 6);
    EXPECT_EQ(pokemon, (std::vector<std::string>{kDecomposed, kUpper, kComposed}));
}

// As text, the sort orders by the text keys (set keys first when games are
// kept apart), whatever mix of ASCII, composed, decomposed and Latin-1 names
// it meets; names with equal keys keep their scan order.
TEST(NamesAsText, SortOrdersByTheTextKeys) {
    const std::vector<std::string> scanned = {
        "Strasse (E).zip",
        kUpper,
        "Stra" + kSharpS + "e (G).zip",
        kLatinSameBytes,
        "Pok\xC3\xA9mon (U) [C].zip",
        "STRASSE (U).zip",
        kDecomposed,
        "Pokemon Pinball (USA).zip",
        kLatinUpper,
        kComposed,
        "Pok\xC3\xA9mon Pinball (USA).zip",
        "Poke\xCC\x81mon (U).zip",
        kLatinLower,
        "Tetris (USA).zip",
        "POKE\xCC\x81MON PINBALL (USA).ZIP",
        "Stra" + kSharpS + "e 2 (G).zip",
        "Caf\xC3\xA9 Quest.zip",
    };
    const std::vector<std::string> reversed(scanned.rbegin(), scanned.rend());
    for (const bool apart : {false, true}) {
        for (const std::vector<std::string>* order : {&scanned, &reversed}) {
            SCOPED_TRACE(std::string(apart ? "games kept apart" : "today's set keys") +
                         (order == &reversed ? ", reversed" : ""));
            varevor::ReleaseRules rules;
            rules.namesAsText = true;
            rules.keepGamesApart = apart;
            rules.gameTags = {"C"};
            std::vector<varevor::Candidate> candidates;
            for (const std::string& name : *order) candidates.push_back(varevor::Candidate{name});
            varevor::SortFileNames(rules, candidates);

            std::vector<std::string> expected = *order;
            std::stable_sort(
                expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
                    if (apart) {
                        const std::string setA = varevor::SeparatingSetKey(a, rules.gameTags, true);
                        const std::string setB = varevor::SeparatingSetKey(b, rules.gameTags, true);
                        if (setA != setB) return setA < setB;
                    }
                    return varevor::CompareAsText(a, b) < 0;
                });
            std::vector<std::string> sorted;
            for (const varevor::Candidate& candidate : candidates) sorted.push_back(candidate.name);
            EXPECT_EQ(sorted, expected);
        }
    }
}

// The other discs of a winning disc are found by their release as text.
TEST(NamesAsText, EveryDiscOfTheWinningReleaseInAnySpelling) {
    const std::string usa1 = "Pok\xC3\xA9mon Stadium (USA) (Disc 1).chd";
    const std::string usa2 = "POKE\xCC\x81MON STADIUM (USA) (Disc 2).chd";
    const std::string europe1 = "Pok\xC3\xA9mon Stadium (Europe) (Disc 1).chd";
    const std::string europe2 = "Poke\xCC\x81mon Stadium (Europe) (Disc 2).chd";
    const Outcome outcome = SelectByPreset("no-intro", {europe2, usa2, europe1, usa1});
    EXPECT_EQ(outcome.games.size(), 1u);
    EXPECT_EQ(outcome.winners, (std::set<std::string>{usa1, usa2}));
}

}  // namespace
