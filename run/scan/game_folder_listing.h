// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a game folder of the source holds, as its copy takes it: every
// directory in it with its files. A game folder is copied whole, so the
// listing also says what the copy could not take.
//
// A symbolic link to a regular file counts as that file and is copied as
// its data (as a candidate that is such a link is): a link copied as a link
// would dangle or point back into the source once the folder is elsewhere.
// A link to a directory is never followed (it may lead up the tree, into a
// loop, or out of the folder), and a dangling link, a named pipe, a socket
// or a device cannot be copied as a file: the folder then has a problem and
// is not copied at all, since a folder without them may not be the game.

#include <cstdint>
#include <string>
#include <vector>

namespace varevor {

struct GameFolderLevel {
    std::string path;                // below the folder: "" for the folder itself, "a/b"
    std::vector<std::string> files;  // regular files, or links to one
};

struct GameFolderContents {
    // The folder itself first, then each directory after the one holding it.
    std::vector<GameFolderLevel> levels;
    int files = 0;
    std::uint64_t bytes = 0;  // the files' sizes
    // Why the folder cannot be copied whole (entries it cannot take, a
    // directory that cannot be read); empty when it can.
    std::string problem;
};

// Lists the folder at folderPath and everything below it, never through a
// link to a directory. The temporary entries of unfinished copies are no
// part of it.
GameFolderContents ListGameFolder(const std::string& folderPath);

}  // namespace varevor
