// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/directory_listing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

namespace varevor {

bool ListDirectory(const char* directory,
                   const std::function<void(std::string_view name, EntryKind kind)>& visit,
                   ListingFailure* failure, const std::atomic<bool>* stop) {
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) {
        if (failure != nullptr) *failure = ListingFailure{errno, false};
        return false;
    }
    int readError = 0;
    while (stop == nullptr || !stop->load(std::memory_order_relaxed)) {
        // readdir returns null both at the end and on a failure; only errno
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            readError = errno;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        EntryKind kind = EntryKind::Unknown;
        switch (entry->d_type) {
            case DT_REG:
                kind = EntryKind::RegularFile;
                break;
            case DT_DIR:
                kind = EntryKind::Directory;
                break;
            case DT_UNKNOWN:
                break;
            default:
                kind = EntryKind::Other;
                break;
        }
        visit(std::string_view(name), kind);
    }
    ::closedir(dir);
    if (readError != 0 && failure != nullptr) *failure = ListingFailure{readError, true};
    return readError == 0;
}

}  // namespace varevor
