// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file rewritten as a whole: the new contents go to a temporary file beside
// it, which replaces the old file by a rename only once it is complete.
// Whoever reads the file meanwhile sees the old contents or the new ones,
// never a mixture, and a write that fails leaves the old file as it was.
//
// The temporary file has a temporary name (base/temporary_names.h) in the
// target's directory and is created exclusively, so that no other file is
// ever replaced by it; a save killed part-way leaves an entry the leftover
// sweep removes once its maker is gone.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

namespace varevor {

class ReplacingFile {
public:
    // Creates the temporary file; IsOpen() tells whether that worked. Without
    // `exactMode` the file gets what a plain create gives under the umask;
    // with it, exactly that mode.
    explicit ReplacingFile(std::filesystem::path path,
                           std::optional<mode_t> exactMode = std::nullopt);
    // Removes the temporary file unless Commit() put it in place.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return fd_.Valid(); }
    // Appends bytes, gathered into large writes; a failure is remembered and
    // makes Commit() fail.
    void Write(std::string_view bytes);
    // Hands the bytes written so far to the system. Returns false once any
    // write has failed, so that a caller can tell which of its pieces did.
    bool Flush();
    // Closes the temporary file and renames it over the target. Returns 0,
    // or the errno of the first failure (the target then stays as it was).
    // With syncFirst the bytes reach the disk before the rename, so that a
    // crash cannot leave an empty file under the target's name, and a device
    // that fails only at the flush to disk is a failure too.
    int Commit(bool syncFirst = false);
    // The same, but the file is put in place only where no entry has the
    // target's name: EEXIST (and nothing replaced) when one has appeared.
    int CommitWithoutReplacing(bool syncFirst = false);

private:
    void WriteThrough(std::string_view bytes);
    int Finish(bool syncFirst, bool replace);

    std::filesystem::path path_;
    std::string temporary_;
    std::string pending_;
    FileDescriptor fd_;
    int error_ = 0;
};

}  // namespace varevor
