// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/move_aside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace varevor {
namespace {

// Renames from to to unless to exists (then fails with EEXIST). Where the
// file system cannot rename without replacing, a hard link, which never
// replaces, followed by removing the old name does the same.
int RenameWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    if (::unlink(from) != 0) {
        const int saved = errno;
        ::unlink(to);
        errno = saved;
        return -1;
    }
    return 0;
}

}  // namespace

std::string MoveAsideUnderFreeName(const std::filesystem::path& from,
                                   const std::filesystem::path& base,
                                   std::filesystem::path& chosen) {
    for (int number = 0; number <= MAX_ASIDE_NUMBER; ++number) {
        std::filesystem::path candidate = base;
        if (number > 0) candidate += "." + std::to_string(number);
        if (RenameWithoutReplacing(from.c_str(), candidate.c_str()) == 0) {
            chosen = candidate;
            return {};
        }
        if (errno != EEXIST) return std::strerror(errno);
    }
    return "every name from " + base.filename().string() + " to " + base.filename().string() + "." +
           std::to_string(MAX_ASIDE_NUMBER) + " is taken";
}

}  // namespace varevor
