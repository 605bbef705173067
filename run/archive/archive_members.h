// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes members of an archive (listed by run/archive/archive_reader.h) into
// a directory, each as a file of its own or as a one-file zip. The archive
// is only ever opened for reading.
//
// Every file written appears under its name only when complete, as a copy
// does (run/copy/file_copy.h): it is written under a temporary name of
// run/leftover_copies.h, so that a killed run's leftover is swept like a
// copy's, and renamed into place once closed without an error. Like a copy,
// it is not flushed to the disk file by file: a flush per member costs a
// disk's round trip each, seconds over a few thousand members.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varevor {

// What happens when the final name is already taken in the destination.
enum class ExistingEntry {
    Keep,     // nothing is written; the result says DestinationTaken
    Replace,  // a file (or link) there is replaced in one rename, as a copy
              // replaces one (run/copy/file_copy.h); a directory never is
};

struct MemberWriteOptions {
    ExistingEntry existing = ExistingEntry::Keep;
    // Asked before every block of data; true stops the write, removes the
    // temporary file and gives Cancelled.
    std::function<bool()> cancelled;
};

enum class MemberWriteResult { Written, DestinationTaken, Failed, Cancelled };

struct MemberWriteStatus {
    MemberWriteStatus() = default;
    MemberWriteStatus(MemberWriteResult result, std::string error)
        : result(result), error(std::move(error)) {}

    MemberWriteResult result = MemberWriteResult::Failed;
    // Unless Written: names the member and the archive and says why.
    std::string error;
    // Unless Written: why alone, for a caller that names the member itself.
    std::string reason;
    // Written, but nothing could check its data: its archive records no
    // checksum of it (a plain tar, an lzma stream, a rar entry without one).
    bool unverified = false;
};

// Writes the member `memberName` of the archive into `destinationDirectory`
// as `finalName`, with the member's modification time. Refused with the
// reason: a member or final name that is not a plain name, an encrypted
// member, a member that is no regular file, a member that is not there, an
// archive that cannot be read through (damaged, truncated, failing its
// checksums, a compressed tar whose stream fails its check to its end), a
// rar member failing its CRC32, data of another length than the member's
// header records (the reading stops as soon as it runs past that length).
// Nothing is left behind by a refusal or a failure.
MemberWriteStatus ExtractMember(const std::string& archivePath, const std::string& memberName,
                                const std::string& destinationDirectory,
                                const std::string& finalName,
                                const MemberWriteOptions& options = {});

// The same, but what is written is a zip (deflate) holding the member alone
// under its own name and modification time; `finalName` is usually
// RepackedZipName(memberName).
MemberWriteStatus RepackMemberAsZip(const std::string& archivePath, const std::string& memberName,
                                    const std::string& destinationDirectory,
                                    const std::string& finalName,
                                    const MemberWriteOptions& options = {});

enum class MemberOutput { File, Zip };

struct MemberRequest {
    std::string member;
    std::string finalName;
    MemberOutput output = MemberOutput::File;
};

// Any number of members of one archive in one pass over it (a solid archive
// is then decompressed once, not once per member); one status per request,
// in order. A member may be asked for more than once. Once cancelled or
// once the archive fails, every request not yet written has that status.
std::vector<MemberWriteStatus> WriteArchiveMembers(const std::string& archivePath,
                                                   const std::vector<MemberRequest>& requests,
                                                   const std::string& destinationDirectory,
                                                   const MemberWriteOptions& options = {});
// The same into a destination directory the caller has opened (an O_PATH
// descriptor will do), for one reached without following links.
std::vector<MemberWriteStatus> WriteArchiveMembers(const std::string& archivePath,
                                                   const std::vector<MemberRequest>& requests,
                                                   int destinationDirectoryFd,
                                                   const MemberWriteOptions& options = {});

}  // namespace varevor
