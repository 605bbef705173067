// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_descriptor.h"
#include "base/rename.h"
#include "base/system_error.h"
#include "run/copy/scanned_sources.h"
#include "run/copy/skip_lookahead.h"
#include "run/leftover_copies.h"

namespace varevor {

CopyStatus CopyFailure(const char* what, int error) {
    return CopyStatus{CopyResult::Failed, SystemError(what, error)};
}

namespace {

constexpr std::size_t kCompareBlock = 1 << 18;
// Runs of fewer files gain nothing from a look-ahead thread.
constexpr std::size_t kLookaheadFrom = 256;

std::string JoinPath(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

// The kernel's ways of moving bytes between two files, best first; a way
// the files or the kernel refuse is dropped for the rest of the copy. The
// cancel check is asked after every COPY_CANCEL_BLOCK_BYTES moved.
struct KernelCopy {
    bool copyRange = true;
    bool sendfile = true;
    const CancelCheck* cancelled = nullptr;
    off_t sinceCheck = 0;

    // False, with errno ECANCELED, when a block is done and the run is to stop.
    bool GoOn() {
        if (sinceCheck < COPY_CANCEL_BLOCK_BYTES) return true;
        sinceCheck = 0;
        if (cancelled == nullptr || !*cancelled || !(*cancelled)()) return true;
        errno = ECANCELED;
        return false;
    }
};

// Moves the bytes [from, to) of `in` to the same offsets of `out`, inside
// the kernel where it can: copy_file_range, then sendfile, then a plain
// read/write loop. `reached` receives where it stopped: before `to` when the
// source ended early. False on an error, with errno set.
bool CopyRange(int in, int out, off_t from, off_t to, KernelCopy& how, off_t& reached) {
    off_t position = from;
    while (position < to) {
        if (!how.GoOn()) return false;
        // Never past the next cancel check.
        const std::size_t want = static_cast<std::size_t>(
            std::min<off_t>(to - position, COPY_CANCEL_BLOCK_BYTES - how.sinceCheck));
        ssize_t moved = -1;
        if (how.copyRange) {
            loff_t inOffset = position;
            loff_t outOffset = position;
            moved = ::copy_file_range(in, &inOffset, out, &outOffset, want, 0);
            if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                              errno == EOPNOTSUPP || errno == EPERM)) {
                how.copyRange = false;
                continue;
            }
        } else if (how.sendfile) {
            // sendfile writes at the file position of `out`.
            if (::lseek(out, position, SEEK_SET) < 0) return false;
            off_t inOffset = position;
            moved = ::sendfile(out, in, &inOffset, want);
            if (moved < 0 && (errno == EINVAL || errno == ENOSYS)) {
                how.sendfile = false;
                continue;
            }
        } else {
            char buffer[1 << 16];
            moved = ::pread(in, buffer, std::min(want, sizeof buffer), position);
            for (ssize_t done = 0; done < moved;) {
                const ssize_t w = ::pwrite(out, buffer + done, static_cast<size_t>(moved - done),
                                           position + done);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return false;
                }
                done += w;
            }
        }
        if (moved == 0) break;
        if (moved < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        position += moved;
        how.sinceCheck += moved;
    }
    reached = position;
    return true;
}

// Copies the source's `size` bytes into the empty `out`. A file with fewer
// blocks than its size has holes: then only its data extents are written
// and the copy ends with a truncate to the size, so the copy has the same
// holes instead of blocks of zeros. A source that ends early is copied as
// far as it goes. False on an error, with errno set.
bool CopyContents(int in, int out, const struct stat& source, const CancelCheck* cancelled) {
    KernelCopy how;
    how.cancelled = cancelled;
    off_t reached = 0;
    const off_t size = source.st_size;
    const bool sparse = static_cast<off_t>(source.st_blocks) * 512 < size;
    if (!sparse) return CopyRange(in, out, 0, size, how, reached);

    off_t end = size;
    for (off_t position = 0; position < end;) {
        off_t data = ::lseek(in, position, SEEK_DATA);
        off_t hole = end;
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole up to the end
            if (errno != EINVAL) return false;
            data = position;  // no SEEK_DATA here: all of it is data
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0 || hole > end) hole = end;
        }
        if (data >= end) break;
        if (!CopyRange(in, out, data, hole, how, reached)) return false;
        if (reached < hole) {
            end = reached;
            break;
        }
        position = hole;
    }
    return ::ftruncate(out, end) == 0;
}

// The copy's times are the source's, as cp -p keeps them: a later skip can
// then trust them.
void KeepTimes(int out, const struct stat& source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    // A file system that cannot store them only costs a later skip a read.
    (void)::futimens(out, times);
}

// The file systems and files that cannot share extents answer FICLONE with
// one of these; a full copy is made instead.
bool CannotClone(int error) {
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL ||
           error == ENOSYS;
}

// Reads exactly `size` bytes at `offset` unless the file ends first.
ssize_t ReadFully(int fd, char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path of the directory behind `fd` as the kernel resolved it when it
// was opened; empty when that cannot be told.
std::string ResolvedPath(int fd, const std::string& path) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::string resolved(4096, '\0');
    const ssize_t n = ::readlink(link, resolved.data(), resolved.size());
    if (n > 0 && static_cast<std::size_t>(n) < resolved.size() && resolved[0] == '/') {
        resolved.resize(static_cast<std::size_t>(n));
        // A directory removed meanwhile is shown with this mark; its path
        // then names nothing.
        const std::string_view gone = " (deleted)";
        if (resolved.size() < gone.size() ||
            resolved.compare(resolved.size() - gone.size(), gone.size(), gone) != 0) {
            return resolved;
        }
    }
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (real == nullptr) return {};
    resolved = real;
    std::free(real);
    return resolved;
}

}  // namespace

bool IsUpToDateByQuickCheck(const struct stat& source, const struct stat& there) {
    return S_ISREG(source.st_mode) && S_ISREG(there.st_mode) && !SameFile(there, source) &&
           there.st_size == source.st_size && there.st_mtim.tv_sec == source.st_mtim.tv_sec &&
           there.st_mtim.tv_nsec == source.st_mtim.tv_nsec;
}

namespace {

// Every file is looked up relative to the two directories, without walking
// their paths again.
int OpenDirectory(const std::string& path, int& error) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return fd;
}

}  // namespace

FileCopier::FileCopier(std::string sourceDirectory, std::string destinationDirectory,
                       TransferOptions options)
    : options_(options) {
    destinationFd_.Reset(OpenDirectory(destinationDirectory, destinationError_));
    OpenSource(sourceDirectory);
}

FileCopier::FileCopier(std::string sourceDirectory, int destinationDirectoryFd,
                       TransferOptions options)
    : options_(options) {
    destinationFd_.Reset(::fcntl(destinationDirectoryFd, F_DUPFD_CLOEXEC, 0));
    destinationError_ = destinationFd_.Get() < 0 ? errno : 0;
    OpenSource(sourceDirectory);
}

void FileCopier::OpenSource(const std::string& sourceDirectory) {
    sourceFd_.Reset(OpenDirectory(sourceDirectory, sourceError_));
    struct stat from {};
    struct stat to {};
    sameDirectory_ = sourceFd_.Get() >= 0 && destinationFd_.Get() >= 0 &&
                     ::fstat(sourceFd_.Get(), &from) == 0 &&
                     ::fstat(destinationFd_.Get(), &to) == 0 && SameFile(from, to);
    if (options_.mode == TransferMode::SymbolicLink && sourceFd_.Get() >= 0) {
        // Resolved once, as the kernel resolves it: a ".." after a linked
        // directory goes up from where the link leads, not from the link.
        resolvedSource_ = ResolvedPath(sourceFd_.Get(), sourceDirectory);
        if (resolvedSource_.empty()) sourceError_ = errno != 0 ? errno : ENOENT;
    }
}

FileCopier::~FileCopier() {
    lookahead_.reset();  // before the directories it looks into are closed
}

CopyStatus FileCopier::PutInPlace(const std::string& tempName, const std::string& name,
                                  CopyResult done) {
    const int renamed = keepExisting_ ? RenameFileWithoutReplacing(destinationFd_.Get(),
                                                                   tempName.c_str(), name.c_str())
                                      : ::renameat(destinationFd_.Get(), tempName.c_str(),
                                                   destinationFd_.Get(), name.c_str());
    if (renamed != 0) {
        const int error = errno;
        ::unlinkat(destinationFd_.Get(), tempName.c_str(), 0);
        if (keepExisting_ && error == EEXIST) {
            return CopyStatus{CopyResult::Failed, DIFFERENT_ENTRY_KEPT};
        }
        return CopyFailure(error == EISDIR ? "a directory of that name is in the destination"
                                           : "cannot put the file in place",
                           error);
    }
    return CopyStatus{done, {}};
}

CopyStatus FileCopier::Copy(std::string_view name) {
    if (sourceFd_.Get() < 0 ||
        (options_.mode == TransferMode::SymbolicLink && resolvedSource_.empty())) {
        return CopyFailure("cannot open the source file", sourceError_);
    }
    if (destinationFd_.Get() < 0)
        return CopyFailure("cannot write to the destination directory", destinationError_);
    if (destinationInSource_) return CopyStatus{CopyResult::Failed, SOURCE_DIRECTORY_REFUSED};
    if (lookahead_ && lookahead_->NextIsUpToDate(name)) return CopyStatus{CopyResult::Skipped, {}};
    if (std::optional<CopyStatus> kept = KeptEntry(name)) return *std::move(kept);
    const std::string file(name);
    if (options_.mode == TransferMode::HardLink || options_.mode == TransferMode::SymbolicLink) {
        return Link(file);
    }
    return CopyOrClone(file);
}

void FileCopier::Protect(const ScannedSources* guard) {
    guard_ = guard;
    keepExisting_ = guard_ != nullptr && guard_->KeepsDestinationEntries();
    destinationInSource_ = guard_ != nullptr && !sameDirectory_ && destinationFd_.Get() >= 0 &&
                           guard_->IsSourceDirectory(destinationFd_.Get());
}

std::optional<CopyStatus> FileCopier::KeptEntry(std::string_view name) {
    if (!keepExisting_ || sameDirectory_ || sourceFd_.Get() < 0 || destinationFd_.Get() < 0) {
        return std::nullopt;
    }
    const std::string file(name);
    struct stat there {};
    struct stat source {};
    // Nothing there, or a source Copy refuses with its own reason.
    if (::fstatat(destinationFd_.Get(), file.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(sourceFd_.Get(), file.c_str(), &source, 0) != 0 || !S_ISREG(source.st_mode)) {
        return std::nullopt;
    }
    if (SameFile(there, source)) {
        // A hard link of the source file is what the mode makes.
        const bool made = options_.mode == TransferMode::HardLink && !SourceIsLink(file);
        return CopyStatus{made ? CopyResult::Skipped : CopyResult::AlreadyInPlace, {}};
    }
    if (S_ISLNK(there.st_mode)) {
        const std::string target = JoinPath(resolvedSource_, file);
        if (options_.mode == TransferMode::SymbolicLink &&
            static_cast<std::size_t>(there.st_size) == target.size() && LinkReads(file, target)) {
            return CopyStatus{CopyResult::Skipped, {}};
        }
        struct stat resolved {};
        if (::fstatat(destinationFd_.Get(), file.c_str(), &resolved, 0) == 0 &&
            SameFile(resolved, source)) {
            return CopyStatus{CopyResult::AlreadyInPlace, {}};
        }
    }
    if (Replaces(there)) return CopyStatus{CopyResult::Failed, SOURCE_FILE_REFUSED};
    const bool quick = options_.skipIdentical && options_.identicalCheck == IdenticalCheck::Quick;
    if ((quick && IsUpToDateByQuickCheck(source, there)) ||
        (S_ISREG(there.st_mode) && there.st_size == source.st_size &&
         HoldsSourceBytes(file, source))) {
        return CopyStatus{CopyResult::Skipped, {}};
    }
    return CopyStatus{CopyResult::Failed, DIFFERENT_ENTRY_KEPT};
}

bool FileCopier::HoldsSourceBytes(const std::string& name, const struct stat& source) {
    FileDescriptor in(::openat(sourceFd_.Get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat opened {};
    return in.Get() >= 0 && ::fstat(in.Get(), &opened) == 0 && SameFile(opened, source) &&
           SameBytes(in.Get(), source.st_size, name);
}

// Whether putting a file in place of the existing entry `there` would
// replace a file of the collection.
bool FileCopier::Replaces(const struct stat& there) const {
    return guard_ != nullptr && guard_->IsSourceFile(there);
}

void FileCopier::ExpectFiles(std::vector<std::string> names) {
    lookahead_.reset();
    // Worth a thread only where a run may skip many files by two look-ups.
    const bool copies =
        options_.mode == TransferMode::Copy || options_.mode == TransferMode::Reflink;
    if (!copies || !options_.skipIdentical || options_.identicalCheck != IdenticalCheck::Quick ||
        sameDirectory_ || sourceFd_.Get() < 0 || destinationFd_.Get() < 0 ||
        names.size() < kLookaheadFrom) {
        return;
    }
    lookahead_ =
        std::make_unique<SkipLookahead>(sourceFd_.Get(), destinationFd_.Get(), std::move(names));
}

CopyStatus FileCopier::CopyOrClone(const std::string& name) {
    // O_NONBLOCK: a named pipe that carries the name is refused below, never
    // waited on for a writer; it changes nothing for a file.
    const auto open = [&](FileDescriptor& in, struct stat& source) {
        in.Reset(::openat(sourceFd_.Get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        return in.Get() >= 0 && ::fstat(in.Get(), &source) == 0;
    };
    struct stat source {};
    FileDescriptor in(-1);
    // With a skip, the file is looked at before it is opened: a quick skip
    // then costs two look-ups and no open.
    const bool seen = options_.skipIdentical
                          ? ::fstatat(sourceFd_.Get(), name.c_str(), &source, 0) == 0
                          : open(in, source);
    if (!seen) return CopyFailure("cannot open the source file", errno);
    if (!S_ISREG(source.st_mode)) return CopyStatus{CopyResult::Failed, "not a regular file"};
    if (sameDirectory_) return CopyStatus{CopyResult::AlreadyInPlace, {}};

    struct stat there {};
    const bool exists =
        ::fstatat(destinationFd_.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    // The destination entry is the very file the source name leads to: a
    // copy would only replace the data by itself.
    if (exists && SameFile(there, source)) return CopyStatus{CopyResult::AlreadyInPlace, {}};
    if (options_.skipIdentical) {
        if (exists && options_.identicalCheck == IdenticalCheck::Quick &&
            IsUpToDateByQuickCheck(source, there)) {
            return CopyStatus{CopyResult::Skipped, {}};
        }
        if (!open(in, source)) return CopyFailure("cannot open the source file", errno);
        if (!S_ISREG(source.st_mode)) return CopyStatus{CopyResult::Failed, "not a regular file"};
        if (exists && SameFile(there, source)) return CopyStatus{CopyResult::AlreadyInPlace, {}};
        // Same size, and the times differ or the bytes are always compared.
        if (exists && S_ISREG(there.st_mode) && there.st_size == source.st_size &&
            SameBytes(in.Get(), source.st_size, name)) {
            return CopyStatus{CopyResult::Skipped, {}};
        }
    }

    if (exists && Replaces(there)) return CopyStatus{CopyResult::Failed, SOURCE_FILE_REFUSED};

    // A private name beside the target; created exclusively, so nothing else
    // is ever overwritten by it.
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = temporaryNames_.Next();
        fd = ::openat(destinationFd_.Get(), tempName.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 0777);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return CopyFailure("cannot write to the destination directory", errno);
    FileDescriptor out(fd);

    CopyResult done = CopyResult::Copied;
    if (options_.mode == TransferMode::Reflink) {
        if (::ioctl(out.Get(), FICLONE, in.Get()) == 0) {
            done = CopyResult::Cloned;
        } else if (!CannotClone(errno)) {
            const int error = errno;
            ::close(out.Release());
            ::unlinkat(destinationFd_.Get(), tempName.c_str(), 0);
            return CopyFailure("clone failed", error);
        }
    }
    if (done == CopyResult::Copied && !CopyContents(in.Get(), out.Get(), source, cancelled_)) {
        const int error = errno;
        ::close(out.Release());
        ::unlinkat(destinationFd_.Get(), tempName.c_str(), 0);
        CopyStatus failed = CopyFailure("copy failed", error);
        failed.cancelled = error == ECANCELED;
        return failed;
    }
    KeepTimes(out.Get(), source);
    if (::close(out.Release()) != 0) {
        const int error = errno;
        ::unlinkat(destinationFd_.Get(), tempName.c_str(), 0);
        return CopyFailure("copy failed", error);
    }
    return PutInPlace(tempName, name, done);
}

bool FileCopier::SourceIsLink(const std::string& name) {
    struct stat entry {};
    return ::fstatat(sourceFd_.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(entry.st_mode);
}

bool FileCopier::LinkReads(const std::string& name, const std::string& target) {
    std::string current(target.size() + 1, '\0');
    const ssize_t n =
        ::readlinkat(destinationFd_.Get(), name.c_str(), current.data(), current.size());
    return n >= 0 && static_cast<std::size_t>(n) == target.size() &&
           current.compare(0, target.size(), target) == 0;
}

CopyStatus FileCopier::Link(const std::string& name) {
    struct stat source {};
    if (::fstatat(sourceFd_.Get(), name.c_str(), &source, 0) != 0) {
        return CopyFailure("cannot read the source file", errno);
    }
    if (!S_ISREG(source.st_mode)) return CopyStatus{CopyResult::Failed, "not a regular file"};
    if (sameDirectory_) return CopyStatus{CopyResult::AlreadyInPlace, {}};

    const bool hard = options_.mode == TransferMode::HardLink;
    const std::string target = hard ? std::string() : JoinPath(resolvedSource_, name);
    const auto make = [&](const std::string& entry) {
        return hard ? ::linkat(sourceFd_.Get(), name.c_str(), destinationFd_.Get(), entry.c_str(),
                               AT_SYMLINK_FOLLOW)
                    : ::symlinkat(target.c_str(), destinationFd_.Get(), entry.c_str());
    };

    struct stat there {};
    const bool exists =
        ::fstatat(destinationFd_.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (hard && exists && SameFile(there, source)) {
        // Reached through a link in the source, the destination entry is
        // the file itself. Otherwise it is already the source's own inode;
        // renaming another link of it over this one would change nothing
        // and leave the temporary name behind.
        if (SourceIsLink(name)) return CopyStatus{CopyResult::AlreadyInPlace, {}};
        return CopyStatus{options_.skipIdentical ? CopyResult::Skipped : CopyResult::Linked, {}};
    }
    if (!hard && exists) {
        const bool sameLink = S_ISLNK(there.st_mode) &&
                              static_cast<std::size_t>(there.st_size) == target.size() &&
                              LinkReads(name, target);
        if (sameLink && options_.skipIdentical) return CopyStatus{CopyResult::Skipped, {}};
        // The destination entry leads to the source's data already (it may
        // be its last name, or lie on the way to it): a link in its place
        // would lose the data or point at itself.
        struct stat resolved {};
        if (!sameLink && ::fstatat(destinationFd_.Get(), name.c_str(), &resolved, 0) == 0 &&
            SameFile(resolved, source)) {
            return CopyStatus{CopyResult::AlreadyInPlace, {}};
        }
    }
    if (exists && Replaces(there)) return CopyStatus{CopyResult::Failed, SOURCE_FILE_REFUSED};
    // A new link is whole the moment it exists, so a free name takes it
    // directly; a temporary name and a rename replace an existing entry in
    // one step.
    if (!exists) {
        if (make(name) == 0) return CopyStatus{CopyResult::Linked, {}};
        if (errno != EEXIST) return LinkFailure(hard, errno);
    }

    std::string tempName;
    int made = -1;
    for (int attempt = 0; attempt < 100 && made != 0; ++attempt) {
        tempName = temporaryNames_.Next();
        made = make(tempName);
        if (made != 0 && errno != EEXIST) break;
    }
    if (made != 0) return LinkFailure(hard, errno);
    return PutInPlace(tempName, name, CopyResult::Linked);
}

CopyStatus FileCopier::LinkFailure(bool hard, int error) {
    if (hard && error == EXDEV) return CopyFailure("cannot hard-link across file systems", error);
    return CopyFailure(hard ? "cannot make a hard link" : "cannot make a symbolic link", error);
}

bool FileCopier::SameBytes(int in, long long size, const std::string& name) {
    FileDescriptor other(
        ::openat(destinationFd_.Get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (other.Get() < 0) return false;
    if (buffers_.empty()) buffers_.resize(2 * kCompareBlock);
    char* mine = buffers_.data();
    char* theirs = mine + kCompareBlock;
    // Both files were seen at `size` bytes; a file that reads shorter (or is
    // no regular file after all) is not identical.
    for (off_t offset = 0; offset < size;) {
        const std::size_t block =
            static_cast<std::size_t>(std::min<long long>(size - offset, kCompareBlock));
        const ssize_t a = ReadFully(in, mine, block, offset);
        const ssize_t b = ReadFully(other.Get(), theirs, block, offset);
        if (a != static_cast<ssize_t>(block) || b != static_cast<ssize_t>(block)) return false;
        if (std::memcmp(mine, theirs, block) != 0) return false;
        offset += static_cast<off_t>(block);
    }
    return true;
}

bool HoldSameBytes(int directoryFd, const std::string& a, const std::string& b) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    FileDescriptor first(::openat(directoryFd, a.c_str(), flags));
    FileDescriptor second(::openat(directoryFd, b.c_str(), flags));
    struct stat one {};
    struct stat other {};
    if (first.Get() < 0 || second.Get() < 0 || ::fstat(first.Get(), &one) != 0 ||
        ::fstat(second.Get(), &other) != 0 || !S_ISREG(one.st_mode) || !S_ISREG(other.st_mode) ||
        one.st_size != other.st_size) {
        return false;
    }
    std::vector<char> buffers(2 * kCompareBlock);
    for (off_t offset = 0; offset < one.st_size;) {
        const std::size_t block =
            static_cast<std::size_t>(std::min<off_t>(one.st_size - offset, kCompareBlock));
        if (ReadFully(first.Get(), buffers.data(), block, offset) != static_cast<ssize_t>(block) ||
            ReadFully(second.Get(), buffers.data() + kCompareBlock, block, offset) !=
                static_cast<ssize_t>(block) ||
            std::memcmp(buffers.data(), buffers.data() + kCompareBlock, block) != 0) {
            return false;
        }
        offset += static_cast<off_t>(block);
    }
    return true;
}

CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name, TransferOptions options) {
    return FileCopier(sourceDirectory, destinationDirectory, options).Copy(name);
}

}  // namespace varevor
