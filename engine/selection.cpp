#include "engine/selection.h"

#include <cstdint>

#include "engine/candidates.h"
#include "engine/points.h"
#include "engine/settings_model.h"

namespace varevor {
namespace {

// Whether a file with `art` art points and `score` beats the set's best so
// far. The set's first eligible file always wins, however low it scores, so
// that every set that opens a slot gets a chosen file.
bool Wins(bool artInTotal, int64_t score, int32_t art, bool haveBest, int64_t bestScore,
          int32_t bestArt) {
    if (!haveBest) return true;
    if (artInTotal) return score > bestScore;
    if (art > 0) return art > bestArt || (art == bestArt && score > bestScore);
    return bestArt <= 0 && score > bestScore;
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

        if (Wins(artInTotal, score, rom.artPoints, bestIndex >= 0, bestScore, bestArt)) {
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
    return slot + 1;
}

}  // namespace varevor
