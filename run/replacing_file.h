// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file rewritten as a whole: the new contents go to a temporary file beside
// it, which replaces the old file by a rename only once it is complete.
// Whoever reads the file meanwhile sees the old contents or the new ones,
// never a mixture, and a write that fails leaves the old file as it was.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace varevor {

class ReplacingFile {
public:
    // Creates the temporary file; IsOpen() tells whether that worked.
    explicit ReplacingFile(std::filesystem::path path);
    // Removes the temporary file unless Commit() put it in place.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // Appends bytes; a failure is remembered and makes Commit() fail.
    void Write(std::string_view bytes);
    // Closes the temporary file and renames it over the target. Returns 0,
    // or the errno of the first failure (the target then stays as it was).
    // With syncFirst the bytes reach the disk before the rename, so that a
    // crash cannot leave an empty file under the target's name, and a device
    // that fails only at the flush to disk is a failure too.
    int Commit(bool syncFirst = false);

private:
    std::filesystem::path path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

}  // namespace varevor
