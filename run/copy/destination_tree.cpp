// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/destination_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/directory_listing.h"
#include "base/file_descriptor.h"
#include "engine/listed_file_name.h"

namespace varevor {
namespace {

// Walks and clears directory trees through descriptors instead of whole paths. OpenDirectoryBelow
// moves down one component at a time and holds a single descriptor, that of the deepest directory
// reached, so each look, make and open is relative to a directory already checked. RemoveBuiltTree
// goes the other way: it empties a directory through its own descriptor, then removes it from its
// parent. Neither keeps state between calls.
std::string InTheDestination(std::string_view path) {
    return QuotedName(path) + " in the destination";
}

}  // namespace

int OpenDirectoryBelow(int baseFd, std::string_view relative, std::string_view baseShownAs,
                       std::string& error, bool make) {
    // Works on a duplicate, so the loop can close `at` at every step while baseFd stays open for
    // the caller. With an empty `relative` this duplicate is itself the result.
    int at = ::fcntl(baseFd, F_DUPFD_CLOEXEC, 0);
    if (at < 0) {
        error = std::string("cannot open the destination directory: ") + std::strerror(errno);
        return -1;
    }
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string component(relative.substr(start, end - start));
        const std::string path = baseShownAs.empty() ? std::string(relative.substr(0, end))
                                                     : std::string(baseShownAs) + "/" +
                                                           std::string(relative.substr(0, end));
        // Steps over the slash before the empty check, so "a//b" or a trailing slash adds no
        // component and cannot loop forever. For "a/b", `end` is 1 and then 3, and `path` grows
        // from "a" to "a/b".
        start = end + 1;
        if (component.empty()) continue;

        struct stat info {};
        bool exists = ::fstatat(at, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno == ENOENT && !make) {
            error.clear();
            ::close(at);
            return -1;
        }
        if (!exists && errno == ENOENT) {
            // Another process may make it meanwhile: then it is looked at as
            // any existing entry.
            if (::mkdirat(at, component.c_str(), 0777) != 0 && errno != EEXIST) {
                error = "cannot make the directory " + InTheDestination(path) + ": " +
                        std::strerror(errno);
                ::close(at);
                return -1;
            }
            // Looks again even after a successful mkdirat, since `info` is still unfilled and the
            // type checks below need it.
            exists = ::fstatat(at, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        }
        if (exists && S_ISLNK(info.st_mode)) {
            error = InTheDestination(path) + " is a symbolic link, which is not followed";
        } else if (exists && !S_ISDIR(info.st_mode)) {
            error = InTheDestination(path) + " is not a directory";
        } else if (!exists) {
            error =
                "cannot open the directory " + InTheDestination(path) + ": " + std::strerror(errno);
        } else {
            // O_NOFOLLOW: a link put there since the look fails here too.
            const int next =
                ::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0) {
                ::close(at);
                // The parent is closed only once the child is open. Every other way out of these
                // checks falls through to the close and return below, with `error` set.
                at = next;
                continue;
            }
            error =
                "cannot open the directory " + InTheDestination(path) + ": " + std::strerror(errno);
        }
        ::close(at);
        return -1;
    }
    return at;
}

void RemoveBuiltTree(int parentFd, const std::string& name) {
    // Tries a plain unlink first, which removes a file or a link itself. EISDIR, or EPERM as POSIX
    // has it, hints at a directory; any other error, such as a missing entry, ends the call
    // silently.
    if (::unlinkat(parentFd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
    const FileDescriptor dir(
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid()) return;
    // The names are gathered first, so nothing is removed while the listing is still running.
    std::vector<std::string> entries;
    ListDirectoryAt(dir.Get(),
                    [&](std::string_view entry, EntryKind) { entries.emplace_back(entry); });
    // The tree mirrors a game folder of the source, a few levels deep.
    for (const std::string& entry : entries) RemoveBuiltTree(dir.Get(), entry);
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace varevor
