// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/leftover_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/directory_listing.h"
#include "base/file_descriptor.h"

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
    const FileDescriptor dir(
        ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat self {};
    if (!dir.Valid() || ::fstat(dir.Get(), &self) != 0 || self.st_dev != device) return false;
    std::vector<std::string> entries;
    ListDirectoryAt(dir.Get(),
                    [&](std::string_view entry, EntryKind) { entries.emplace_back(entry); });
    for (const std::string& entry : entries) {
        struct stat info {};
        if (::fstatat(dir.Get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            RemoveLeftTree(dir.Get(), entry.c_str(), device, depth + 1);
        } else {
            ::unlinkat(dir.Get(), entry.c_str(), 0);
        }
    }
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

// Sweeps the directory `dir` (opened for reading).
int Sweep(const FileDescriptor& dir) {
    struct stat directory {};
    if (!dir.Valid() || ::fstat(dir.Get(), &directory) != 0) return 0;
    std::vector<std::string> abandoned;
    ListDirectoryAt(dir.Get(), [&](std::string_view name, EntryKind) {
        if (IsAbandoned(name)) abandoned.emplace_back(name);
    });
    int removed = 0;
    for (const std::string& name : abandoned) {
        if (RemoveLeftEntry(dir.Get(), directory, name)) ++removed;
    }
    return removed;
}

}  // namespace

int RemoveAbandonedCopies(const std::string& directory) {
    return Sweep(FileDescriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

int RemoveAbandonedCopies(int directoryFd) {
    return Sweep(FileDescriptor(::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

}  // namespace varevor
