// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/preflight.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varevor {

int DirectoryListingError(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return errno;
    ::closedir(dir);
    return 0;
}

std::string SourceProblem(const std::string& source) {
    const int error = DirectoryListingError(source);
    if (error == 0) return std::string();
    // The scan's own words for the same failure.
    return "Could not read the source directory " + source + ": " + std::strerror(error) +
           " - no files copied\n";
}

std::string DestinationProblem(const std::string& source, const std::string& destination,
                               TransferMode mode) {
    struct stat target {};
    if (::stat(destination.c_str(), &target) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return "The destination directory " + destination +
                   " does not exist - no files copied\n";
        return "Could not reach the destination directory " + destination + ": " +
               std::strerror(error) + " - no files copied\n";
    }
    if (!S_ISDIR(target.st_mode))
        return "The destination " + destination + " is no directory - no files copied\n";
    // Read-only mounts answer EROFS here, missing permissions EACCES.
    if (::access(destination.c_str(), W_OK | X_OK) != 0) {
        return "Cannot write into the destination directory " + destination + ": " +
               std::strerror(errno) + " - no files copied\n";
    }
    struct stat from {};
    if (mode == TransferMode::HardLink && ::stat(source.c_str(), &from) == 0 &&
        from.st_dev != target.st_dev) {
        return "Hard links cannot reach from " + source + " to " + destination +
               ": they are on different file systems. Choose copies or symbolic links instead - no "
               "files "
               "linked\n";
    }
    return std::string();
}

std::vector<std::string> CheckRunDirectories(const std::string& source,
                                             const std::string& destination, TransferMode mode) {
    std::vector<std::string> problems;
    for (std::string problem :
         {SourceProblem(source), DestinationProblem(source, destination, mode)}) {
        if (!problem.empty()) problems.push_back(std::move(problem));
    }
    return problems;
}

}  // namespace varevor
