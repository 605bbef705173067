// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/collection_folders.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "run/worker_threads.h"

namespace varevor {

// Treats the candidate table as runs of neighbours sharing one directory, sorts it so that each
// directory forms a single run, and spreads work over folders on threads. FolderRanges gives
// half-open ranges that cover the table without gaps, and GatherFolders builds on them.
// ForEachFolder knows only a count, so the caller maps each index to its own range.
std::vector<FolderRange> FolderRanges(const std::vector<Candidate>& candidates) {
    std::vector<FolderRange> ranges;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i == 0 || candidates[i].directory != candidates[i - 1].directory) {
            ranges.push_back({i, i});
        }
        ranges.back().end = i + 1;
    }
    return ranges;
}

std::vector<FolderRange> GatherFolders(std::vector<Candidate>& candidates) {
    std::vector<FolderRange> runs = FolderRanges(candidates);
    const auto byDirectory = [&](const FolderRange& a, const FolderRange& b) {
        return candidates[a.begin].directory < candidates[b.begin].directory;
    };
    // Neighbouring runs differ in directory, so strictly ascending runs also prove that no
    // directory comes twice.
    const bool inOrder = std::adjacent_find(runs.begin(), runs.end(), [&](auto& a, auto& b) {
                             return !byDirectory(a, b);
                         }) == runs.end();
    if (inOrder) return runs;
    // Stable, so split runs of one directory keep their order: a [0,2), b [2,3), a [3,4) gives 0,
    // 1, 3, 2.
    std::stable_sort(runs.begin(), runs.end(), byDirectory);
    std::vector<int32_t> order;
    order.reserve(candidates.size());
    for (const FolderRange& run : runs) {
        for (std::size_t i = run.begin; i < run.end; ++i) order.push_back(static_cast<int32_t>(i));
    }
    ApplyOrder(candidates, order);
    return FolderRanges(candidates);
}

int FolderThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return static_cast<int>(std::max(cores, 1u));
}

void ForEachFolder(std::size_t folders, const std::function<void(std::size_t)>& work) {
    if (folders == 0) return;
    if (folders == 1) {
        work(0);
        return;
    }
    std::atomic<std::size_t> next{0};
    const int threads = static_cast<int>(std::min<std::size_t>(folders, FolderThreads()));
    RunOnThreads(threads, [&] {
        // The shared counter hands out each index once; calls overlap, so work must not write
        // another folder's data.
        for (std::size_t f = next++; f < folders; f = next++) work(f);
    });
}

}  // namespace varevor
