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

namespace varevor {

struct RunSummary {
    bool ready = false;       // filled in after the selection
    int games = 0;            // sets
    int files = 0;            // candidates scored
    int chosen = 0;           // WILL COPY
    int excluded = 0;         // Excluded
    int belowCutoff = 0;      // Low Points
    int outranked = 0;        // Outranked
    int beyondLimit = 0;      // matching names the run could not take
    int notRegularFiles = 0;  // matching names that are no regular file, skipped
    std::uint64_t bytes = 0;  // the chosen files' sizes in the source
    int sizesUnknown = 0;     // chosen files whose size could not be read
    std::string source;
    std::string destination;
    std::filesystem::path logFile;      // "varevor.log", when written
    std::filesystem::path resultsFile;  // "results.txt", when written
};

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

// "1 file", "2 files": a count with the singular or the plural of a noun.
std::string CountOf(long long count, const char* singular, const char* plural);

// A byte count for people: "512 bytes", "16.0 KiB", "1.21 GiB".
std::string ReadableBytes(std::uint64_t bytes);

}  // namespace varevor
