// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varevor {
namespace {

// 1 when renamed, 0 when the file system has no rename without replacing,
// -1 on any other failure.
int TryRenameNoReplace(int directoryFd, const char* from, const char* to) {
    if (::renameat2(directoryFd, from, directoryFd, to, RENAME_NOREPLACE) == 0) return 1;
    // EINVAL means the file system refuses the flag, ENOSYS that the kernel lacks the call; EEXIST
    // gives -1, so a taken name never reaches a fallback.
    return errno == EINVAL || errno == ENOSYS ? 0 : -1;
}

}  // namespace

int RenameFileWithoutReplacing(int directoryFd, const char* from, const char* to) {
    const int tried = TryRenameNoReplace(directoryFd, from, to);
    // 1 becomes 0 and -1 stays -1 with renameat2's errno; only 0 goes on to the link.
    if (tried != 0) return tried > 0 ? 0 : -1;
    if (::linkat(directoryFd, from, directoryFd, to, 0) != 0) return -1;
    if (::unlinkat(directoryFd, from, 0) != 0) {
        // Removing the new link may overwrite errno, and the caller needs the reason the old name
        // stayed.
        const int saved = errno;
        ::unlinkat(directoryFd, to, 0);
        errno = saved;
        return -1;
    }
    return 0;
}

int RenameDirectoryWithoutReplacing(int directoryFd, const char* from, const char* to) {
    const int tried = TryRenameNoReplace(directoryFd, from, to);
    if (tried != 0) return tried > 0 ? 0 : -1;
    struct stat there {};
    // The link itself is looked at, so even a dangling symbolic link counts as taken.
    if (::fstatat(directoryFd, to, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(directoryFd, from, directoryFd, to);
}

}  // namespace varevor
