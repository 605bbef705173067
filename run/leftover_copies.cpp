// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/leftover_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "run/directory_listing.h"

namespace varevor {
namespace {

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 18) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool ProcessExists(long pid) {
    if (pid <= 0) return true;  // never guess about such a name
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

bool IsTemporaryCopyName(std::string_view name, long* pid) {
    if (name.substr(0, TEMPORARY_COPY_PREFIX.size()) != TEMPORARY_COPY_PREFIX) return false;
    const std::string_view rest = name.substr(TEMPORARY_COPY_PREFIX.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view digits = rest.substr(0, dash);
    if (!AllDigits(digits) || !AllDigits(rest.substr(dash + 1))) return false;
    if (pid != nullptr) {
        long value = 0;
        for (const char c : digits) value = value * 10 + (c - '0');
        *pid = value;
    }
    return true;
}

int RemoveAbandonedCopies(const std::string& directory) {
    std::vector<std::string> abandoned;
    ListDirectory(directory.c_str(), [&](std::string_view name, EntryKind) {
        long pid = 0;
        if (IsTemporaryCopyName(name, &pid) && pid != ::getpid() && !ProcessExists(pid)) {
            abandoned.emplace_back(name);
        }
    });
    if (abandoned.empty()) return 0;
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    int removed = 0;
    for (const std::string& name : abandoned) {
        struct stat info {};
        if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        if (::unlinkat(dir, name.c_str(), 0) == 0) ++removed;
    }
    ::close(dir);
    return removed;
}

}  // namespace varevor
