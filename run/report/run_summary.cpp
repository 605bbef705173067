// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/run_summary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/candidates.h"
#include "run/scan/game_folder_listing.h"
#include "run/worker_threads.h"

namespace varevor {

namespace {

// The chosen files of one directory below the source, looked up through a
// handle to it: one name looked up per file, not its whole path.
struct ChosenInDirectory {
    std::string_view directory;
    std::vector<std::string_view> files;  // names, or paths below the directory
};

// One share of the look-ups: a slice of one directory's files. A flat
// collection is one directory of thousands of files, so a directory is cut
// into slices that the threads take in turn. Each slice opens the directory
// for itself: a handle that several threads share costs them a contended
// reference count on every look-up.
struct SizeTask {
    const ChosenInDirectory* group;
    std::size_t begin;
    std::size_t end;
};
constexpr std::size_t FILES_PER_SIZE_TASK = 256;

// The size of every file of a slice; what cannot be looked up is unknown.
ChosenSizes SizeOfSlice(int source, const SizeTask& task) {
    ChosenSizes sizes;
    const std::string directory =
        task.group->directory.empty() ? "." : std::string(task.group->directory);
    const int fd =
        source < 0 ? -1 : ::openat(source, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    char name[PATH_MAX];
    for (std::size_t k = task.begin; k < task.end; ++k) {
        const std::string_view file = task.group->files[k];
        struct stat info {};
        if (fd >= 0 && file.size() < sizeof name) {
            file.copy(name, file.size());
            name[file.size()] = '\0';
            if (::fstatat(fd, name, &info, 0) == 0) {
                sizes.bytes += static_cast<std::uint64_t>(info.st_size);
                continue;
            }
        }
        ++sizes.unknown;
    }
    if (fd >= 0) ::close(fd);
    return sizes;
}

}  // namespace

ChosenSizes SizeOfChosenFiles(const std::vector<Candidate>& candidates,
                              const std::vector<int32_t>& winners, const std::string& source) {
    ChosenSizes sizes;
    const int count = static_cast<int>(candidates.size());
    std::vector<ChosenInDirectory> groups;
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::vector<std::string> folders;
    for (const int i : winners) {
        if (i < 0 || i >= count) {
            ++sizes.unknown;
            continue;
        }
        const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
        if (candidate.kind == CandidateKind::GameFolder) {
            folders.push_back(source + "/" + RelativePath(candidate));
            continue;
        }
        if (candidate.kind == CandidateKind::ArchiveMember) {
            // What is extracted, as the archive's listing gives its size.
            if (candidate.Extra().memberSize) {
                sizes.bytes += *candidate.Extra().memberSize;
            } else {
                ++sizes.unknown;
            }
            continue;
        }
        if (candidate.kind == CandidateKind::DiscSheet && candidate.Extra().scannedBytes) {
            sizes.bytes += *candidate.Extra().scannedBytes;
            continue;
        }
        const auto [at, added] = groupOf.emplace(candidate.directory, groups.size());
        if (added) groups.push_back(ChosenInDirectory{candidate.directory, {}});
        std::vector<std::string_view>& files = groups[at->second].files;
        files.push_back(candidate.name);
        // A disc's track files travel with its sheet.
        for (const std::string& track : candidate.Extra().companions) files.push_back(track);
    }

    // One look-up per file is the kernel's work: a few threads take the
    // directories and the game folders (listed whole: every file in them,
    // however deep) in turn.
    const int sourceFd = ::open(source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::vector<SizeTask> slices;
    for (const ChosenInDirectory& group : groups) {
        for (std::size_t begin = 0; begin < group.files.size(); begin += FILES_PER_SIZE_TASK) {
            slices.push_back(
                SizeTask{&group, begin, std::min(group.files.size(), begin + FILES_PER_SIZE_TASK)});
        }
    }
    const std::size_t tasks = slices.size() + folders.size();
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    const int threads = static_cast<int>(std::min<std::size_t>(FileSystemThreads(), tasks));
    RunOnThreads(std::max(threads, 1), [&] {
        ChosenSizes found;
        for (std::size_t task = next++; task < tasks; task = next++) {
            if (task < slices.size()) {
                const ChosenSizes slice = SizeOfSlice(sourceFd, slices[task]);
                found.bytes += slice.bytes;
                found.unknown += slice.unknown;
                continue;
            }
            const GameFolderContents contents = ListGameFolder(folders[task - slices.size()]);
            found.bytes += contents.bytes;
            if (!contents.problem.empty()) ++found.unknown;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        sizes.bytes += found.bytes;
        sizes.unknown += found.unknown;
    });
    if (sourceFd >= 0) ::close(sourceFd);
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

}  // namespace varevor
