// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the source and the destination of a run overlap, as the kernel
// resolves their paths (links, "..", bind mounts: directories are compared
// by device and inode, never by their names). Decided before the scan: a
// winner written into the source would replace a file of the collection,
// and a destination walked as part of the source grows with every run.

#include <string>

#include "engine/settings_model.h"
#include "run/scan/scan.h"

namespace varevor {

enum class OverlapKind {
    None,                     // apart, or one and the same directory
    SourceInsideDestination,  // the tree's collections would be written over the source
    DestinationGameFolder,    // the destination is, or lies inside, a game folder of the source
    DestinationInsideSource,  // the walk leaves the destination out
};

struct Overlap {
    OverlapKind kind = OverlapKind::None;
    std::string gameFolder;            // DestinationGameFolder: the folder, below the source
    bool destinationIsFolder = false;  // and the destination is that folder itself
};

// How `destination` lies to `source` for a scan made with `options` and
// `scan`: only the directories on the way from the source down to the
// destination are listed (to tell game folders). A directory that cannot
// be resolved overlaps nothing; the other checks say why it cannot be used.
Overlap FindOverlap(const std::string& source, const std::string& destination,
                    const OptionSettings& options, const ScanOptions& scan);

// Whether the directory `inner` lies below the directory `outer` (not the
// same one), as the kernel resolves both; false when either cannot be
// resolved.
bool LiesInside(const std::string& inner, const std::string& outer);

}  // namespace varevor
