// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Streams the entry names of one directory, in the order the file system
// delivers them, without building a path per entry.

#include <atomic>
#include <functional>
#include <string_view>

namespace varevor {

enum class EntryKind { RegularFile, Directory, Other, Unknown };

using EntryVisitor = std::function<void(std::string_view name, EntryKind kind)>;

// Whether the listed entry `path`, of the listing's `kind`, is a regular
// file, a symbolic link counting as what it leads to: a directory or a pipe
// is none.
bool IsRegularFileEntry(const char* path, EntryKind kind);

struct ListingFailure {
    int error = 0;         // the errno
    bool partWay = false;  // the directory was opened, and reading it failed later
};

// Calls visit(name, kind) for every entry except "." and "..". Returns false
// when the directory cannot be opened or reading it fails part-way (a listing
// that stops early is never taken for a complete one); *failure then tells
// how. When `stop` becomes true the listing ends before its next entry
// and counts as complete.
bool ListDirectory(const char* directory, const EntryVisitor& visit,
                   ListingFailure* failure = nullptr, const std::atomic<bool>* stop = nullptr);

// The same for the directory `directoryFd` (an O_PATH descriptor will do),
// which stays open.
bool ListDirectoryAt(int directoryFd, const EntryVisitor& visit, ListingFailure* failure = nullptr);

// Whether the directory can be opened for listing: 0, or the errno.
int DirectoryOpenError(const char* directory);

}  // namespace varevor
