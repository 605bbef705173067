// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/leftover_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace varevor {
namespace {

// A killed game-folder copy leaves a tree as deep as the game's folder, a
// few levels; a deeper one was not made here and is left as it is (each
// level holds a descriptor open).
constexpr int kDeepestLeftTree = 32;

// Removes the directory `name` in parentFd and everything in it, on the
// file system `device` only: a symbolic link is removed as the link it is,
// never followed, and a directory of another file system mounted inside is
// never entered. True when the directory is gone.
bool RemoveLeftTree(int parentFd, const char* name, dev_t device, int depth) {
    if (depth > kDeepestLeftTree) return false;
    // O_NOFOLLOW: a link put in the directory's place since it was looked at
    // is not opened.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat self {};
    DIR* listing = ::fstat(fd, &self) == 0 && self.st_dev == device ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..") entries.emplace_back(entryName);
    }
    const int dir = ::dirfd(listing);
    for (const std::string& entry : entries) {
        struct stat info {};
        if (::fstatat(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            RemoveLeftTree(dir, entry.c_str(), device, depth + 1);
        } else {
            ::unlinkat(dir, entry.c_str(), 0);
        }
    }
    ::closedir(listing);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// Removes an entry a run left: a copy or clone leaves a regular file, a link
// run a link (a hard link is a regular file too), a game-folder copy a
// directory on the destination's file system; anything else was not made
// here.
bool RemoveLeftEntry(int dir, const struct stat& directory, const std::string& name) {
    struct stat info {};
    if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return ::unlinkat(dir, name.c_str(), 0) == 0;
    }
    return S_ISDIR(info.st_mode) && info.st_dev == directory.st_dev &&
           RemoveLeftTree(dir, name.c_str(), directory.st_dev, 0);
}

bool IsAbandoned(std::string_view name) {
    TemporaryNameOwner owner;
    return ParseTemporaryName(name, &owner) && MakerIsGone(owner);
}

// Sweeps the directory `dir` (opened for reading; closed here).
int Sweep(int dir) {
    struct stat directory {};
    DIR* listing = ::fstat(dir, &directory) == 0 ? ::fdopendir(dir) : nullptr;
    if (listing == nullptr) {
        ::close(dir);
        return 0;
    }
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(listing)) {
        if (IsAbandoned(entry->d_name)) abandoned.emplace_back(entry->d_name);
    }
    int removed = 0;
    for (const std::string& name : abandoned) {
        if (RemoveLeftEntry(::dirfd(listing), directory, name)) ++removed;
    }
    ::closedir(listing);
    return removed;
}

}  // namespace

int RemoveAbandonedCopies(const std::string& directory) {
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir < 0 ? 0 : Sweep(dir);
}

int RemoveAbandonedCopies(int directoryFd) {
    const int dir = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir < 0 ? 0 : Sweep(dir);
}

}  // namespace varevor
