// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What identifies one version of a file for the catalog: the file (device
// and inode) and what changes when its bytes do (size, modification time to
// the nanosecond). A file whose key differs is read again.

#include <cstdint>
#include <optional>
#include <string>

namespace varevor {

struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970

    bool operator==(const FileKey& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileKey& other) const { return !(*this == other); }
};

// The key of the file at `path` (links followed, as the scan takes a link to
// a file for the file); none when it cannot be looked up.
std::optional<FileKey> KeyOf(const std::string& path);

}  // namespace varevor
