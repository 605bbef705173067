// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/archive_candidates.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "run/scan/archive_by_name.h"
#include "run/scan/scan.h"
#include "run/worker_threads.h"

namespace varevor {
namespace {

// Archives each thread of a read-ahead takes at the least: one thread's
// start costs about as much as reading a few one-file zips.
constexpr std::size_t kArchivesPerThread = 32;
// Reading 30,000 one-file zips on 15 cores took 0.132 s on one thread,
// 0.045 s on four and 0.059 s on eight: each read is an open and a close,
// and those of one process wait on each other for its descriptor table.
constexpr std::size_t kMostReadAheadThreads = 4;

int ReadAheadThreads(std::size_t archives) {
    const std::size_t most =
        std::min(kMostReadAheadThreads, static_cast<std::size_t>(FileSystemThreads()));
    return static_cast<int>(std::clamp<std::size_t>(archives / kArchivesPerThread, 1, most));
}

}  // namespace

ArchiveContents ReadOneArchive(const ArchiveReading& reading, const std::string& path) {
    if (reading.catalog == nullptr) return reading.read(path);
    // A plain one-file zip is read from its last bytes as quickly as its
    // catalog entry could be looked up, so the catalog is for the rest.
    std::optional<ArchiveContents> plain = ReadPlainOneFileZip(path);
    return plain ? std::move(*plain) : reading.catalog->ContentsOf(path);
}

DirectoryArchives::DirectoryArchives(const SourceListing& listing, const ArchiveOptions& archives,
                                     ScanResult& result, const ArchiveReading& reading)
    : listing_(listing),
      result_(result),
      reading_(reading),
      merged_(archives.mode == ArchiveMode::Merged),
      looking_(merged_ || !archives.containers.empty()) {}

void DirectoryArchives::ReadAhead(const std::vector<std::size_t>& entries) {
    std::vector<ArchiveContents> contents(entries.size());
    std::vector<char> done(entries.size(), 0);
    std::atomic<std::size_t> next{0};
    int threads = ReadAheadThreads(entries.size());
    std::atomic<int> alone{0};
    std::atomic<int>& readers = reading_.readers != nullptr ? *reading_.readers : alone;
    // Where other folders' scans read already, this one adds fewer threads.
    threads = std::clamp(FileSystemThreads() - readers.fetch_add(1), 1, threads);
    readers += threads - 1;
    RunOnThreads(threads, [&] {
        for (std::size_t i = next++; i < entries.size(); i = next++) {
            if (reading_.cancel != nullptr && reading_.cancel->Cancelled()) return;
            contents[i] = ReadOneArchive(reading_, listing_.PathOf(entries[i]));
            done[i] = 1;
        }
    });
    readers -= threads;
    read_.reserve(read_.size() + entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (done[i] != 0) read_.emplace(entries[i], Read{std::move(contents[i]), false});
    }
}

const ArchiveContents& DirectoryArchives::ContentsOf(std::size_t k) {
    auto known = read_.find(k);
    if (known == read_.end()) {
        static const ArchiveContents notRead{};
        if (reading_.cancel != nullptr && reading_.cancel->Cancelled()) return notRead;
        known = read_.emplace(k, Read{ReadOneArchive(reading_, listing_.PathOf(k)), false}).first;
    }
    SayOnce(k, known->second);
    return known->second.contents;
}

void DirectoryArchives::SayOnce(std::size_t k, Read& read) {
    if (read.counted) return;
    read.counted = true;
    if (!read.contents.readable) {
        ++result_.unreadableArchives;
        result_.problems.push_back(UNREADABLE_ARCHIVE_TEXT + listing_.PathOf(k) + ": " +
                                   read.contents.reason + " - it is taken whole, as one file");
    } else if (merged_ && read.contents.IsMerged()) {
        result_.passedOver.otherMembers += read.contents.otherMembers;
    }
}

void TakeArchiveMembers(const ArchiveContents& contents, std::string_view archive,
                        std::string_view extension, const std::string& relative, ScanResult& result,
                        std::vector<DumpPlace>& places) {
    for (const ArchiveMember& member : contents.roms) {
        Candidate candidate{member.name, relative};
        candidate.kind = CandidateKind::ArchiveMember;
        candidate.EditExtra().container = std::string(archive);
        candidate.EditExtra().memberSize = member.size;
        candidate.EditExtra().memberModified = member.modified;
        if (member.encrypted) candidate.EditExtra().problem = "the member is encrypted";
        places.push_back(
            DumpPlace{Folded(member.name), std::string(extension), std::string(archive)});
        result.candidates.push_back(std::move(candidate));
        ++result.stored;
    }
}

DumpPlace LooseFilePlace(std::string_view name) {
    return DumpPlace{Folded(name), std::string(), std::string(name)};
}

DumpPlace WholeArchivePlace(std::string_view archiveName, std::string_view extension,
                            const ArchiveContents& contents) {
    if (!contents.readable || contents.roms.size() != 1) return DumpPlace{};
    const std::string& member = contents.roms.front().name;
    const std::string_view archiveStem =
        archiveName.substr(0, archiveName.size() - extension.size() - 1);
    if (!EqualsFolded(WithoutLastExtension(member), archiveStem)) return DumpPlace{};
    return DumpPlace{Folded(member), std::string(extension), std::string(archiveName)};
}

}  // namespace varevor
