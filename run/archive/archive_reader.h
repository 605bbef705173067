// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads archive files (zip, 7z, rar, tar and compressed tar, through
// libarchive): the list of their members, and one member's data written
// into a directory as a file of its own or as a one-file zip. An archive is
// only ever opened for reading.
//
// Member names are given as the archive stores them, with two exceptions:
// where the format stores Unicode names (7z, rar5, zip entries flagged
// UTF-8, pax tar), they come as UTF-8 whatever the locale of the process,
// and composed (NFC), as libarchive converts them. Elsewhere (a zip name
// without the flag, a plain tar) they are the bytes as written. A leading
// "./" is dropped (MemberNameInRoot).
//
// Every file written appears under its name only when complete, as a copy
// does (run/copy/file_copy.h): it is written under a temporary name of
// run/copy/leftover_copies.h, so that a killed run's leftover is swept like a
// copy's, and renamed into place once closed without an error. Like a copy,
// it is not flushed to the disk file by file: a flush per member costs a
// disk's round trip each, seconds over a few thousand members.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varevor {

// Beyond this many members an archive is refused rather than listed: the
// listing is held in memory, and no ROM archive comes near it.
constexpr std::size_t MAX_ARCHIVE_MEMBERS = 100000;

struct ArchiveMember {
    std::string name;                      // as stored (see above); may hold a path
    std::optional<std::uint64_t> size;     // when the archive records it
    std::optional<std::int64_t> modified;  // seconds since 1970, when recorded
    bool regularFile = false;              // not a directory, link, hard link or device
    bool encrypted = false;                // its data or its header needs a passphrase
};

enum class ListingProblem {
    None,
    CannotOpen,       // missing, unreadable or not a regular file
    NotAnArchive,     // no format that is read here recognises it
    Damaged,          // recognised, but its headers cannot be read through
    TooManyMembers,   // more than the limit
    DuplicateMember,  // two regular files of one name: which one is meant cannot be told
};

struct ArchiveListing {
    std::vector<ArchiveMember> members;  // in archive order; empty unless ok()
    ListingProblem problem = ListingProblem::None;
    std::string error;  // names the archive and says why; empty when ok()
    bool ok() const { return problem == ListingProblem::None; }
};

// Every member of the archive at `path` (directories and links included,
// marked as such), each named as MemberNameInRoot gives. Reads headers
// only; for a zip, its central directory.
ArchiveListing ListArchive(const std::string& path, std::size_t memberLimit = MAX_ARCHIVE_MEMBERS);

// The same over an archive held in memory; `label` stands for the archive
// in the error text.
ArchiveListing ListArchiveBytes(std::string_view bytes, const std::string& label,
                                std::size_t memberLimit = MAX_ARCHIVE_MEMBERS);

// Whether a member name (or a name to write) is a plain file name: not
// empty, not "." or "..", and no '/' or '\\' in it. Only such members are
// ever written; a name with a path would leave the destination directory
// or lose its meaning there.
bool IsPlainMemberName(std::string_view name);

// A member's name inside the archive's root: as stored, but a leading "./"
// dropped, as a tar made with "tar cf x.tar ./*" writes every name. Only
// that: nothing that could lead out of the root is taken for a name in it.
std::string_view MemberNameInRoot(std::string_view stored);

// "<member without its last extension>.zip": "Game (U) [!].pce" gives
// "Game (U) [!].zip".
std::string RepackedZipName(std::string_view memberName);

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
