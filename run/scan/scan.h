// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan of the source directory: every regular file (or link to one)
// whose name ends in "." and an enabled extension is a candidate, slot by
// slot. The scan takes every match: the run's limit of MAX_ROM_FILES is cut
// between games once they are sorted (run/select/file_limit.h). These are
// the files of one directory; the walk of the whole source is
// run/scan/source_tree.h.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/directory_listing.h"
#include "engine/archive_options.h"
#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/run_values.h"
#include "run/scan/archive_candidates.h"

namespace varevor {

// How the sentence on an archive that could not be listed begins, so that
// the run can bound the names it shows.
constexpr const char* UNREADABLE_ARCHIVE_TEXT = "Could not read the archive ";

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
// taken apart (ArchiveMode::Merged) or a container order is set; all of
// them are read first, on several threads, through `reading`. A merged
// archive (ArchiveContents::IsMerged) gives one ArchiveMember candidate per
// file that can be a ROM, named by that file, in archive order; every other
// archive stays one candidate named by the archive, as without archives.
// An archive that cannot be listed is said in `problems`, counted, and
// taken whole. With a container order, a dump found in several files of
// the directory is taken from one (run/scan/one_container.h); those left out are
// counted as passed over.
// Archive listings are read as `reading` says: from its catalog first
// when it has one.
void TakeCandidates(const OptionSettings& options, SourceListing& listing,
                    const std::string& relative, ScanResult& result,
                    const ArchiveOptions& archives = {}, const ArchiveReading& reading = {});
// The same for a collection of one directory.
ScanResult TakeCandidates(const OptionSettings& options, SourceListing& listing,
                          const ArchiveOptions& archives = {}, const ArchiveReading& reading = {});

// Whether `name` ends in "." and `extension` under those rules.
bool MatchesExtension(const char* name, const char* extension);

}  // namespace varevor
