// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks a run makes of its directories before it asks or scores
// anything: a source that cannot be read, a destination that is missing,
// no directory or cannot be written, and hard links asked to reach another
// file system would each make every file of the run fail. One line says so
// instead of one failure per file after the whole run.

#include <string>
#include <vector>

#include "engine/settings_model.h"
#include "engine/transfer_mode.h"
#include "run/scan/scan.h"

namespace varevor {

// 0 when the directory can be listed, else the errno opening it gives.
int DirectoryListingError(const std::string& directory);

// Why the source directory cannot be listed, or empty when it can.
std::string SourceProblem(const std::string& source);

// Why files cannot be put into the destination in this mode, or empty when
// they can. A missing destination is refused, not created.
std::string DestinationProblem(const std::string& source, const std::string& destination,
                               TransferMode mode);

// Both checks: the problems found, one text each ending in a line feed,
// source first; empty when the run can go ahead. Reads only the file
// system's metadata; writes nothing.
std::vector<std::string> CheckRunDirectories(const std::string& source,
                                             const std::string& destination, TransferMode mode);

// Why the run cannot go from `source` into `destination` because the two
// overlap (run/overlap.h), or empty when it can: a source inside the
// destination, and a destination that is or lies inside a game folder of
// the source, are refused. A destination inside the source elsewhere is
// left out of the walk instead, and one the same as the source is allowed.
std::string OverlapProblem(const std::string& source, const std::string& destination,
                           const OptionSettings& options, const ScanOptions& scan);

}  // namespace varevor
