// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Giving an entry a new name without ever replacing an entry of that name.

namespace varevor {

// Renames the file `from` to `to`, both relative to the directory
// `directoryFd` (AT_FDCWD for plain paths). Returns 0, or -1 with errno
// (EEXIST when `to` is taken). Where the file system cannot rename without
// replacing, a hard link, which never replaces, and removing the old name
// do the same; should the old name stay, the link goes again and the rename
// fails.
int RenameFileWithoutReplacing(int directoryFd, const char* from, const char* to);

// The same for a directory, which cannot be hard-linked. Where the file
// system cannot rename without replacing, the name is taken only when it is
// free: a directory cannot be renamed over a file, nor over a directory that
// holds anything, so at worst an empty directory made in the moment between
// the look and the rename is replaced.
int RenameDirectoryWithoutReplacing(int directoryFd, const char* from, const char* to);

}  // namespace varevor
