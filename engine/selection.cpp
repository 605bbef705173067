// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/selection.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/points.h"
#include "engine/release_rules.h"
#include "engine/settings_model.h"

namespace varevor {
namespace {

std::string_view NameAt(int i) {
    return std::string_view(fileNameArray[i], strnlen(fileNameArray[i], MAX_FILE_NAME_LEN));
}

// Whether a file with `art` art points and `score` beats the set's best so
// far. The set's first eligible file always wins, however low it scores, so
// that every set that opens a slot gets a chosen file. Of equal files the
// earlier stays chosen, unless the tie-break rules prefer the later one.
bool Wins(bool artInTotal, int64_t score, int32_t art, int i, int bestIndex, int64_t bestScore,
          int32_t bestArt) {
    if (bestIndex < 0) return true;
    const auto beats = [&] {
        if (score != bestScore) return score > bestScore;
        return g_releaseRules.preferPlainRelease &&
               CompareAsTieBreak(NameAt(i), NameAt(bestIndex)) > 0;
    };
    if (artInTotal) return beats();
    if (art > 0) return art > bestArt || (art == bestArt && beats());
    return bestArt <= 0 && beats();
}

// Adds the other discs of every chosen disc's release: eligible files of the
// same set whose names differ from the chosen one only in the disc tag.
// goodRomArray keeps its order by index. Returns the new number of chosen
// files.
int AddOtherDiscs(int count, int chosen) {
    std::vector<int32_t> all;
    all.reserve(static_cast<std::size_t>(chosen));
    std::string release;
    std::string other;
    for (int slot = 0; slot < chosen; ++slot) {
        const int winner = goodRomArray[slot];
        if (!DiscRelease(NameAt(winner), release)) {
            all.push_back(winner);
            continue;
        }
        const int32_t set = romStructArray[winner].setNumber;
        int first = winner;
        while (first > 0 && romStructArray[first - 1].setNumber == set) --first;
        for (int k = first; k < count && romStructArray[k].setNumber == set; ++k) {
            RomRecord& rom = romStructArray[k];
            const bool sameRelease =
                k == winner || (rom.resultCode == RESULT_OUTRANKED &&
                                DiscRelease(NameAt(k), other) && other == release);
            if (!sameRelease) continue;
            rom.resultCode = RESULT_WILL_COPY;
            all.push_back(k);
        }
    }
    if (!all.empty()) std::memcpy(goodRomArray, all.data(), all.size() * sizeof(int32_t));
    return static_cast<int>(all.size());
}

}  // namespace

int FindBestRoms(int count) {
    const bool cutoffOn = g_ignorePCFlag != 0;
    const bool artInTotal = artOptionStruct.artInTotal != 0;
    const int64_t cutoff = g_pointCutoff;

    bool inSet = false;
    int32_t currentSet = 0;
    int slot = -1;
    int64_t bestScore = NO_MATCH_POINTS;
    int32_t bestArt = 0;
    int bestIndex = -1;

    count = count < MAX_ROM_FILES ? count : MAX_ROM_FILES;
    for (int i = 0; i < count; ++i) {
        RomRecord& rom = romStructArray[i];
        if (rom.excludeFlag != EXCLUDE_NONE) {
            rom.resultCode = RESULT_EXCLUDED;
            rom.totalPoints = 0;
            continue;
        }

        const int64_t tagPoints =
            int64_t{rom.regionPoints} + int64_t{rom.optionPoints} + int64_t{rom.textPoints};
        const int64_t art = rom.artPoints;

        if (cutoffOn) {
            const bool low = artInTotal ? tagPoints + art < cutoff
                                        : tagPoints < cutoff && art < cutoff;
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
            ++slot;
            bestScore = NO_MATCH_POINTS;
            bestArt = 0;
            bestIndex = -1;
        }

        const int64_t score = artInTotal ? tagPoints + art : tagPoints;
        rom.totalPoints = SaturateToInt32(score);

        if (Wins(artInTotal, score, rom.artPoints, i, bestIndex, bestScore, bestArt)) {
            if (bestIndex >= 0) romStructArray[bestIndex].resultCode = RESULT_OUTRANKED;
            rom.resultCode = RESULT_WILL_COPY;
            goodRomArray[slot] = i;
            bestScore = score;
            bestIndex = i;
            if (!artInTotal && rom.artPoints > bestArt) bestArt = rom.artPoints;
        } else {
            rom.resultCode = RESULT_OUTRANKED;
        }
    }
    const int chosen = slot + 1;
    return g_releaseRules.wholeDiscReleases ? AddOtherDiscs(count, chosen) : chosen;
}

bool BeatsInSet(int i, int best) {
    const RomRecord& rom = romStructArray[i];
    const RomRecord& other = romStructArray[best];
    // The pass keeps the best art points seen, which are the chosen file's
    // own once it has any.
    return Wins(artOptionStruct.artInTotal != 0, rom.totalPoints, rom.artPoints, i, best,
                other.totalPoints, other.artPoints > 0 ? other.artPoints : 0);
}

}  // namespace varevor
