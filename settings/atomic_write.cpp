// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace varevor {

std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view contents) {
    std::string tempPath =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0) return std::strerror(errno);
    ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);

    std::string error;
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && std::rename(tempPath.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
    }
    if (!error.empty()) ::unlink(tempPath.c_str());
    return error;
}

}  // namespace varevor
