// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ways collections of disc images and ROMs are kept on disk, planned as
// a list of files: sheets beside their track files (as Redump sets come),
// one folder per disc, single-file images with a playlist per release of
// several discs, plain ROM archives, each flat or in per-letter folders.

#include <string>
#include <vector>

#include "bench/random.h"

namespace varevor::bench {

enum class Form {
    Sheets,        // "Game (Disc 1).cue" beside "Game (Disc 1) (Track 1).bin", ...
    DiscFolders,   // "Game (Disc 1)/" holding that sheet and its tracks
    ChdPlaylists,  // "Game (Disc 1).chd", and "Game.m3u" listing the discs of a release
    Roms,          // "Game.zip"
};

// One directory of a collection and the games it holds.
struct Shelf {
    std::string directory;  // below the collection's root; "" for the root itself
    Form form = Form::Sheets;
    bool byLetter = false;  // in "A/", "B/", ... and "#/" for names that start with no letter
    std::vector<std::string> names;
    std::vector<int> tracks;  // Sheets and DiscFolders: track files per name, 1 to 99
};

// One file: its path below the collection's root, and the text of a sheet
// or playlist. Other files are images whose content the writer chooses.
struct PlannedFile {
    std::string path;
    std::string text;
    bool listing = false;  // a sheet or playlist: text is its content
};

struct PlanCounts {
    long sheets = 0;       // loose sheets, each one candidate
    long discFolders = 0;  // folders of one disc, each one candidate holding a sheet
    long tracks = 0;       // track files of the sheets, loose and in folders
    long chdImages = 0;
    long playlists = 0;
    long roms = 0;
    long directories = 0;  // directories below the root, shelves and folders alike

    long Candidates() const { return sheets + discFolders + chdImages + roms; }
    long Files() const { return sheets + discFolders + tracks + chdImages + playlists + roms; }
};

struct PlannedCollection {
    std::vector<PlannedFile> files;
    PlanCounts counts;
};

// Adds a shelf's files. Sheets are written under sheetExtension ("cue"; any
// other extension gives the same files that no scan reads as a sheet).
void PlanShelf(const Shelf& shelf, const std::string& sheetExtension, PlannedCollection& plan);

// The name of track `track` (1-based) of a disc of `tracks` tracks, as Redump
// names them: "Game.bin" for a single track, "Game (Track 2).bin", and
// "Game (Track 02).bin" from ten tracks on.
std::string TrackFileName(const std::string& disc, int track, int tracks);

// The text of a disc's sheet (".cue" lines, CR LF ended as Redump's are):
// a data track, then audio tracks.
std::string CueSheetText(const std::string& disc, int tracks);

// Spreads `tracks` track files over `discs` discs: every disc has at least
// one and at most 99 (a CD's limit); most discs have few and some many, as
// in real sets. When tracks is below discs or above 99 per disc, the result
// is the nearest possible.
std::vector<int> SpreadTracks(int discs, long tracks, Random& random);

}  // namespace varevor::bench
