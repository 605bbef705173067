// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/leftover_copies.h"

namespace varevor {

std::optional<DataDirectoryLock> DataDirectoryLock::TryAcquire(
    const std::filesystem::path& directory, std::string& error) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error =
            "Could not open the data directory " + directory.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        if (failure == EINTR) continue;
        if (failure == ENOLCK || failure == EOPNOTSUPP || failure == ENOSYS) {
            // No locks on this file system: nothing to hold.
            ::close(fd);
            RemoveAbandonedCopies(directory.string());
            return DataDirectoryLock(-1);
        }
        ::close(fd);
        if (failure == EWOULDBLOCK) {
            error = "Another run is using the data directory " + directory.string() +
                    " - try again when it has finished";
        } else {
            error = "Could not lock the data directory " + directory.string() + ": " +
                    std::strerror(failure);
        }
        return std::nullopt;
    }
    // A save or a log write killed part-way left its temporary file here.
    RemoveAbandonedCopies(directory.string());
    return DataDirectoryLock(fd);
}

}  // namespace varevor
