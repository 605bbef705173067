// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_summary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/candidates.h"
#include "run/game_folder_listing.h"

namespace varevor {

ChosenSizes SizeOfChosenFiles(const std::vector<Candidate>& candidates,
                              const std::vector<int32_t>& winners, const std::string& source) {
    ChosenSizes sizes;
    const int count = static_cast<int>(candidates.size());
    // Through one directory handle: a look-up per file, paths below it only.
    const int directory = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto add = [&](const std::string& path) {
        struct stat info {};
        if (directory >= 0 && ::fstatat(directory, path.c_str(), &info, 0) == 0) {
            sizes.bytes += static_cast<std::uint64_t>(info.st_size);
        } else {
            ++sizes.unknown;
        }
    };
    for (const int i : winners) {
        if (i < 0 || i >= count) {
            ++sizes.unknown;
            continue;
        }
        const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
        if (candidate.kind == CandidateKind::GameFolder) {
            // A folder goes whole: the files in it, however deep.
            const GameFolderContents contents =
                ListGameFolder(source + "/" + RelativePath(candidate));
            sizes.bytes += contents.bytes;
            if (!contents.problem.empty()) ++sizes.unknown;
            continue;
        }
        if (candidate.kind == CandidateKind::ArchiveMember) {
            // What is extracted, as the archive's listing gives its size.
            if (candidate.memberSize) {
                sizes.bytes += *candidate.memberSize;
            } else {
                ++sizes.unknown;
            }
            continue;
        }
        add(RelativePath(candidate));
        // A disc's track files travel with its sheet.
        const std::string below =
            candidate.directory.empty() ? std::string() : candidate.directory + "/";
        for (const std::string& track : candidate.companions) add(below + track);
    }
    if (directory >= 0) ::close(directory);
    return sizes;
}

RunSummary SummarizeSelection(const std::vector<RomRecord>& records, int chosen,
                              const std::string& source, const ChosenSizes& sizes) {
    RunSummary summary;
    summary.ready = true;
    summary.files = static_cast<int>(records.size());
    summary.chosen = chosen;
    summary.source = source;
    summary.bytes = sizes.bytes;
    summary.sizesUnknown = sizes.unknown;
    std::vector<bool> sets;
    for (const RomRecord& rom : records) {
        if (rom.setNumber >= 0) {
            const auto set = static_cast<std::size_t>(rom.setNumber);
            if (set >= sets.size()) sets.resize(set + 1, false);
            if (!sets[set]) {
                sets[set] = true;
                ++summary.games;
            }
        }
        switch (rom.resultCode) {
            case RESULT_EXCLUDED:
                ++summary.excluded;
                break;
            case RESULT_LOW_POINTS:
                ++summary.belowCutoff;
                break;
            case RESULT_OUTRANKED:
                ++summary.outranked;
                break;
            default:
                break;
        }
    }
    return summary;
}

RunSummary SummarizeSelection(const std::vector<Candidate>& candidates,
                              const std::vector<RomRecord>& records,
                              const std::vector<int32_t>& winners, const std::string& source) {
    return SummarizeSelection(records, static_cast<int>(winners.size()), source,
                              SizeOfChosenFiles(candidates, winners, source));
}

std::string CountOf(long long count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string ReadableBytes(std::uint64_t bytes) {
    if (bytes < 1024) return CountOf(static_cast<long long>(bytes), "byte", "bytes");
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text,
                  value < 10.0    ? "%.2f %s"
                  : value < 100.0 ? "%.1f %s"
                                  : "%.0f %s",
                  value, kUnits[unit]);
    return text;
}

}  // namespace varevor
