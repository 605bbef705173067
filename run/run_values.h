// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values that several stages of a run share and that the run's context
// and its UI services hold: what the scan found and passed over, what the
// file limit left out, what a copy did with a file, and the run's figures
// before the copy. Only values here, so that the run's top can hold them
// without including any stage.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive_options.h"
#include "engine/candidates.h"
#include "run/cancel_token.h"
#include "settings/clone_lists.h"

namespace varevor {

// Per collection folder (a candidate's `directory`, "" the root) the clone
// list it uses and how it was found.
using FolderCloneLists = std::map<std::string, ChosenCloneList>;

// A playlist (".m3u") the extension table takes: never a candidate; it goes
// with the discs it lists when every one of them is chosen.
struct Playlist {
    std::string directory;  // below the collection's root, as a candidate's
    std::string name;
    std::vector<std::string> entries;  // plain names of its directory
};

// What a scan looked at and left alone, so that the run can say so.
struct PassedOver {
    int otherFiles = 0;                     // files whose extension the table does not take
    std::map<std::string, int> extensions;  // their extensions ("" for none), and how many of each
    int subdirectories = 0;                 // directories not entered (no game, no recursion)
    int referencedFiles = 0;                // files a sheet names, which travel with it
    // Files inside merged archives that cannot be ROMs (notes, pictures,
    // files with a directory part), once per archive.
    int otherMembers = 0;
    // Candidates left out because the same dump is taken from a preferred
    // container (ArchiveOptions::containers).
    int otherContainers = 0;
    // The destination, a folder below the source: never walked, so that a
    // run neither takes its own copies for sources nor writes over them.
    int destinationFolders = 0;
};

struct ScanResult {
    std::vector<Candidate> candidates;  // in scan order
    int stored = 0;                     // candidates taken
    int skipped = 0;  // matching names that are no regular file (directories, pipes, sockets, ...)
    bool failed = false;  // the directory could not be listed, or only in part; nothing stored
    int error = 0;        // the errno of that failure
    std::vector<Playlist> playlists;
    PassedOver passedOver;
    // Directories below the source that could not be read, playlists that
    // were left out and archives that could not be read, one sentence each.
    std::vector<std::string> problems;
    int unreadableDirectories = 0;
    // Archives a scan had to look into and could not read (damaged,
    // encrypted headers, no archive at all): each is taken whole, as one
    // file.
    int unreadableArchives = 0;
};

// How far a scan looks: into every directory below the source, whether
// every subdirectory is taken for a game folder, and how it takes archives.
class ListingCatalog;

struct ScanOptions {
    bool recursive = false;
    bool foldersAreGames = false;
    ArchiveOptions archives{};
    // The run's cancel: once set, the scan reads no further archive.
    const CancelToken* cancel = nullptr;
    // Where archive listings are looked up first (run/catalog/); none: each
    // is read afresh. The driver sets it for the run.
    ListingCatalog* catalog = nullptr;
};

// What the limit left out of a run.
struct LeftOutByLimit {
    int limit = MAX_ROM_FILES;
    int files = 0;  // candidates left out
    int games = 0;  // sets left out, whole
    // The folder the limit crosses, below the source ("" for the source
    // itself), with the games of it left out and their first names (as
    // DisplayName gives them, in sort order). No games: the cut fell
    // between two folders.
    std::string cutFolder;
    int cutGames = 0;
    int cutFiles = 0;
    std::vector<std::string> firstNames;
    // The folders left out whole, below the source, in sort order, with
    // their files.
    std::vector<std::pair<std::string, int>> folders;
};

enum class CopyResult {
    Copied,          // a full copy (also a clone that had to be a full copy)
    Cloned,          // a copy-on-write clone
    Linked,          // a hard or symbolic link
    Skipped,         // the destination already held it; left alone
    AlreadyInPlace,  // the destination entry already is the source file
    Failed,
};

struct CopyStatus {
    CopyResult result = CopyResult::Failed;
    std::string error;  // why it failed
    // Failed because the run was cancelled while it was written: nothing
    // of it was put in place, and it counts as not copied, not as failed.
    bool cancelled = false;
};

// How the front end that starts a run lets the user look further; named in
// the hints of the texts below, so each front end speaks of its own
// controls. Empty: no hint.
struct LookFurther {
    std::string subfolders;  // what enters subfolders: "--recursive"
    std::string extensions;  // where more extensions are enabled: "the extension table"
};

struct RunSummary {
    bool ready = false;   // filled in after the selection
    int games = 0;        // sets
    int files = 0;        // candidates scored
    int chosen = 0;       // WILL COPY
    int excluded = 0;     // Excluded
    int belowCutoff = 0;  // Low Points
    int outranked = 0;    // Outranked
    int beyondLimit = 0;  // matching names the run could not take
    // The limit they were beyond.
    int fileLimit = MAX_ROM_FILES;
    int notRegularFiles = 0;  // matching names that are no regular file, skipped
    std::uint64_t bytes = 0;  // the chosen files' sizes in the source
    int sizesUnknown = 0;     // chosen files whose size could not be read
    // Chosen files the destination already holds, which --skip-identical
    // leaves alone (IdenticalCount), and their bytes, part of `bytes`.
    int identical = 0;
    std::uint64_t identicalBytes = 0;
    std::string source;
    std::string destination;
    std::filesystem::path logFile;      // "varevor.log", when written
    std::filesystem::path resultsFile;  // "results.txt", when written
    // In a run with clone lists: the list each folder used, and the games
    // they joined, one line each (CloneListLines, JoinedGamesLines).
    std::vector<std::string> cloneLists;
    std::vector<std::string> joinedGames;
};

}  // namespace varevor
