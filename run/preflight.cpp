// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/preflight.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/directory_listing.h"
#include "run/destination_check.h"
#include "run/overlap.h"

namespace varevor {

int DirectoryListingError(const std::string& directory) {
    return DirectoryOpenError(directory.c_str());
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
    const int error = DestinationError(destination);
    // ENOTDIR also comes from a path that leads through a file.
    if (error == ENOTDIR && ::stat(destination.c_str(), &target) == 0)
        return "The destination " + destination + " is no directory - no files copied\n";
    switch (error) {
        case 0:
            break;
        case ENOENT:
            return "The destination directory " + destination +
                   " does not exist - no files copied\n";
        case EACCES:
        case EROFS:
        case EPERM:
            return "Cannot write into the destination directory " + destination + ": " +
                   std::strerror(error) + " - no files copied\n";
        default:
            return "Could not reach the destination directory " + destination + ": " +
                   std::strerror(error) + " - no files copied\n";
    }
    struct stat from {};
    if (mode == TransferMode::HardLink && ::stat(destination.c_str(), &target) == 0 &&
        ::stat(source.c_str(), &from) == 0 && from.st_dev != target.st_dev) {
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

std::string OverlapProblem(const std::string& source, const std::string& destination,
                           const OptionSettings& options, const ScanOptions& scan) {
    const Overlap overlap = FindOverlap(source, destination, options, scan);
    std::string reason;
    switch (overlap.kind) {
        case OverlapKind::SourceInsideDestination:
            reason = "the source directory " + source +
                     " lies inside it, and the copies would be written over the source";
            break;
        case OverlapKind::DestinationGameFolder:
            reason = std::string(overlap.destinationIsFolder ? "it is" : "it lies inside") +
                     " the game folder \"" + overlap.gameFolder + "\"" +
                     " of the source directory " + source +
                     ", which the run would copy into itself";
            break;
        case OverlapKind::None:
        case OverlapKind::DestinationInsideSource:
            return std::string();
    }
    return "Could not use the destination directory " + destination + ": " + reason +
           " - nothing was scored or copied\n";
}

}  // namespace varevor
