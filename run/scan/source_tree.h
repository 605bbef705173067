// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The walk of a source directory: its own files, its game folders, and with
// recursion every directory below it, each taken as run/scan/scan.h takes
// the files of one directory.
#include <string>
#include <string_view>

#include "engine/settings_model.h"
#include "run/run_values.h"
#include "run/scan/scan.h"

namespace varevor {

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

}  // namespace varevor
