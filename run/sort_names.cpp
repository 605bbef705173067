// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/sort_names.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"

namespace varevor {
namespace {

int32_t sortOrder[MAX_ROM_FILES];
uint64_t sortPrefix[MAX_ROM_FILES];

// The first eight bytes of a name, case-folded, as one big-endian number:
// comparing two prefixes orders names as the full comparison does, unless
// they are equal, when the full comparison decides. A NUL pads short names,
// and a name that ends sorts before any longer one with the same start.
uint64_t FoldedPrefix(const char* name) {
    uint64_t prefix = 0;
    int i = 0;
    for (; i < 8 && name[i] != '\0'; ++i) prefix = (prefix << 8) | FoldCase(name[i]);
    return prefix << (8 * (8 - i));
}

}  // namespace

void SortFileNames(int count) {
    if (count <= 1) return;
    // Sort indices, not the 256-byte fields, then move every name once.
    std::iota(sortOrder, sortOrder + count, 0);
    if (g_releaseRules.keepGamesApart) {
        // Names of one set must stand together, and a tag that marks another
        // game can sort in between ("Game (U) [!]", "Game (U) [C]", "Game (U)
        // [a1]"): order by set key first.
        std::vector<std::string> keys(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            keys[i] = SeparatingSetKey(fileNameArray[i], g_releaseRules.gameTags);
        }
        std::stable_sort(sortOrder, sortOrder + count, [&keys](int32_t a, int32_t b) {
            const int byKey = keys[a].compare(keys[b]);
            if (byKey != 0) return byKey < 0;
            return Comparison_Function(fileNameArray[a], fileNameArray[b]) < 0;
        });
    } else {
        for (int i = 0; i < count; ++i) sortPrefix[i] = FoldedPrefix(fileNameArray[i]);
        std::stable_sort(sortOrder, sortOrder + count, [](int32_t a, int32_t b) {
            if (sortPrefix[a] != sortPrefix[b]) return sortPrefix[a] < sortPrefix[b];
            return Comparison_Function(fileNameArray[a], fileNameArray[b]) < 0;
        });
    }

    // Apply the permutation in place by following its cycles: position k
    // receives the name that stood at sortOrder[k].
    char held[FILE_NAME_FIELD_LEN];
    for (int start = 0; start < count; ++start) {
        if (sortOrder[start] < 0 || sortOrder[start] == start) continue;
        std::memcpy(held, fileNameArray[start], FILE_NAME_FIELD_LEN);
        int k = start;
        while (true) {
            const int from = sortOrder[k];
            sortOrder[k] = -1;
            if (from == start) {
                std::memcpy(fileNameArray[k], held, FILE_NAME_FIELD_LEN);
                break;
            }
            std::memcpy(fileNameArray[k], fileNameArray[from], FILE_NAME_FIELD_LEN);
            k = from;
        }
    }
}

}  // namespace varevor
