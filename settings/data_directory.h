// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where "varevor.dat", "varevor.log" and "results.txt" live. A program run
// from where it was built or unpacked keeps them in its own directory
// (portable use). An installed program - one in a system program directory
// such as /usr/bin, or in the directory it was configured to be installed
// to - keeps them in $XDG_CONFIG_HOME/varevor (~/.config/varevor when that
// variable is not set), and so does any program whose directory cannot be
// written. --data-dir names another directory and wins over both.

#include <filesystem>
#include <string>

namespace varevor {

struct DataDirectoryChoice {
    std::filesystem::path directory;
    std::string error;  // set when no usable directory could be found or made
};

std::filesystem::path ExecutableDirectory();

// True for the directories an installed program runs from.
bool IsInstalledProgramDirectory(const std::filesystem::path& programDirectory);

// explicitDirectory: the --data-dir value, empty when none was given. A named
// directory is created when it does not exist yet, and so is
// $XDG_CONFIG_HOME/varevor.
DataDirectoryChoice ResolveDataDirectory(
    const std::string& explicitDirectory,
    const std::filesystem::path& programDirectory = ExecutableDirectory());

}  // namespace varevor
