// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the entries of an ".m3u" playlist of the discs of one release.

#include "engine/playlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/listed_file_name.h"

namespace {

using varevor::PlaylistReading;
using varevor::ReadPlaylist;
using Names = std::vector<std::string>;

const char kPlaylistName[] = "Panzer Dragoon Saga (USA).m3u";

TEST(Playlists, ListOneFilePerLineInOrderOnce) {
    const Names discs = {
        "Panzer Dragoon Saga (USA) (Disc 1).cue", "Panzer Dragoon Saga (USA) (Disc 2).cue",
        "Panzer Dragoon Saga (USA) (Disc 3).cue", "Panzer Dragoon Saga (USA) (Disc 4).cue"};
    const struct {
        const char* what;
        std::string text;
        Names expected;
    } cases[] = {
        {"plain lines",
         "Panzer Dragoon Saga (USA) (Disc 1).cue\nPanzer Dragoon Saga (USA) (Disc 2).cue\n"
         "Panzer Dragoon Saga (USA) (Disc 3).cue\nPanzer Dragoon Saga (USA) (Disc 4).cue\n",
         discs},
        {"extended playlist with a byte order mark and CRLF",
         "\xEF\xBB\xBF#EXTM3U\r\n"
         "#EXTINF:-1,Disc 1\r\nPanzer Dragoon Saga (USA) (Disc 1).cue\r\n"
         "#EXTINF:-1,Disc 2\r\nPanzer Dragoon Saga (USA) (Disc 2).cue\r\n"
         "#EXTINF:-1,Disc 3\r\nPanzer Dragoon Saga (USA) (Disc 3).cue\r\n"
         "#EXTINF:-1,Disc 4\r\nPanzer Dragoon Saga (USA) (Disc 4).cue",
         discs},
        {"blank lines, indented comments, blanks around entries, a repeat",
         "\n  # discs of the US release\n\t Panzer Dragoon Saga (USA) (Disc 1).cue \t\n\n"
         "Panzer Dragoon Saga (USA) (Disc 2).cue\nPanzer Dragoon Saga (USA) (Disc 1).cue\n"
         "Panzer Dragoon Saga (USA) (Disc 3).cue\rPanzer Dragoon Saga (USA) (Disc 4).cue\n\n",
         discs},
        {"compressed discs and dotted names",
         "Night Trap (USA) (Disc 1).chd\nNight Trap (USA) (Disc 2).chd\n"
         "Nights into Dreams... (Europe).chd\n",
         {"Night Trap (USA) (Disc 1).chd", "Night Trap (USA) (Disc 2).chd",
          "Nights into Dreams... (Europe).chd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaylistReading reading = ReadPlaylist(kPlaylistName, c.text);
        EXPECT_FALSE(reading.Refused()) << reading.refusal;
        EXPECT_EQ(reading.entries, c.expected);
    }
}

TEST(Playlists, RefuseAnEmptyOrSelfListingPlaylist) {
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "the playlist lists no file"},
        {"\xEF\xBB\xBF\r\n  \r\n", "the playlist lists no file"},
        {"#EXTM3U\n#EXTINF:-1,Disc 1\n", "the playlist lists no file"},
        {"Panzer Dragoon Saga (USA) (Disc 1).cue\nPANZER DRAGOON SAGA (USA).M3U\n",
         "line 2: \"PANZER DRAGOON SAGA (USA).M3U\" names the listing file itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PlaylistReading reading = ReadPlaylist(kPlaylistName, c.text);
        EXPECT_EQ(reading.refusal, c.reason);
        EXPECT_TRUE(reading.entries.empty());
    }
}

TEST(Playlists, ReadUpToTheSizeAndCountBoundsAndRefuseBeyond) {
    const std::string entry = "Panzer Dragoon Saga (USA) (Disc 1).cue\n";
    std::string atBound = entry + std::string(varevor::MAX_LISTING_TEXT_BYTES - entry.size(), '#');
    EXPECT_EQ(ReadPlaylist(kPlaylistName, atBound).entries.size(), 1u);
    EXPECT_EQ(ReadPlaylist(kPlaylistName, atBound + "#").refusal,
              "the playlist is larger than 1 MiB");

    std::string text;
    for (int disc = 1; disc <= 999; ++disc) text += "Disc " + std::to_string(disc) + ".cue\n";
    EXPECT_EQ(ReadPlaylist(kPlaylistName, text).entries.size(), 999u);
    text += "Disc 1.cue\n";  // a repeat is not one too many
    EXPECT_EQ(ReadPlaylist(kPlaylistName, text).entries.size(), 999u);
    const PlaylistReading beyond = ReadPlaylist(kPlaylistName, text + "Disc 1000.cue\n");
    EXPECT_EQ(beyond.refusal, "line 1001: more than 999 files are listed");
    EXPECT_TRUE(beyond.entries.empty());
}

}  // namespace
