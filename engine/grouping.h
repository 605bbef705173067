// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sort order of the names, the game-set key, and the parse stage that
// scores every sorted name and numbers the sets.

namespace varevor {

// Negative, 0 or positive as `a` sorts before, with or after `b`: byte order
// after turning a..z into A..Z.
int StringCompare(const char* a, const char* b);

// Comparator for the name sort: pointers to two name fields.
int Comparison_Function(const void* a, const void* b);

// 1 when both names have the same set key (the name cut before its first
// "(", else its first "[", else its first "."), compared as StringCompare
// does; else 0. Under g_releaseRules.keepGamesApart the keys are those of
// SeparatingSetKey instead.
int InSameSet(const char* a, const char* b);

// Scores names 0..count-1 of fileNameArray (already sorted) into their
// records and numbers the sets. Returns 0.
int ParseFilenames(int count);

}  // namespace varevor
