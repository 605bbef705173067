// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary entries a killed process left behind, found by their names
// (base/temporary_names.h) and removed.

#include <string>

#include "base/temporary_names.h"

namespace varevor {

// Removes from `directory` the temporary files, symbolic links and
// directories whose maker is provably gone (a killed run's). A directory,
// a killed game-folder copy's tree, goes with everything in it, removed
// entry by entry without following a symbolic link or entering another
// file system. Entries of a live process, entries of any other kind and
// names the program does not make are left alone. Returns the number
// removed.
int RemoveAbandonedCopies(const std::string& directory);
// The same in a directory the caller has opened (an O_PATH descriptor will
// do): a subdirectory of the destination, reached without following links.
int RemoveAbandonedCopies(int directoryFd);

}  // namespace varevor
