// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copies one file from a source directory into a destination directory
// without ever exposing a partial file or touching the source.

#include <string>
#include <string_view>

namespace varevor {

enum class CopyResult { Copied, AlreadyInPlace, Failed };

struct CopyStatus {
    CopyResult result = CopyResult::Failed;
    std::string error;  // why a copy failed
};

// Copies files of one source directory into one destination directory.
// Each copy is written under a temporary name in the destination with the
// kernel's copy path and renamed to its name only when complete; on any
// failure the temporary file is removed. When both directories are the same
// (also through another path or a link) nothing is written and every file
// is reported as already in place. Only regular files are copied.
class FileCopier {
public:
    FileCopier(std::string sourceDirectory, std::string destinationDirectory);
    CopyStatus Copy(std::string_view name);

private:
    std::string source_;
    std::string destination_;
    bool sameDirectory_ = false;
    unsigned temporaryCounter_ = 0;
};

// One file, as FileCopier does it.
CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name);

}  // namespace varevor
