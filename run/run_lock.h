// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run at a time per data directory. A sorting run and a copy-all hold
// an advisory lock on the data directory while they work, so that two runs
// (two programs, or the desktop program and the command line) never write
// "varevor.log" and "results.txt" at the same time. Another process that
// holds the lock makes TryAcquire fail at once instead of waiting.

#include <filesystem>
#include <optional>
#include <string>

#include "base/file_descriptor.h"

namespace varevor {

class DataDirectoryLock {
public:
    // Takes the lock on `directory` and sweeps it of temporary files whose
    // maker is gone (a save killed part-way). When another run holds it, or the
    // directory cannot be opened, returns nothing and sets `error` to a
    // message that names the directory. On a file system without advisory
    // locks the run goes ahead unlocked.
    static std::optional<DataDirectoryLock> TryAcquire(const std::filesystem::path& directory,
                                                       std::string& error);

private:
    explicit DataDirectoryLock(int fd) : fd_(fd) {}
    // The open directory that carries the lock, none when unlocked; closing
    // the only descriptor releases the lock.
    FileDescriptor fd_;
};

}  // namespace varevor
