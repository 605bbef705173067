// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/destination_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varevor {

int DestinationError(const std::string& destination) {
    struct stat info {};
    if (::stat(destination.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    // Write to add entries, search to reach them; a read-only mount says
    // EROFS.
    if (::access(destination.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

}  // namespace varevor
