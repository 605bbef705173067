// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan of the source directory: every regular file (or link to one)
// whose name ends in "." and an enabled extension is a candidate, slot by
// slot, up to the run's limit of MAX_ROM_FILES.

#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"

namespace varevor {

struct ScanResult {
    std::vector<Candidate> candidates;  // in scan order
    int stored = 0;   // candidates taken
    int ignored = 0;  // matches beyond the limit of MAX_ROM_FILES
    int skipped = 0;  // matching names that are no regular file (directories, pipes, sockets, ...)
    bool failed = false;  // the directory could not be listed, or only in part; nothing stored
    int error = 0;        // the errno of that failure
};

// Extension slots are taken in order; within a slot, entries come in
// directory order. A name matches a slot when it ends in "." and the
// extension, ignoring ASCII case, with "*" and "?" in the extension as
// wildcards. The same file may be stored once per slot it matches. A
// matching name that is no regular file is skipped, counted once per slot.
// The temporary files of unfinished copies are never taken.
ScanResult ScanSourceDirectory(const OptionSettings& options, const std::string& sourceDirectory);

// Whether `name` ends in "." and `extension` under those rules.
bool MatchesExtension(const char* name, const char* extension);

}  // namespace varevor
