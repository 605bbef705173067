// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One dump, one container: where a directory holds the same dump in more
// than one file (a loose "Game (U) [!].sms" beside "Game (U) [!].zip"
// holding it, or beside a merged "Game.7z" holding it), only the file of
// the preferred container stays a candidate.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/candidates.h"

namespace varevor {

// Where a candidate's dump lives.
struct DumpPlace {
    // The dump's file name, ASCII case folded; empty when the candidate is
    // no single known dump (a sheet, a folder, an archive of several files
    // taken whole, an archive that could not be read): it is always kept.
    std::string dump;
    std::string container;  // "" for a loose file, else the archive's extension ("zip")
    std::string file;       // the loose file or the archive, in the directory
};

// Over candidates[first, end) (one directory's candidates, with
// places[i - first] for candidate i): of every dump found in more than one
// file, keeps the candidates taken from the file whose container comes
// first in `order` (engine/archive_options.h; of equal ones, the file
// scanned first) and removes the others, keeping the order of the rest.
// Returns how many were removed. An empty order removes nothing.
int KeepPreferredContainers(std::vector<Candidate>& candidates, std::size_t first,
                            const std::vector<DumpPlace>& places,
                            const std::vector<std::string>& order);

}  // namespace varevor
