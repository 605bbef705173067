// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/leftover_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace varevor {
namespace {

constexpr std::size_t kBootIdDigits = 32;
constexpr std::size_t kRandomDigits = 16;
// The kernel's largest possible pid_max, for when it cannot be read.
constexpr long kPidLimit = 4L * 1024 * 1024;

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool AllLowerHex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (const char c : text) {
        if (!IsLowerHex(c)) return false;
    }
    return true;
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 18) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A number in the one spelling the program writes: digits without a
// leading zero (a lone "0" for zero), small enough not to overflow.
bool ParseCanonical(std::string_view text, unsigned long long& value) {
    if (!AllDigits(text) || (text.size() > 1 && text[0] == '0')) return false;
    // At most 18 digits: always in range.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
}

// The boot id without its dashes, or empty.
std::string ReadBootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(in, text);
    std::string id;
    for (const char c : text) {
        if (c != '-') id += c;
    }
    return AllLowerHex(id, kBootIdDigits) ? id : std::string();
}

unsigned long long ReadPidNamespace() {
    struct stat info {};
    return ::stat("/proc/self/ns/pid", &info) == 0 ? static_cast<unsigned long long>(info.st_ino)
                                                   : 0;
}

long ReadPidMax() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    long value = 0;
    return in >> value && value > 0 ? value : kPidLimit;
}

struct Identity {
    std::string bootId = ReadBootId();
    unsigned long long pidNamespace = ReadPidNamespace();
    long pidMax = ReadPidMax();
};

const Identity& Machine() {
    static const Identity identity;
    return identity;
}

unsigned long long RandomNumber() {
    unsigned long long value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // Only uniqueness rests on this part; the file is created exclusively.
        value = static_cast<unsigned long long>(
                    std::chrono::steady_clock::now().time_since_epoch().count()) *
                0x9E3779B97F4A7C15ull;
    }
    return value;
}

// Splits off the text before the next '-'.
bool TakeField(std::string_view& rest, std::string_view& field) {
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    field = rest.substr(0, dash);
    rest.remove_prefix(dash + 1);
    return true;
}

bool IsOlderTemporaryName(std::string_view name) {
    if (name.substr(0, TEMPORARY_COPY_PREFIX.size()) != TEMPORARY_COPY_PREFIX) return false;
    std::string_view rest = name.substr(TEMPORARY_COPY_PREFIX.size());
    std::string_view pid;
    return TakeField(rest, pid) && AllDigits(pid) && AllDigits(rest);
}

}  // namespace

TemporaryNameOwner ThisProcess() {
    return TemporaryNameOwner{Machine().bootId, Machine().pidNamespace,
                              static_cast<long>(::getpid())};
}

TemporaryNames::TemporaryNames() : next_(RandomNumber()) {
    const TemporaryNameOwner self = ThisProcess();
    prefix_ = TEMPORARY_COPY_PREFIX;
    // An unknown boot id is written as zeros, which no kernel hands out, so
    // such a name is never taken for a checkable one.
    prefix_ += self.bootId.empty() ? std::string(kBootIdDigits, '0') : self.bootId;
    prefix_ += '-';
    prefix_ += std::to_string(self.pidNamespace);
    prefix_ += '-';
    prefix_ += std::to_string(self.pid);
    prefix_ += '-';
}

std::string TemporaryNames::Next() {
    static const char kDigits[] = "0123456789abcdef";
    std::string name = prefix_;
    const unsigned long long value = next_++;
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(value >> shift) & 15];
    return name;
}

bool ParseTemporaryName(std::string_view name, TemporaryNameOwner* owner) {
    if (name.substr(0, TEMPORARY_COPY_PREFIX.size()) != TEMPORARY_COPY_PREFIX) return false;
    std::string_view rest = name.substr(TEMPORARY_COPY_PREFIX.size());
    std::string_view boot;
    std::string_view space;
    std::string_view pid;
    unsigned long long spaceValue = 0;
    unsigned long long pidValue = 0;
    if (!TakeField(rest, boot) || !TakeField(rest, space) || !TakeField(rest, pid)) return false;
    if (!AllLowerHex(boot, kBootIdDigits) || !ParseCanonical(space, spaceValue) ||
        !ParseCanonical(pid, pidValue) || pidValue == 0 || !AllLowerHex(rest, kRandomDigits)) {
        return false;
    }
    if (owner != nullptr) {
        owner->bootId = std::string(boot);
        owner->pidNamespace = spaceValue;
        owner->pid = static_cast<long>(pidValue);
    }
    return true;
}

bool IsTemporaryCopyName(std::string_view name) {
    return ParseTemporaryName(name) || IsOlderTemporaryName(name);
}

bool MakerIsGone(const TemporaryNameOwner& owner) {
    const Identity& here = Machine();
    if (here.bootId.empty() || here.pidNamespace == 0) return false;
    if (owner.bootId != here.bootId || owner.pidNamespace != here.pidNamespace) return false;
    if (owner.pid <= 0 || owner.pid > here.pidMax || owner.pid == ::getpid()) return false;
    // EPERM: a process of that id exists under another user.
    return ::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH;
}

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
