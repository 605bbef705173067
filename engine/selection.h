// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Best-of-set selection: marks every candidate and lists the chosen file of
// every set that keeps an eligible file.

namespace varevor {

// Marks records 0..count-1 Excluded, Low Points, Outranked or WILL COPY,
// fills goodRomArray[0..result-1] with the chosen index of each set and
// returns how many files were chosen: one per set that keeps an eligible
// file, and under g_releaseRules.wholeDiscReleases the other discs of a
// chosen disc's release besides.
int FindBestRoms(int count);

// Whether eligible candidate i beats eligible candidate best of the same
// set as the last FindBestRoms pass decides it, from the points that pass
// left in their records (the order of i and best in the table aside).
bool BeatsInSet(int i, int best);

}  // namespace varevor
