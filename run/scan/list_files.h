// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list files of one directory of the source, its disc sheets and its
// playlists: each read, and each sheet's files looked up in the directory's
// listing. A flat collection holds thousands of sheets, and each read is a
// few system calls that the kernel does side by side, so many are read on a
// few threads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/playlist.h"

namespace varevor {

struct SourceListing;

// A list file as read.
struct ListFile {
    std::size_t entry = 0;  // its index in the listing
    bool isPlaylist = false;
    bool read = false;
    std::string reason;  // why it could not be read, when it was not
    // A playlist: what it lists, or why it is refused.
    PlaylistReading playlist;
    // A sheet: the files it names that are there (listing indices, in
    // sheet order), which travel with it, and why it
    // cannot travel whole (the sheet cannot be read or is refused, or files
    // it needs are missing); empty when it can.
    std::vector<uint32_t> companions;
    std::string problem;
    // A sheet that was read: its size and its companions' sizes, as they
    // were when it was read.
    std::uint64_t bytes = 0;
};

// Whether a file name is that of a playlist (".m3u", case aside).
bool IsPlaylistName(std::string_view name);

// Reads the list files at `entries` (listing indices of regular files, each
// a sheet or a playlist by its name) and returns them in the same order.
// Only a regular file is read, never blocking on it, and none larger than
// MAX_LISTING_TEXT_BYTES. A file a sheet names travels with it when the
// listing holds an entry of exactly that name and it is a regular file (or
// a link to one).
std::vector<ListFile> ReadListFiles(const SourceListing& listing,
                                    const std::vector<std::size_t>& entries);

}  // namespace varevor
