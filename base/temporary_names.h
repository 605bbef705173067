// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary names the program makes entries under beside their targets
// (a copy, a link, a whole file being rewritten), and their recognition.
//
// A temporary name says who made it, so that a later run can tell for
// certain whether its maker is gone:
//   .varevor-copy-<boot>-<namespace>-<pid>-<random>
// <boot> is the kernel's boot id (32 lower-case hex digits), <namespace>
// the inode number of the maker's PID namespace and <pid> its process id,
// both in plain decimal, <random> 16 lower-case hex digits. A process of
// another boot, another machine sharing the directory, or another PID
// namespace (a container) cannot be checked from here and its entries are
// never touched.

#include <string>
#include <string_view>

namespace varevor {

constexpr std::string_view TEMPORARY_COPY_PREFIX = ".varevor-copy-";

// Who made a temporary name.
struct TemporaryNameOwner {
    std::string bootId;                   // 32 lower-case hex digits; empty when unknown
    unsigned long long pidNamespace = 0;  // 0 when unknown
    long pid = 0;
};

// This process, as its temporary names carry it.
TemporaryNameOwner ThisProcess();

// Makes this process's temporary names. Who makes them is read once; the
// random part is drawn once and counted on from there, which keeps names
// apart as well (they are created exclusively all the same).
class TemporaryNames {
public:
    TemporaryNames();
    std::string Next();

private:
    std::string prefix_;       // ".varevor-copy-<boot>-<namespace>-<pid>-"
    unsigned long long next_;  // the random part of the next name
};

// Whether `name` is exactly a temporary name as TemporaryNames makes
// them (every number in its one canonical spelling); *owner receives who
// made it.
bool ParseTemporaryName(std::string_view name, TemporaryNameOwner* owner = nullptr);

// Whether `name` is an unfinished copy's entry: a temporary name, or one of
// the form older versions wrote (".varevor-copy-<digits>-<digits>"). Such
// entries are never taken as files of a directory.
bool IsTemporaryCopyName(std::string_view name);

// Whether the maker of a temporary name is provably gone: the same boot
// and PID namespace as this process, and no process of that id (nor could
// there be one above the kernel's pid_max). Unknown identities keep the
// entry.
bool MakerIsGone(const TemporaryNameOwner& owner);

}  // namespace varevor
