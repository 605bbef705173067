// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/selection.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/art_points.h"
#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/grouping.h"
#include "engine/points.h"
#include "engine/release_rules.h"
#include "engine/settings_model.h"

namespace varevor {
namespace {

// What one selection pass reads: the settings and the candidates' names.
struct Pass {
    const SelectionSettings& settings;
    const std::vector<Candidate>& candidates;
    const GameGroups* groups = nullptr;  // null or empty: no title has a priority

    std::string_view NameAt(int i) const { return candidates[static_cast<std::size_t>(i)].name; }
    int32_t PriorityAt(int i) const {
        return groups == nullptr ? 1 : groups->PriorityAt(static_cast<std::size_t>(i));
    }
};

// Whether a file with `art` art points and `score` beats the set's best so
// far. The set's first eligible file always wins, however low it scores, so
// that every set that opens a slot gets a chosen file. Of equal files the
// earlier stays chosen, unless the tie-break rules prefer the later one.
bool Wins(const Pass& pass, bool artInTotal, int64_t score, int32_t art, int i, int bestIndex,
          int64_t bestScore, int32_t bestArt) {
    if (bestIndex < 0) return true;
    // A title of a better priority is chosen over any of a worse one.
    const int32_t priority = pass.PriorityAt(i);
    const int32_t bestPriority = pass.PriorityAt(bestIndex);
    if (priority != bestPriority) return priority < bestPriority;
    const auto beats = [&] {
        if (score != bestScore) return score > bestScore;
        return pass.settings.releaseRules.preferPlainRelease &&
               CompareAsTieBreak(pass.NameAt(i), pass.NameAt(bestIndex),
                                 pass.settings.releaseRules.namesAsText) > 0;
    };
    if (artInTotal) return beats();
    if (art > 0) return art > bestArt || (art == bestArt && beats());
    return bestArt <= 0 && beats();
}

// Adds the other discs of every chosen disc's release: eligible files of the
// same set whose names differ from the chosen one only in the disc tag.
// The chosen files keep their order by index.
std::vector<int32_t> AddOtherDiscs(const Pass& pass, std::vector<RomRecord>& records,
                                   const std::vector<int32_t>& chosen, int begin, int count) {
    std::vector<int32_t> all;
    all.reserve(chosen.size());
    const bool asText = pass.settings.releaseRules.namesAsText;
    std::string release;
    std::string other;
    for (const int winner : chosen) {
        if (!DiscRelease(pass.NameAt(winner), release, asText)) {
            all.push_back(winner);
            continue;
        }
        const int32_t set = records[winner].setNumber;
        int first = winner;
        while (first > begin && records[first - 1].setNumber == set) --first;
        for (int k = first; k < count && records[k].setNumber == set; ++k) {
            RomRecord& rom = records[k];
            const bool sameRelease =
                k == winner || (rom.resultCode == RESULT_OUTRANKED &&
                                DiscRelease(pass.NameAt(k), other, asText) && other == release);
            if (!sameRelease) continue;
            rom.resultCode = RESULT_WILL_COPY;
            all.push_back(k);
        }
    }
    return all;
}

}  // namespace

std::vector<int32_t> FindBestRoms(const SelectionSettings& settings,
                                  const std::vector<Candidate>& candidates,
                                  std::vector<RomRecord>& records, const GameGroups* groups) {
    records.resize(candidates.size());
    return FindBestRomsIn(settings, candidates, records, groups, 0, candidates.size());
}

std::vector<int32_t> FindBestRomsIn(const SelectionSettings& settings,
                                    const std::vector<Candidate>& candidates,
                                    std::vector<RomRecord>& records, const GameGroups* groups,
                                    std::size_t begin, std::size_t end) {
    const Pass pass{settings, candidates, groups};
    const bool cutoffOn = settings.ignorePCFlag != 0;
    const bool artInTotal = settings.artOptionStruct.artInTotal != 0;
    const int64_t cutoff = settings.pointCutoff;
    std::vector<int32_t> chosen;

    bool inSet = false;
    int32_t currentSet = 0;
    int64_t bestScore = NO_MATCH_POINTS;
    int32_t bestArt = 0;
    int bestIndex = -1;

    const int first = static_cast<int>(begin);
    const int count = static_cast<int>(end);
    for (int i = first; i < count; ++i) {
        RomRecord& rom = records[i];
        if (rom.excludeFlag != EXCLUDE_NONE) {
            rom.resultCode = RESULT_EXCLUDED;
            rom.totalPoints = 0;
            continue;
        }

        const int64_t tagPoints =
            int64_t{rom.regionPoints} + int64_t{rom.optionPoints} + int64_t{rom.textPoints};
        const int64_t art = rom.artPoints;

        if (cutoffOn) {
            const bool low =
                artInTotal ? tagPoints + art < cutoff : tagPoints < cutoff && art < cutoff;
            if (low) {
                rom.totalPoints = SaturateToInt32(artInTotal ? tagPoints + art : tagPoints);
                rom.resultCode = RESULT_LOW_POINTS;
                rom.excludeFlag = EXCLUDE_LOW_POINTS;
                continue;
            }
        }

        if (!inSet || rom.setNumber != currentSet) {
            inSet = true;
            currentSet = rom.setNumber;
            chosen.push_back(-1);
            bestScore = NO_MATCH_POINTS;
            bestArt = 0;
            bestIndex = -1;
        }

        const int64_t score = artInTotal ? tagPoints + art : tagPoints;
        rom.totalPoints = SaturateToInt32(score);

        if (Wins(pass, artInTotal, score, rom.artPoints, i, bestIndex, bestScore, bestArt)) {
            if (bestIndex >= 0) records[bestIndex].resultCode = RESULT_OUTRANKED;
            rom.resultCode = RESULT_WILL_COPY;
            chosen.back() = i;
            bestScore = score;
            bestIndex = i;
            if (!artInTotal && rom.artPoints > bestArt) bestArt = rom.artPoints;
        } else {
            rom.resultCode = RESULT_OUTRANKED;
        }
    }
    return settings.releaseRules.wholeDiscReleases
               ? AddOtherDiscs(pass, records, chosen, first, count)
               : chosen;
}

bool BeatsInSet(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                const std::vector<RomRecord>& records, int i, int best, const GameGroups* groups) {
    const RomRecord& rom = records[i];
    const RomRecord& other = records[best];
    // The pass keeps the best art points seen, which are the chosen file's
    // own once it has any.
    return Wins(Pass{settings, candidates, groups}, settings.artOptionStruct.artInTotal != 0,
                rom.totalPoints, rom.artPoints, i, best, other.totalPoints,
                other.artPoints > 0 ? other.artPoints : 0);
}

std::vector<int32_t> StandInsFor(const SelectionSettings& settings,
                                 const std::vector<Candidate>& candidates,
                                 const std::vector<RomRecord>& records, int32_t winner,
                                 const GameGroups* groups) {
    std::vector<int32_t> order;
    const int count = static_cast<int>(std::min(candidates.size(), records.size()));
    if (winner < 0 || winner >= count) return order;
    std::string release;
    if (settings.releaseRules.wholeDiscReleases &&
        DiscRelease(candidates[winner].name, release, settings.releaseRules.namesAsText)) {
        return order;
    }
    const int32_t set = records[winner].setNumber;
    int first = winner;
    while (first > 0 && records[first - 1].setNumber == set) --first;
    int end = winner + 1;
    while (end < count && records[end].setNumber == set) ++end;
    // The pass replayed over what is left, once per place: sets are small.
    std::vector<bool> taken(static_cast<std::size_t>(end - first), false);
    for (;;) {
        int best = -1;
        for (int k = first; k < end; ++k) {
            if (taken[k - first] || records[k].resultCode != RESULT_OUTRANKED) continue;
            if (best < 0 || BeatsInSet(settings, candidates, records, k, best, groups)) best = k;
        }
        if (best < 0) return order;
        taken[best - first] = true;
        order.push_back(best);
    }
}

Selection SelectBestRoms(const SelectionSettings& settings,
                         const std::vector<Candidate>& candidates,
                         const std::vector<uint8_t>& artSlots) {
    Selection selection;
    ParseFilenames(settings, candidates, selection.records);
    ApplyArtPoints(settings.artOptionStruct, candidates, artSlots, selection.records);
    selection.winners = FindBestRoms(settings, candidates, selection.records);
    return selection;
}

}  // namespace varevor
