// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries of an ".m3u" playlist, which lists the discs of one release
// for emulators and front ends. A pure reader over the playlist's text: the
// entries must be plain file names beside the playlist (see
// listed_file_name.h), as its discs travel with it.

#include <string>
#include <string_view>
#include <vector>

namespace varevor {

struct PlaylistReading {
    // In the playlist's order, each once; empty when refused.
    std::vector<std::string> entries;
    // Why the playlist cannot be used; empty when it was read.
    std::string refusal;

    bool Refused() const { return !refusal.empty(); }
};

// Reads the playlist called playlistFileName (a leading directory is
// ignored) whose content is text: one entry per non-empty line, blanks and
// tabs around it dropped; lines that start with "#", blanks aside, are
// comments ("#EXTM3U", "#EXTINF:..."). A playlist that lists no file, is
// larger than MAX_LISTING_TEXT_BYTES, lists more than MAX_LISTED_FILES
// files or lists one that is not a plain name beside it is refused.
PlaylistReading ReadPlaylist(std::string_view playlistFileName, std::string_view text);

}  // namespace varevor
