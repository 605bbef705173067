#pragma once
// Puts one file of a source directory into a destination directory, as a
// copy, a hard link, a symbolic link or a copy-on-write clone, without ever
// exposing a partial file or touching the source.

#include <string>
#include <string_view>
#include <vector>

namespace varevor {

// How a file reaches the destination.
enum class TransferMode { Copy, HardLink, SymbolicLink, Reflink };

// "copy", "hardlink", "symlink", "reflink".
const char* TransferModeName(TransferMode mode);
// The mode of one of those names; false for anything else.
bool ParseTransferMode(std::string_view name, TransferMode& mode);

struct TransferOptions {
    TransferMode mode = TransferMode::Copy;
    // Leave a destination file alone when it already is what the mode would
    // make of the source (see FileCopier).
    bool skipIdentical = false;
};

enum class CopyResult {
    Copied,          // a full copy (also a clone that had to be a full copy)
    Cloned,          // a copy-on-write clone
    Linked,          // a hard or symbolic link
    Skipped,         // the destination already held it; left alone
    AlreadyInPlace,  // source and destination are the same directory
    Failed,
};

struct CopyStatus {
    CopyResult result = CopyResult::Failed;
    std::string error;  // why it failed
};

// Puts files of one source directory into one destination directory.
// Each file is made under a temporary name in the destination (written with
// the kernel's copy path, cloned with FICLONE, or linked) and renamed to its
// name only when complete; on any failure the temporary entry is removed.
// A hard link across file systems fails with EXDEV; a clone where the file
// system cannot clone becomes a full copy. Symbolic links point at the
// absolute path of the source file. When both directories are the same
// (also through another path or a link) nothing is written and every file
// is reported as already in place. Only regular files are taken.
//
// With skipIdentical a file is skipped when the destination already holds:
// for a copy or clone, a regular file of the same size and the same bytes;
// for a hard link, the source file itself (same inode); for a symbolic
// link, a symbolic link to the same absolute path.
class FileCopier {
public:
    FileCopier(std::string sourceDirectory, std::string destinationDirectory,
               TransferOptions options = {});
    CopyStatus Copy(std::string_view name);

private:
    CopyStatus CopyOrClone(const std::string& sourcePath, const std::string& destinationPath);
    CopyStatus Link(std::string_view name, const std::string& sourcePath,
                    const std::string& destinationPath);
    bool SameBytes(int in, long long size, const std::string& destinationPath);
    std::string TemporaryPath();

    std::string source_;
    std::string destination_;
    std::string absoluteSource_;  // the symbolic links' target directory
    TransferOptions options_;
    bool sameDirectory_ = false;
    std::string temporaryPrefix_;  // "<destination>/.varevor-copy-<pid>-"
    unsigned temporaryCounter_ = 0;
    std::vector<char> buffers_;  // two blocks for comparing contents
};

// One file, as FileCopier does it.
CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name, TransferOptions options = {});

}  // namespace varevor
