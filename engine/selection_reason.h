// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why best-of-set selection marked a file as it did, in one sentence, for
// the user who wonders why a file with fewer points is the one copied.

#include <string>

namespace varevor {

// Explains the mark the last FindBestRoms pass over candidates 0..count-1
// gave candidate i, from the records, names and settings that pass used:
// what excluded it, the cutoff it missed, or which file of its game it beat
// or lost to and on what (art points, which points, a tie-break).
std::string ExplainSelection(int i, int count);

}  // namespace varevor
