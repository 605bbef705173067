// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/temporary_names.h"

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

}  // namespace varevor
