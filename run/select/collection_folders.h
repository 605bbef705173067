// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The collection folders of a run's candidates: each directory of a tree is
// a collection of its own, sorted, grouped, scored and selected apart from
// the others. The stages work on each folder's range of candidates on the
// machine's cores and keep the folders in the order of their paths, so that
// the result is that of one pass over all candidates.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/candidates.h"

namespace varevor {

// The candidates [begin, end) of one directory.
struct FolderRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The runs of neighbouring candidates of one directory, in order.
std::vector<FolderRange> FolderRanges(const std::vector<Candidate>& candidates);

// Puts the candidates of each directory together, the directories in byte
// order of their paths, each directory's candidates in the order they came
// (a stable sort by directory), and returns the folders' ranges. Candidates
// already in that order are not moved.
std::vector<FolderRange> GatherFolders(std::vector<Candidate>& candidates);

// The threads the folder stages use: the machine's cores; their work is
// the processor's, not the kernel's.
int FolderThreads();

// Calls work(f) once for every folder f of `folders`, on FolderThreads()
// threads, and returns when every call has returned; a single folder is
// worked on in the calling thread alone.
void ForEachFolder(std::size_t folders, const std::function<void(std::size_t)>& work);

// Reorders `items` so that item k is the one that was at order[k], moving
// each item once, with no second copy of the items.
template <typename T>
void ApplyOrder(std::vector<T>& items, const std::vector<int32_t>& order) {
    std::vector<bool> placed(items.size(), false);
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start]) continue;
        std::size_t k = start;
        if (static_cast<std::size_t>(order[k]) == k) {
            placed[k] = true;
            continue;
        }
        T first = std::move(items[start]);
        while (true) {
            placed[k] = true;
            const auto from = static_cast<std::size_t>(order[k]);
            if (from == start) {
                items[k] = std::move(first);
                break;
            }
            items[k] = std::move(items[from]);
            k = from;
        }
    }
}

}  // namespace varevor
