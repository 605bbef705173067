// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts a game folder of the source into a destination directory whole.

#include <string>

#include "engine/transfer_mode.h"
#include "run/copy/file_copy.h"
#include "run/scan/game_folder_listing.h"

namespace varevor {

class ScannedSources;

// Puts the folder at sourceFolder, listed as `contents`, into the directory
// destinationParentFd under the folder's name `name`; shownAs is its path
// below the destination for messages.
//
// A folder of that name not yet there is built under a temporary name
// beside it (a name of leftover_copies.h, which no scan takes for a
// candidate) and renamed to its name only when every file is in place,
// without ever replacing an entry that appeared meanwhile; on a failure the
// temporary tree is removed. A directory of that name already there is
// filled file by file under the rules of FileCopier (up-to-date files are
// skipped, the source's own files are already in place), missing
// subdirectories made on the way. Each file is copied, cloned or linked as
// `options` say; directories are always made. A folder with a problem, an
// entry of that name that is no directory (also a symbolic link, which is
// never followed) or a subdirectory in the way that is none fails the
// folder; the first file that fails ends it. `cancelled` (null for none)
// is asked between the files and inside large ones: a stop ends the folder
// as a cancelled failure, its temporary tree removed (in a folder that was
// there, the files already put in place stay, each whole).
//
// With a `guard`, a destination directory of the scan (but the folder's own
// parent) or inside one of its game folders is never written into, and no
// file of the scan is replaced (FileCopier::Protect). Where the guard keeps
// destination entries (the destination lies inside the source), a folder
// of that name already there is filled only when none of its files under
// the names of the folder's holds other data: one that does fails the
// folder, naming it, before anything is put in place; the missing files
// are added, those of the same data left alone, and nothing else there is
// touched.
CopyStatus PutGameFolderInPlace(const std::string& sourceFolder, int destinationParentFd,
                                const std::string& name, const std::string& shownAs,
                                const GameFolderContents& contents, TransferOptions options,
                                const ScannedSources* guard = nullptr,
                                const CancelCheck* cancelled = nullptr);

}  // namespace varevor
