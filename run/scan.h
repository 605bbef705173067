// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan of the source directory: every regular file (or link to one)
// whose name ends in "." and an enabled extension is a candidate, slot by
// slot. The scan takes every match: the run's limit of MAX_ROM_FILES is cut
// between games once they are sorted (run/file_limit.h).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_options.h"
#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "base/directory_listing.h"

namespace varevor {

// A playlist (".m3u") the extension table takes: never a candidate; it goes
// with the discs it lists when every one of them is chosen.
struct Playlist {
    std::string directory;  // below the collection's root, as a candidate's
    std::string name;
    std::vector<std::string> entries;  // plain names of its directory
};

// How the sentence on an archive that could not be listed begins, so that
// the run can bound the names it shows.
constexpr const char* UNREADABLE_ARCHIVE_TEXT = "Could not read the archive ";

// What a scan looked at and left alone, so that the run can say so.
struct PassedOver {
    int otherFiles = 0;                      // files whose extension the table does not take
    std::map<std::string, int> extensions;   // their extensions ("" for none), and how many of each
    int subdirectories = 0;                  // directories not entered (no game, no recursion)
    int referencedFiles = 0;                 // files a sheet names, which travel with it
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
struct ScanOptions {
    bool recursive = false;
    bool foldersAreGames = false;
    ArchiveOptions archives{};
};

// One listing of the source directory: every entry's name (but the
// temporary files of unfinished copies and names too long for a candidate)
// with what the listing knows of its kind. A scan takes its candidates from
// it; a caller that scores the same directory again keeps it.
struct SourceListing {
    std::string directory;
    std::vector<char> names;  // NUL-terminated, one after another
    std::vector<uint32_t> offsets;
    std::vector<EntryKind> kinds;
    std::vector<uint32_t> subdirectories;  // the entries that are directories (not links to one)
    bool failed = false;  // the directory could not be listed, or only in part; no entries
    int error = 0;        // the errno of that failure

    std::size_t size() const { return offsets.size(); }
    const char* NameAt(std::size_t k) const { return names.data() + offsets[k]; }
    std::string PathOf(std::size_t k) const;
    // Whether entry k is a regular file or a link to one; a link or an entry
    // of unknown kind is looked up once, the first time it is asked for.
    bool IsRegularFile(std::size_t k);
};

SourceListing ListSource(const std::string& sourceDirectory);

// Extension slots are taken in order; within a slot, entries come in
// directory order. A name matches a slot when it ends in "." and the
// extension, ignoring ASCII case, with "*" and "?" in the extension as
// wildcards. The same file may be stored once per slot it matches. A
// matching name that is no regular file is skipped, counted once per slot.
// The temporary files of unfinished copies are never taken.
// A sheet (".cue", ".gdi", ".ccd") the table takes is one candidate with the
// files it names, which are then no candidates of their own; a playlist
// the table takes is kept aside (ScanResult::playlists). Files the table
// does not take are counted as passed over. `relative` is the listing's
// directory below the collection's root.
//
// Archives: a name the table takes that ends in an archive extension
// (engine/archive_names.h) is listed, once per scan, when the archives are
// taken apart (ArchiveMode::Merged) or a container order is set. A merged
// archive (ArchiveContents::IsMerged) gives one ArchiveMember candidate per
// file that can be a ROM, named by that file, in archive order; every other
// archive stays one candidate named by the archive, as without archives.
// An archive that cannot be listed is said in `problems`, counted, and
// taken whole. With a container order, a dump found in several files of
// the directory is taken from one (run/one_container.h); those left out are
// counted as passed over.
void TakeCandidates(const OptionSettings& options, SourceListing& listing,
                    const std::string& relative, ScanResult& result,
                    const ArchiveOptions& archives = {});
// The same for a collection of one directory.
ScanResult TakeCandidates(const OptionSettings& options, SourceListing& listing,
                          const ArchiveOptions& archives = {});

// The scan of a source directory: its files as TakeCandidates takes them,
// its game folders (a subdirectory holding a sheet or image of its own name,
// or any subdirectory with foldersAreGames) as candidates named by the
// folder, archives as `scan.archives` says, and with `recursive` every
// other directory below it in the same way, each as a collection of its
// own. Links to directories are never followed. A subdirectory that cannot
// be read is said in `problems` and counted; only the source itself failing
// fails the scan. The directory `leaveOut` (the run's destination), met
// below the source as the same device and inode, is never entered and is
// counted in PassedOver::destinationFolders.
ScanResult ScanSourceDirectory(const OptionSettings& options, const std::string& sourceDirectory,
                               const ScanOptions& scan = {},
                               const std::string& leaveOut = std::string());

// Whether a listed folder holds a game of its own name `folderName`: a
// sheet, or a file the extension table takes, named as the folder is up to
// its extension. The walk takes such a folder for a game folder.
bool HoldsGameOfItsName(const OptionSettings& options, SourceListing& folder,
                        std::string_view folderName);

// Whether `name` ends in "." and `extension` under those rules.
bool MatchesExtension(const char* name, const char* extension);

}  // namespace varevor
