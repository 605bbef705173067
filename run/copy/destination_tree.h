// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directories a run makes in the destination: those that mirror the
// source's subdirectories, and the trees of game folders. They are reached
// one component at a time relative to a directory already open, so a
// symbolic link planted in the destination never leads a copy elsewhere,
// and nothing that is not a directory is ever replaced by one.

#include <string>
#include <string_view>

namespace varevor {

// Opens the directory `relative` ("a/b", "" for baseFd itself) below the
// directory baseFd, making each missing component (mode 0777 before the
// umask). A component that is a symbolic link, or that exists and is no
// directory, is left as it is and fails the call. Returns an O_PATH
// descriptor the caller closes, or -1 with `error` saying why in words
// that name the component by its path below the destination, baseFd being
// at `baseShownAs` there ("\"a/b\" in the destination is a symbolic link,
// which is not followed").
// With make false a missing component is not made: the call returns -1
// with `error` empty, as nothing is in the way.
int OpenDirectoryBelow(int baseFd, std::string_view relative, std::string_view baseShownAs,
                       std::string& error, bool make = true);

// Removes the entry `name` of the directory parentFd and, when it is a
// directory, everything in it; links in it are removed, never followed.
// Only for a tree the run built itself under a temporary name.
void RemoveBuiltTree(int parentFd, const std::string& name);

}  // namespace varevor
