#pragma once
// Where "varevor.dat", "varevor.log" and "results.txt" live: the program's
// own directory (portable use) unless the user names another; when the
// program's directory cannot be written, $XDG_CONFIG_HOME/varevor.

#include <filesystem>
#include <optional>
#include <string>

namespace varevor {

struct DataDirectoryChoice {
    std::filesystem::path directory;
    std::string error;  // set when no usable directory could be found or made
};

std::filesystem::path ExecutableDirectory();

// explicitDirectory: the --data-dir value, empty when none was given. A named
// directory is created when it does not exist yet.
DataDirectoryChoice ResolveDataDirectory(const std::string& explicitDirectory);

}  // namespace varevor
