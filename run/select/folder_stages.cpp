// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/folder_stages.h"

#include <algorithm>
#include <cstddef>

#include "engine/grouping.h"
#include "engine/selection.h"
#include "run/select/collection_folders.h"

namespace varevor {
namespace {

// Names a thread scores at a time: scoring one name is independent of the
// others, so a flat collection is scored on the cores too.
constexpr std::size_t NAMES_PER_SHARE = 4096;

void ScoreInShares(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                   std::vector<RomRecord>& records) {
    const std::size_t shares = (candidates.size() + NAMES_PER_SHARE - 1) / NAMES_PER_SHARE;
    ForEachFolder(shares, [&](std::size_t share) {
        const std::size_t begin = share * NAMES_PER_SHARE;
        ScoreNamesIn(settings, candidates, records, begin,
                     std::min(candidates.size(), begin + NAMES_PER_SHARE));
    });
}

}  // namespace

void ParseFolders(const SelectionSettings& settings, const std::vector<Candidate>& candidates,
                  std::vector<RomRecord>& records, const GameGroups* groups) {
    records.resize(candidates.size());
    ScoreInShares(settings, candidates, records);
    const std::vector<FolderRange> folders = FolderRanges(candidates);
    std::vector<int32_t> sets(folders.size());
    ForEachFolder(folders.size(), [&](std::size_t f) {
        sets[f] = NumberSetsIn(settings.releaseRules, candidates, records, groups, folders[f].begin,
                               folders[f].end);
    });
    // Each folder counted from 1; the run counts on across them.
    int32_t before = 0;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        if (before != 0) {
            for (std::size_t i = folders[f].begin; i < folders[f].end; ++i) {
                records[i].setNumber += before;
            }
        }
        before += sets[f];
    }
}

std::vector<int32_t> FindBestInFolders(const SelectionSettings& settings,
                                       const std::vector<Candidate>& candidates,
                                       std::vector<RomRecord>& records, const GameGroups* groups) {
    records.resize(candidates.size());
    const std::vector<FolderRange> folders = FolderRanges(candidates);
    std::vector<std::vector<int32_t>> chosen(folders.size());
    ForEachFolder(folders.size(), [&](std::size_t f) {
        chosen[f] =
            FindBestRomsIn(settings, candidates, records, groups, folders[f].begin, folders[f].end);
    });
    std::size_t total = 0;
    for (const std::vector<int32_t>& folder : chosen) total += folder.size();
    std::vector<int32_t> winners;
    winners.reserve(total);
    for (const std::vector<int32_t>& folder : chosen) {
        winners.insert(winners.end(), folder.begin(), folder.end());
    }
    return winners;
}

}  // namespace varevor
