// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts one file of a source directory into a destination directory, as a
// copy, a hard link, a symbolic link or a copy-on-write clone, without ever
// exposing a partial file or touching the source.

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_descriptor.h"
#include "engine/transfer_mode.h"
#include "run/leftover_copies.h"
#include "run/run_values.h"

namespace varevor {

class ScannedSources;
class SkipLookahead;

// A copy that failed in the system call `what` with `error`.
CopyStatus CopyFailure(const char* what, int error);

// Asked between the parts of a long copy (the blocks of a large file, the
// files of a game folder): true when the run is to stop.
using CancelCheck = std::function<bool()>;

// Puts files of one source directory into one destination directory.
// Each copy or clone is made under a temporary name in the destination
// (written with the kernel's copy path, or cloned with FICLONE) and renamed
// to its name only when complete; on any failure the temporary entry is
// removed. A copy keeps the source's modification time (as cp -p does) and
// its holes: only the data of a sparse file is written. A link takes a free
// name directly (a link is never partial) and replaces an existing entry
// through a temporary name and a rename.
// A hard link across file systems fails with EXDEV; a clone where the file
// system cannot clone becomes a full copy. Symbolic links point into the
// source directory as the kernel resolves its path (symbolic links and ".."
// in it followed), that is the directory the run scans. When both
// directories are the same (also through another path or a link) nothing is
// written and every file is reported as already in place.
//
// A destination entry that already is the source's data is never replaced:
// when the source name resolves to the destination entry itself (a link in
// the source into the destination, or the other way round after a run in
// the opposite direction), the file is reported as already in place. In the
// symbolic-link mode this also holds when the destination entry resolves to
// the same file as the source: a link put in its place would point at
// itself, and the destination entry may be the last name of the data.
// Only regular files are taken.
//
// With skipIdentical a file is skipped when the destination already holds:
// for a copy or clone, a regular file of the same size and either the same
// modification time (IdenticalCheck::Quick) or the same bytes (compared
// where the times differ, and always with IdenticalCheck::Content); for a
// hard link, the source file itself (same inode); for a symbolic link, a
// symbolic link with the very target a new one would have.
class FileCopier {
public:
    FileCopier(std::string sourceDirectory, std::string destinationDirectory,
               TransferOptions options = {});
    // The same into a destination directory the caller has opened (an
    // O_PATH descriptor will do), for one reached without following links;
    // the copier works on a duplicate of it.
    FileCopier(std::string sourceDirectory, int destinationDirectoryFd,
               TransferOptions options = {});
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    CopyStatus Copy(std::string_view name);

    // Asked between blocks of COPY_CANCEL_BLOCK_BYTES of a copy: when it
    // says stop, the copy ends, its temporary file is removed and Copy
    // returns a cancelled failure. `cancelled` outlives the copier; null
    // for none.
    void SetCancelCheck(const CancelCheck* cancelled) { cancelled_ = cancelled; }

    // The files about to be asked for, in this order. With skipIdentical and
    // the quick check, a copy or clone run then looks for up-to-date files
    // on a second thread ahead of Copy (see SkipLookahead).
    void ExpectFiles(std::vector<std::string> names);

    // From now on, never replace a file of `guard`'s scan, nor write into a
    // directory of it (unless source and destination are the same
    // directory, where nothing is written): such a file fails, naming why.
    // `guard` must outlive the copier. Where the guard keeps destination
    // entries (ScannedSources::KeepsDestinationEntries), an entry already
    // under a file's name is never replaced: see KeptEntry.
    void Protect(const ScannedSources* guard);

    // Where destination entries are kept: what becomes of the entry already
    // under `name`, decided without writing anything. One that holds the
    // source's data (the file itself, a link to it, in the symbolic-link
    // mode a link with the very target a new one would have, a file of the
    // same bytes, or one up to date by the quick check where that is asked
    // for) is left alone, already in place or skipped; any other fails with
    // DIFFERENT_ENTRY_KEPT. Nothing when no entry is there, or entries are
    // not kept: then Copy writes the file, and never over an entry that
    // appears meanwhile.
    std::optional<CopyStatus> KeptEntry(std::string_view name);

private:
    void OpenSource(const std::string& sourceDirectory);
    CopyStatus CopyOrClone(const std::string& name);
    CopyStatus Link(const std::string& name);
    static CopyStatus LinkFailure(bool hard, int error);
    CopyStatus PutInPlace(const std::string& tempName, const std::string& name, CopyResult done);
    bool SameBytes(int in, long long size, const std::string& name);
    bool LinkReads(const std::string& name, const std::string& target);
    bool SourceIsLink(const std::string& name);
    bool Replaces(const struct stat& there) const;
    bool HoldsSourceBytes(const std::string& name, const struct stat& source);

    FileDescriptor sourceFd_;  // the two directories, opened once
    FileDescriptor destinationFd_;
    int sourceError_ = 0;  // why one could not be opened
    int destinationError_ = 0;
    std::string resolvedSource_;  // the symbolic links' target directory
    TransferOptions options_;
    bool sameDirectory_ = false;
    TemporaryNames temporaryNames_;
    std::vector<char> buffers_;  // two blocks for comparing contents
    std::unique_ptr<SkipLookahead> lookahead_;
    const CancelCheck* cancelled_ = nullptr;
    const ScannedSources* guard_ = nullptr;
    bool destinationInSource_ = false;
    bool keepExisting_ = false;
};

// A copy asks whether to stop after each this many bytes: a few seconds at
// most on a slow disk, and a negligible number of extra system calls.
constexpr long long COPY_CANCEL_BLOCK_BYTES = 64LL << 20;

// The quick check of a copy or clone: the destination entry `there` (not
// followed) is a regular file of the source's size and modification time,
// and not the source file itself.
bool IsUpToDateByQuickCheck(const struct stat& source, const struct stat& there);

// Whether `a` and `b` in the directory `directoryFd` are both regular files
// (links not followed) of the same size and bytes.
bool HoldSameBytes(int directoryFd, const std::string& a, const std::string& b);

// One file, as FileCopier does it.
CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name, TransferOptions options = {});

}  // namespace varevor
