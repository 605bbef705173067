// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varevor {

namespace {

EntryKind KindOf(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryKind::RegularFile;
        case DT_DIR:
            return EntryKind::Directory;
        case DT_UNKNOWN:
            return EntryKind::Unknown;
        default:
            return EntryKind::Other;
    }
}

// Reads the open listing to its end (or to `stop`) and closes it.
bool ReadListing(DIR* dir, const EntryVisitor& visit, ListingFailure* failure,
                 const std::atomic<bool>* stop) {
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
        visit(std::string_view(name), KindOf(entry->d_type));
    }
    ::closedir(dir);
    if (readError != 0 && failure != nullptr) *failure = ListingFailure{readError, true};
    return readError == 0;
}

}  // namespace

bool ListDirectory(const char* directory, const EntryVisitor& visit, ListingFailure* failure,
                   const std::atomic<bool>* stop) {
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) {
        if (failure != nullptr) *failure = ListingFailure{errno, false};
        return false;
    }
    return ReadListing(dir, visit, failure, stop);
}

bool ListDirectoryAt(int directoryFd, const EntryVisitor& visit, ListingFailure* failure) {
    // A descriptor of its own, which the listing closes: the caller's stays
    // open, and an O_PATH one cannot be read.
    const int fd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr) {
        if (failure != nullptr) *failure = ListingFailure{errno, false};
        if (fd >= 0) ::close(fd);
        return false;
    }
    return ReadListing(dir, visit, failure, nullptr);
}

int DirectoryOpenError(const char* directory) {
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) return errno;
    ::closedir(dir);
    return 0;
}

bool IsRegularFileEntry(const char* path, EntryKind kind) {
    if (kind == EntryKind::RegularFile) return true;
    if (kind == EntryKind::Directory) return false;
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace varevor
