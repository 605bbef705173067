// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/member_extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>

#include "run/archive/archive_members.h"
#include "run/archive/archive_reader.h"
#include "run/copy/scanned_sources.h"
#include "run/leftover_copies.h"

namespace varevor {
namespace {

bool HoldsEntry(int fd, const std::string& name) {
    struct stat there {};
    return ::fstatat(fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the entry `name` in the directory `fd` may hold what extracting
// `member` writes: a regular file, of the member's size where the member
// is written as it is (not `repacked`) and the listing gave one.
bool MayBeTheMember(int fd, const Candidate& member, const std::string& name, bool repacked) {
    struct stat there {};
    if (::fstatat(fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) {
        return false;
    }
    return repacked || !member.Extra().memberSize ||
           static_cast<std::uint64_t>(there.st_size) == *member.Extra().memberSize;
}

}  // namespace

MemberExtractions::MemberExtractions(const std::vector<Candidate>& candidates,
                                     const std::vector<int32_t>& winners, std::string destination,
                                     TransferOptions options, std::function<bool()> cancelled)
    : candidates_(candidates),
      destination_(std::move(destination)),
      options_(options),
      cancelled_(std::move(cancelled)) {
    for (const int32_t i : winners) {
        if (i < 0 || static_cast<std::size_t>(i) >= candidates.size()) continue;
        const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
        if (candidate.kind == CandidateKind::ArchiveMember && candidate.Extra().problem.empty()) {
            winnersOf_[{candidate.directory, std::string(candidate.Extra().container)}].push_back(
                i);
        }
    }
}

MemberExtractions::Outcome MemberExtractions::PutInPlace(DirectoryCopiers& copiers,
                                                         int32_t candidate) {
    auto done = outcomes_.find(candidate);
    if (done == outcomes_.end()) {
        const Candidate& member = candidates_[static_cast<std::size_t>(candidate)];
        ExtractArchive(copiers.For(member.directory),
                       {member.directory, std::string(member.Extra().container)});
        done = outcomes_.find(candidate);
        if (done == outcomes_.end()) {
            return Outcome{CopyStatus{CopyResult::Failed, "not a chosen member of its archive"}};
        }
    }
    return done->second;
}

bool MemberExtractions::Settled(int32_t candidate) const {
    const auto done = outcomes_.find(candidate);
    return done != outcomes_.end() && !done->second.cancelled;
}

bool MemberExtractions::Unverified(int32_t candidate) const {
    const auto done = outcomes_.find(candidate);
    return done != outcomes_.end() && done->second.unverified;
}

namespace {

// Whether the archive's own directory is the destination directory.
bool IsSameDirectory(const DirectoryCopiers::Pair& pair) {
    struct stat from {};
    struct stat to {};
    return ::stat(pair.sourcePath.c_str(), &from) == 0 && ::fstat(pair.destinationFd, &to) == 0 &&
           from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

// What became of a member as the archive's writer reports it.
MemberExtractions::Outcome OutcomeOfWrite(const MemberWriteStatus& status) {
    using Outcome = MemberExtractions::Outcome;
    switch (status.result) {
        case MemberWriteResult::Written: {
            Outcome outcome{CopyStatus{CopyResult::Copied, {}}};
            outcome.unverified = status.unverified;
            return outcome;
        }
        case MemberWriteResult::Cancelled:
            return Outcome{CopyStatus{CopyResult::Failed, status.reason}, true};
        case MemberWriteResult::DestinationTaken:
        case MemberWriteResult::Failed:
            break;
    }
    return Outcome{CopyStatus{CopyResult::Failed, status.reason}};
}

// A member written under a temporary name beside the kept entry of its
// name: the same bytes are left alone as skipped, others fail. The
// temporary file goes either way.
MemberExtractions::Outcome CompareWithKept(int fd, const std::string& written,
                                           const std::string& kept) {
    using Outcome = MemberExtractions::Outcome;
    const bool same = HoldSameBytes(fd, written, kept);
    ::unlinkat(fd, written.c_str(), 0);
    return same ? Outcome{CopyStatus{CopyResult::Skipped, {}}}
                : Outcome{CopyStatus{CopyResult::Failed, DIFFERENT_ENTRY_KEPT}};
}

}  // namespace

struct MemberExtractions::ArchiveRequests {
    std::vector<MemberRequest> requests;
    std::vector<int32_t> requested;  // the candidate of each request
    // Per request written beside a kept entry: the entry's name.
    std::map<std::size_t, std::string> beside;
};

void MemberExtractions::ExtractArchive(DirectoryCopiers::Pair& pair, const ArchiveKey& archive) {
    const std::vector<int32_t>& members = winnersOf_[archive];
    if (pair.destinationFd < 0) {
        for (const int32_t i : members) {
            outcomes_[i] = Outcome{CopyStatus{CopyResult::Failed, pair.error}};
        }
        return;
    }
    // Extracted into the archive's own directory, a member must not take the
    // place of a file of the collection, nor a repacked zip that of its
    // archive: nothing there is replaced.
    const bool sameDirectory = IsSameDirectory(pair);
    const bool keeps = guard_ != nullptr && guard_->KeepsDestinationEntries() && !sameDirectory;
    const ArchiveRequests planned = PlanRequests(pair, members, sameDirectory, keeps);
    if (planned.requests.empty()) return;

    MemberWriteOptions write;
    // Elsewhere an entry of the name is replaced, as a copy replaces one;
    // in a destination inside the source it is kept.
    write.existing = sameDirectory || keeps ? ExistingEntry::Keep : ExistingEntry::Replace;
    write.cancelled = cancelled_;
    const std::vector<MemberWriteStatus> statuses = WriteArchiveMembers(
        pair.sourcePath + "/" + archive.second, planned.requests, pair.destinationFd, write);
    RecordWrites(pair.destinationFd, planned, statuses);
}

// Every member that is refused, already in place or beside an entry of
// another kind gets its outcome at once; the others are requested.
MemberExtractions::ArchiveRequests MemberExtractions::PlanRequests(
    const DirectoryCopiers::Pair& pair, const std::vector<int32_t>& members, bool sameDirectory,
    bool keeps) {
    const MemberOutput output =
        options_.repack == MemberRepack::Zip ? MemberOutput::Zip : MemberOutput::File;
    ArchiveRequests planned;
    TemporaryNames temporaryNames;
    for (const int32_t i : members) {
        const Candidate& member = candidates_[static_cast<std::size_t>(i)];
        const std::string name = ExtractedName(member, options_.repack);
        const char* refused = Refused(pair.destinationFd, sameDirectory, name);
        if (refused != nullptr) {
            outcomes_[i] = Outcome{CopyStatus{CopyResult::Failed, refused}};
            continue;
        }
        if (options_.skipIdentical && !sameDirectory && IsUpToDate(pair, member, name)) {
            outcomes_[i] = Outcome{CopyStatus{CopyResult::Skipped, {}}};
            continue;
        }
        std::string finalName = name;
        if (keeps && HoldsEntry(pair.destinationFd, name)) {
            if (!MayBeTheMember(pair.destinationFd, member, name,
                                options_.repack == MemberRepack::Zip)) {
                outcomes_[i] = Outcome{CopyStatus{CopyResult::Failed, DIFFERENT_ENTRY_KEPT}};
                continue;
            }
            // Written under a temporary name and compared with the entry.
            finalName = temporaryNames.Next();
            planned.beside.emplace(planned.requests.size(), name);
        }
        planned.requests.push_back(MemberRequest{member.name, finalName, output});
        planned.requested.push_back(i);
    }
    return planned;
}

// The outcome of every requested member, as written.
void MemberExtractions::RecordWrites(int destinationFd, const ArchiveRequests& planned,
                                     const std::vector<MemberWriteStatus>& statuses) {
    for (std::size_t k = 0; k < planned.requested.size(); ++k) {
        const MemberWriteStatus& status = statuses[k];
        Outcome& outcome = outcomes_[planned.requested[k]];
        const auto kept = planned.beside.find(k);
        outcome = kept != planned.beside.end() && status.result == MemberWriteResult::Written
                      ? CompareWithKept(destinationFd, planned.requests[k].finalName, kept->second)
                      : OutcomeOfWrite(status);
    }
}

// Why the guard refuses to write `name` into the directory `fd`, or null.
const char* MemberExtractions::Refused(int fd, bool sameDirectory, const std::string& name) const {
    // In the archive's own directory nothing is replaced at all.
    if (guard_ == nullptr || sameDirectory) return nullptr;
    if (guard_->IsSourceDirectory(fd)) return SOURCE_DIRECTORY_REFUSED;
    struct stat there {};
    if (::fstatat(fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        guard_->IsSourceFile(there)) {
        return SOURCE_FILE_REFUSED;
    }
    return nullptr;
}

// The quick check of a copy, on what the archive's listing says of the
// member: a regular file of its size and modification time, or a zip
// holding the member alone with that name, size and time. The bytes are
// never compared: that would read the member out of its archive, which
// costs what writing it again does, so the content check writes it again.
bool MemberExtractions::IsUpToDate(const DirectoryCopiers::Pair& pair, const Candidate& member,
                                   const std::string& name) const {
    if (options_.identicalCheck != IdenticalCheck::Quick || !member.Extra().memberSize ||
        !member.Extra().memberModified) {
        return false;
    }
    struct stat there {};
    if (::fstatat(pair.destinationFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(there.st_mode)) {
        return false;
    }
    if (options_.repack == MemberRepack::None) {
        return static_cast<std::uint64_t>(there.st_size) == *member.Extra().memberSize &&
               there.st_mtim.tv_sec == *member.Extra().memberModified;
    }
    std::string path = destination_.empty() ? std::string(".") : destination_;
    if (!pair.relative.empty()) path += "/" + pair.relative;
    const ArchiveListing zip = ListArchive(path + "/" + name, 2);
    return zip.ok() && zip.members.size() == 1 && zip.members[0].regularFile &&
           zip.members[0].name == member.name && zip.members[0].size == member.Extra().memberSize &&
           zip.members[0].modified == member.Extra().memberModified;
}

}  // namespace varevor
