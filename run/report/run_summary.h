// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of a sorting run once every candidate has its result and
// before anything is copied: how many games and files, how many of them
// each result took, the bytes the copy will move, what the scan had to
// leave out, and where the run's files were written. Both front ends show
// it before they ask to copy.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "run/run_values.h"

namespace varevor {

// The sizes of the chosen candidates (winners, by index) in `source`, each
// by its path below it: a file, a disc's sheet with its track files, every
// file of a game folder; for an archive member, its size as the archive's
// listing records it, and for a disc whose sheet the scan read, the sizes
// the scan found. One look-up per file (a folder is listed), which reads
// the candidates and nothing else, so it may run beside a stage that only
// reads them too.
struct ChosenSizes {
    std::uint64_t bytes = 0;
    int unknown = 0;  // files whose size could not be read (folders holding what cannot be copied)
};
ChosenSizes SizeOfChosenFiles(const std::vector<Candidate>& candidates,
                              const std::vector<int32_t>& winners, const std::string& source);

// Counts the results of the records, with the number and the sizes of the
// chosen files.
RunSummary SummarizeSelection(const std::vector<RomRecord>& records, int chosen,
                              const std::string& source, const ChosenSizes& sizes);
RunSummary SummarizeSelection(const std::vector<Candidate>& candidates,
                              const std::vector<RomRecord>& records,
                              const std::vector<int32_t>& winners, const std::string& source);

}  // namespace varevor
