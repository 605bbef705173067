// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/playlist.h"

#include "engine/listed_file_name.h"
#include "engine/text_lines.h"

namespace varevor {

namespace {

static_assert(MAX_LISTING_TEXT_BYTES == 1024 * 1024, "the refusal text says 1 MiB");

PlaylistReading Refuse(std::string reason) {
    PlaylistReading reading;
    reading.refusal = std::move(reason);
    return reading;
}

}  // namespace

PlaylistReading ReadPlaylist(std::string_view playlistFileName, std::string_view text) {
    if (text.size() > MAX_LISTING_TEXT_BYTES) return Refuse("the playlist is larger than 1 MiB");
    ListedFiles files(playlistFileName);
    TextLines lines(text);
    std::string_view line;
    std::string refusal;
    while (lines.Next(line)) {
        const std::string_view entry = TrimBlanks(line);
        if (entry.empty() || entry.front() == '#') continue;
        if (!files.Add(entry, lines.LineNumber(), refusal)) return Refuse(refusal);
    }
    if (files.Names().empty()) return Refuse("the playlist lists no file");
    PlaylistReading reading;
    reading.entries = files.Names();
    return reading;
}

}  // namespace varevor
