// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace varevor {

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that took nothing sets no errno; without this a stale value, perhaps 0, would be
        // returned and pass for success.
        if (n == 0) errno = EIO;
        if (n <= 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace varevor
