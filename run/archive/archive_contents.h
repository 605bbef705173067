// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a scan learns of an archive file from one listing: the members that
// can be ROMs, what else it holds, or why it could not be read.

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

// Lists the archive at `path` once (headers only) and sorts its members.
ArchiveContents ReadArchiveContents(const std::string& path);

}  // namespace varevor
