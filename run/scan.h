// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan of the source directory: every regular file (or link to one)
// whose name ends in "." and an enabled extension is a candidate, slot by
// slot, up to the run's limit of MAX_ROM_FILES.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/directory_listing.h"

namespace varevor {

struct ScanResult {
    std::vector<Candidate> candidates;  // in scan order
    int stored = 0;   // candidates taken
    int ignored = 0;  // matches beyond the limit of MAX_ROM_FILES
    int skipped = 0;  // matching names that are no regular file (directories, pipes, sockets, ...)
    bool failed = false;  // the directory could not be listed, or only in part; nothing stored
    int error = 0;        // the errno of that failure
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
    bool failed = false;  // the directory could not be listed, or only in part; no entries
    int error = 0;        // the errno of that failure

    std::size_t size() const { return offsets.size(); }
    const char* NameAt(std::size_t k) const { return names.data() + offsets[k]; }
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
ScanResult TakeCandidates(const OptionSettings& options, SourceListing& listing);

// ListSource and TakeCandidates in one.
ScanResult ScanSourceDirectory(const OptionSettings& options, const std::string& sourceDirectory);

// Whether `name` ends in "." and `extension` under those rules.
bool MatchesExtension(const char* name, const char* extension);

}  // namespace varevor
