// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/game_folder_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "base/rename.h"
#include "engine/listed_file_name.h"
#include "run/copy/candidate_copy.h"
#include "run/copy/destination_tree.h"
#include "run/copy/scanned_sources.h"
#include "run/leftover_copies.h"

namespace varevor {
namespace {

CopyStatus Failure(std::string text) { return CopyStatus{CopyResult::Failed, std::move(text)}; }

CopyStatus Cancelled() {
    CopyStatus status = Failure("cancelled");
    status.cancelled = true;
    return status;
}

bool StopAsked(const CancelCheck* cancelled) {
    return cancelled != nullptr && *cancelled && (*cancelled)();
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string LevelPath(const std::string& top, const GameFolderLevel& level) {
    return level.path.empty() ? top : top + "/" + level.path;
}

std::string FilePath(const GameFolderLevel& level, const std::string& file) {
    return level.path.empty() ? file : level.path + "/" + file;
}

CopyStatus FileFailure(const std::string& path, const CopyStatus& status) {
    return Failure("its file " + QuotedName(path) + " could not be copied: " + status.error);
}

// Where the guard keeps destination entries: the files of one directory of
// the folder already in the destination (at levelFd) that hold the source's
// data go into `kept` by path; the first of other data is the failure.
// `cancelled` is asked after each file found there.
CopyStatus CheckKeptEntries(const std::string& sourceFolder, int levelFd,
                            const GameFolderLevel& level, const TransferOptions& options,
                            const ScannedSources* guard, const CancelCheck* cancelled,
                            std::map<std::string, CopyStatus>& kept) {
    FileCopier copier(LevelPath(sourceFolder, level), levelFd, options);
    copier.Protect(guard);
    for (const std::string& file : level.files) {
        // Comparing a folder of large files takes as long as copying it.
        if (!kept.empty() && StopAsked(cancelled)) return Cancelled();
        std::optional<CopyStatus> status = copier.KeptEntry(file);
        if (!status) continue;
        if (status->result == CopyResult::Failed) {
            return FileFailure(FilePath(level, file), *status);
        }
        kept.emplace(FilePath(level, file), *std::move(status));
    }
    return CopyStatus{CopyResult::AlreadyInPlace, {}};
}

// Puts every file of `contents` into the folder at topFd, making its
// directories where they are missing; a folder without files ends as
// `empty` says. `cancelled` is asked between files and inside large ones.
CopyStatus Fill(const std::string& sourceFolder, int topFd, const std::string& shownAs,
                const GameFolderContents& contents, const TransferOptions& options,
                CopyResult empty, const ScannedSources* guard, const CancelCheck* cancelled) {
    // In a folder that is there already, whatever stands in the way of a
    // directory fails the folder before any file is put in place; what a
    // killed copy left in its directories is swept, as in every directory
    // a run writes into. Where entries are kept, so does a file of other
    // data under a name of the folder's: nothing is added to a folder that
    // is not the source's, and what is there already is not read again.
    const bool keeps = guard != nullptr && guard->KeepsDestinationEntries();
    std::map<std::string, CopyStatus> kept;
    for (const GameFolderLevel& level : contents.levels) {
        std::string error;
        const int levelFd = OpenDirectoryBelow(topFd, level.path, shownAs, error, false);
        CopyStatus checked{CopyResult::AlreadyInPlace, {}};
        if (levelFd >= 0) {
            RemoveAbandonedCopies(levelFd);
            if (keeps) {
                checked =
                    CheckKeptEntries(sourceFolder, levelFd, level, options, guard, cancelled, kept);
            }
            ::close(levelFd);
        }
        if (!error.empty()) return Failure(error);
        if (checked.result == CopyResult::Failed) return checked;  // also a cancel
    }
    CopyResult whole = empty;
    bool first = true;
    for (const GameFolderLevel& level : contents.levels) {
        std::string error;
        const int levelFd = OpenDirectoryBelow(topFd, level.path, shownAs, error);
        if (levelFd < 0) return Failure(error);
        FileCopier copier(LevelPath(sourceFolder, level), levelFd, options);
        copier.Protect(guard);
        ::close(levelFd);
        copier.SetCancelCheck(cancelled);
        copier.ExpectFiles(level.files);
        for (const std::string& file : level.files) {
            // Between two files: a folder of thousands stops at once.
            if (!first && StopAsked(cancelled)) return Cancelled();
            const std::string path = FilePath(level, file);
            const auto found = kept.find(path);
            const CopyStatus status = found != kept.end() ? found->second : copier.Copy(file);
            if (status.cancelled) return status;
            if (status.result == CopyResult::Failed) return FileFailure(path, status);
            whole = first ? status.result : CombinedResult(whole, status.result);
            first = false;
        }
    }
    return CopyStatus{whole, {}};
}

// Whether the folder would be put into the source: its destination parent
// is a directory of the scan other than its own parent, or lies inside a
// game folder. The folder already in its place (the same directory reached
// another way) is no write at all.
bool WritesIntoSource(const ScannedSources* guard, const std::string& sourceFolder, int parentFd,
                      const std::string& name, const struct stat& source) {
    if (guard == nullptr) return false;
    struct stat resolved {};
    if (::fstatat(parentFd, name.c_str(), &resolved, 0) == 0 && SameFile(resolved, source)) {
        return false;
    }
    struct stat ownParent {};
    struct stat parent {};
    if (::stat((sourceFolder + "/..").c_str(), &ownParent) == 0 &&
        ::fstat(parentFd, &parent) == 0 && SameFile(ownParent, parent)) {
        return false;
    }
    return guard->IsSourceDirectory(parentFd);
}

CopyStatus Build(const std::string& sourceFolder, int parentFd, const std::string& name,
                 const std::string& shownAs, const GameFolderContents& contents,
                 const TransferOptions& options, const ScannedSources* guard,
                 const CancelCheck* cancelled) {
    TemporaryNames names;
    std::string tempName;
    int made = -1;
    for (int attempt = 0; attempt < 100 && made != 0; ++attempt) {
        tempName = names.Next();
        made = ::mkdirat(parentFd, tempName.c_str(), 0777);
        if (made != 0 && errno != EEXIST) break;
    }
    if (made != 0) return CopyFailure("cannot write to the destination directory", errno);

    std::string error;
    const int tempFd = OpenDirectoryBelow(parentFd, tempName, {}, error);
    CopyStatus status = tempFd >= 0 ? Fill(sourceFolder, tempFd, shownAs, contents, options,
                                           MadeResult(options.mode), guard, cancelled)
                                    : Failure(error);
    if (tempFd >= 0) ::close(tempFd);
    if (status.result != CopyResult::Failed &&
        RenameDirectoryWithoutReplacing(parentFd, tempName.c_str(), name.c_str()) != 0) {
        status = errno == EEXIST || errno == ENOTEMPTY
                     ? Failure("an entry of that name appeared in the destination meanwhile")
                     : CopyFailure("cannot put the folder in place", errno);
    }
    if (status.result == CopyResult::Failed) RemoveBuiltTree(parentFd, tempName);
    return status;
}

}  // namespace

CopyStatus PutGameFolderInPlace(const std::string& sourceFolder, int destinationParentFd,
                                const std::string& name, const std::string& shownAs,
                                const GameFolderContents& contents, TransferOptions options,
                                const ScannedSources* guard, const CancelCheck* cancelled) {
    if (!contents.problem.empty()) return Failure(contents.problem);
    struct stat source {};
    if (::stat(sourceFolder.c_str(), &source) != 0)
        return CopyFailure("cannot open the source folder", errno);
    if (WritesIntoSource(guard, sourceFolder, destinationParentFd, name, source)) {
        return Failure(SOURCE_DIRECTORY_REFUSED);
    }

    struct stat there {};
    if (::fstatat(destinationParentFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return CopyFailure("cannot look at the destination", errno);
        return Build(sourceFolder, destinationParentFd, name, shownAs, contents, options, guard,
                     cancelled);
    }
    // The folder itself, reached another way (the destination is the
    // source, or a link there leads to it): nothing to do.
    struct stat resolved {};
    if (::fstatat(destinationParentFd, name.c_str(), &resolved, 0) == 0 &&
        SameFile(resolved, source)) {
        return CopyStatus{CopyResult::AlreadyInPlace, {}};
    }
    if (S_ISLNK(there.st_mode)) {
        return Failure("a symbolic link of that name is in the destination, which is not followed");
    }
    if (!S_ISDIR(there.st_mode))
        return Failure("an entry of that name in the destination is no directory");
    std::string error;
    const int folderFd = OpenDirectoryBelow(destinationParentFd, name, {}, error);
    if (folderFd < 0) return Failure(error);
    const CopyStatus status = Fill(sourceFolder, folderFd, shownAs, contents, options,
                                   CopyResult::AlreadyInPlace, guard, cancelled);
    ::close(folderFd);
    return status;
}

}  // namespace varevor
