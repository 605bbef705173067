// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/catalog/file_key.h"

#include <sys/stat.h>

namespace varevor {

// Builds the key from a single stat call, so its four fields describe the same moment; a failed
// call gives nullopt, not a zeroed key.
std::optional<FileKey> KeyOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    FileKey key;
    key.device = static_cast<std::uint64_t>(info.st_dev);
    key.inode = static_cast<std::uint64_t>(info.st_ino);
    key.size = static_cast<std::uint64_t>(info.st_size);
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    key.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return key;
}

}  // namespace varevor
