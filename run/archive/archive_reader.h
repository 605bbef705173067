// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads archive files (zip, 7z, rar, tar and compressed tar, through
// libarchive): the list of their members, and the names their members are
// written under (run/archive/archive_members.h writes them). An archive is
// only ever opened for reading.
//
// Member names are given as the archive stores them, with two exceptions:
// where the format stores Unicode names (7z, rar5, zip entries flagged
// UTF-8, pax tar), they come as UTF-8 whatever the locale of the process,
// and composed (NFC), as libarchive converts them. Elsewhere (a zip name
// without the flag, a plain tar) they are the bytes as written. A leading
// "./" is dropped (MemberNameInRoot).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/transfer_mode.h"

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

// The name a member is written under: its own, or with MemberRepack::Zip
// the name of the one-file zip that holds it (RepackedZipName).
std::string ExtractedName(const Candidate& member, MemberRepack repack);

}  // namespace varevor
