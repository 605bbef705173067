// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a scan learns of an archive file from one listing: the members that
// can be ROMs, what else it holds, or why it could not be read.

#include <optional>
#include <string>
#include <vector>

#include "run/archive/archive_reader.h"

namespace varevor {

struct ArchiveContents {
    bool readable = false;
    // Regular-file members that can be ROMs (engine/archive_names.h), in
    // archive order; encrypted ones included, marked as such.
    std::vector<ArchiveMember> roms;
    // The other regular-file members: notes, pictures, files with a
    // directory part. Directories and links hold no data of their own and
    // are not counted.
    int otherMembers = 0;
    // A disc sheet or playlist: the archive's files belong together.
    bool holdsListFile = false;
    // Why it could not be read, when it could not.
    std::string reason;

    // Whether a merged scan takes the archive apart: it holds two or more
    // files that can be ROMs and no sheet or playlist.
    bool IsMerged() const { return readable && !holdsListFile && roms.size() >= 2; }
};

// The members of a listing, in archive order, sorted into those that can be
// ROMs and the rest.
ArchiveContents SortMembers(std::vector<ArchiveMember> members);

// Lists the archive at `path` once (headers only) and sorts its members:
// the one read of an archive's listing that a scan makes. A plain one-file
// zip is read from its last bytes (run/archive/one_entry_zip.h), anything
// else through libarchive; both give the same contents. Safe to call from
// several threads at once.
ArchiveContents ReadArchiveContents(const std::string& path);

// The listing of a plain one-file zip read from its last bytes, as
// ReadArchiveContents gives it; nothing for any other archive, which only
// libarchive can list.
std::optional<ArchiveContents> ReadPlainOneFileZip(const std::string& path);

// The same, always through libarchive.
ArchiveContents ListArchiveContents(const std::string& path);

}  // namespace varevor
