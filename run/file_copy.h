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

// The copy is written under a temporary name in the destination directory
// with the kernel's copy path and renamed to `name` only when complete; on
// any failure the temporary file is removed. A destination that is the
// source file itself (same directory, or reached through a link) is left
// untouched and reported as already in place. Only regular files are copied.
CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name);

}  // namespace varevor
