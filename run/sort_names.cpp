// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/sort_names.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"

namespace varevor {
namespace {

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

void SortFileNames(const ReleaseRules& rules, std::vector<Candidate>& candidates) {
    const std::size_t count = candidates.size();
    if (count <= 1) return;
    // Sort indices, not the candidates, then move every candidate once.
    std::vector<int32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    const auto name = [&candidates](int32_t i) { return candidates[static_cast<std::size_t>(i)].name.c_str(); };
    // The directories of a tree come one after the other, each sorted
    // within itself; a flat collection has only the root.
    bool tree = false;
    for (const Candidate& candidate : candidates) tree |= !candidate.directory.empty();
    const auto byDirectory = [&candidates](int32_t a, int32_t b) {
        return candidates[static_cast<std::size_t>(a)].directory.compare(
            candidates[static_cast<std::size_t>(b)].directory);
    };
    if (rules.keepGamesApart) {
        // Names of one set must stand together, and a tag that marks another
        // game can sort in between ("Game (U) [!]", "Game (U) [C]", "Game (U)
        // [a1]"): order by set key first.
        std::vector<std::string> keys(count);
        for (std::size_t i = 0; i < count; ++i) {
            keys[i] = SeparatingSetKey(candidates[i].name, rules.gameTags);
        }
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            if (tree) {
                const int directory = byDirectory(a, b);
                if (directory != 0) return directory < 0;
            }
            const int byKey = keys[a].compare(keys[b]);
            if (byKey != 0) return byKey < 0;
            return Comparison_Function(name(a), name(b)) < 0;
        });
    } else {
        std::vector<uint64_t> prefixes(count);
        for (std::size_t i = 0; i < count; ++i) prefixes[i] = FoldedPrefix(candidates[i].name.c_str());
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            if (tree) {
                const int directory = byDirectory(a, b);
                if (directory != 0) return directory < 0;
            }
            if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
            return Comparison_Function(name(a), name(b)) < 0;
        });
    }

    std::vector<Candidate> sorted;
    sorted.reserve(count);
    for (const int32_t from : order) sorted.push_back(std::move(candidates[static_cast<std::size_t>(from)]));
    candidates = std::move(sorted);
}

}  // namespace varevor
