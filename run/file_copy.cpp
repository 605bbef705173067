// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "run/leftover_copies.h"

namespace varevor {
namespace {

// Puts single files from one directory into another as a copy, a clone or a link. The constructor
// opens both directories once and keeps any errno; Copy reports it, or else hands the name to Link
// or CopyOrClone. A new entry is built under a name from TemporaryName and PutInPlace renames it
// over the real one, except that a link to a free name is made directly. A failure after the
// temporary entry exists has to remove it, and errno must be saved before that cleanup.
constexpr std::size_t kCompareBlock = 1 << 18;

std::string JoinPath(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

CopyStatus Failure(const char* what, int error) {
    return CopyStatus{CopyResult::Failed, std::string(what) + ": " + std::strerror(error)};
}

// Closes its descriptor when it goes out of scope, so early returns need no cleanup for it. A
// negative value means there is nothing to close; copying is deleted because two owners would
// close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership: the caller must close the returned descriptor, which lets CopyOrClone
    // check the result of close without the destructor closing it again.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Moves all bytes from `in` to `out` inside the kernel where it can:
// copy_file_range, then sendfile, then a plain read/write loop.
bool CopyContents(int in, int out) {
    // Once a method is refused it stays off for the rest of this call. All three work from the
    // descriptors' own positions, so the next method carries on where the previous one stopped,
    // even after some bytes have moved.
    bool useCopyRange = true;
    bool useSendfile = true;
    while (true) {
        ssize_t moved = -1;
        if (useCopyRange) {
            moved = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                              errno == EOPNOTSUPP || errno == EPERM)) {
                useCopyRange = false;
                continue;
            }
        } else if (useSendfile) {
            moved = ::sendfile(out, in, nullptr, 1 << 30);
            if (moved < 0 && (errno == EINVAL || errno == ENOSYS)) {
                useSendfile = false;
                continue;
            }
        } else {
            char buffer[1 << 16];
            moved = ::read(in, buffer, sizeof buffer);
            if (moved > 0) {
                for (ssize_t done = 0; done < moved;) {
                    const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(moved - done));
                    if (w < 0) {
                        if (errno == EINTR) continue;
                        return false;
                    }
                    done += w;
                }
            }
        }
        if (moved == 0) return true;
        if (moved < 0 && errno != EINTR) return false;
    }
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
        // pread leaves the descriptor's position alone, so after a comparison that finds a
        // difference CopyContents still reads the same descriptor from its start.
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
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

}  // namespace

FileCopier::FileCopier(std::string sourceDirectory, std::string destinationDirectory,
                       TransferOptions options)
    : options_(options) {
    // Every file is then looked up relative to these two, without walking
    // the directories' paths again.
    const auto openDirectory = [](const std::string& path, int& error) {
        const int fd = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        error = fd < 0 ? errno : 0;
        return fd;
    };
    sourceFd_ = openDirectory(sourceDirectory, sourceError_);
    destinationFd_ = openDirectory(destinationDirectory, destinationError_);
    struct stat from {};
    struct stat to {};
    // Compared by device and inode, so one directory reached through a link or another spelling
    // counts as the same. It stays false when either directory could not be opened; Copy returns
    // that open error first.
    sameDirectory_ = sourceFd_ >= 0 && destinationFd_ >= 0 && ::fstat(sourceFd_, &from) == 0 &&
                     ::fstat(destinationFd_, &to) == 0 && SameFile(from, to);
    // A relative target would be resolved from the directory holding the link, not from the
    // working directory, so it is made absolute: "in/./a" from "/x" becomes "/x/in/a". If that
    // fails, the path is used as given.
    if (options_.mode == TransferMode::SymbolicLink) {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(sourceDirectory.empty() ? "." : sourceDirectory, error);
        absoluteSource_ = error ? sourceDirectory : absolute.lexically_normal().string();
    }
}

FileCopier::~FileCopier() {
    if (sourceFd_ >= 0) ::close(sourceFd_);
    if (destinationFd_ >= 0) ::close(destinationFd_);
}

std::string FileCopier::TemporaryName() {
    // Built on first use and then kept. With process id 4711 the names end in 4711-0, 4711-1 and
    // so on; the counter moves on at each call, so a retry gets a different name.
    if (temporaryPrefix_.empty()) {
        temporaryPrefix_ = std::string(TEMPORARY_COPY_PREFIX) + std::to_string(::getpid()) + "-";
    }
    return temporaryPrefix_ + std::to_string(temporaryCounter_++);
}

CopyStatus FileCopier::PutInPlace(const std::string& tempName, const std::string& name,
                                  CopyResult done) {
    // Both names are in the same directory, so the rename stays on one file system and readers see
    // either the old entry or the new one.
    if (::renameat(destinationFd_, tempName.c_str(), destinationFd_, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(destinationFd_, tempName.c_str(), 0);
        return Failure(error == EISDIR ? "a directory of that name is in the destination"
                                       : "cannot put the file in place",
                       error);
    }
    return CopyStatus{done, {}};
}

CopyStatus FileCopier::Copy(std::string_view name) {
    if (sourceFd_ < 0) return Failure("cannot open the source file", sourceError_);
    if (destinationFd_ < 0) return Failure("cannot write to the destination directory", destinationError_);
    const std::string file(name);
    if (options_.mode == TransferMode::HardLink || options_.mode == TransferMode::SymbolicLink) {
        return Link(file);
    }
    return CopyOrClone(file);
}

CopyStatus FileCopier::CopyOrClone(const std::string& name) {
    // O_NONBLOCK: a named pipe that carries a matching name must be refused
    // below, not wait here for a writer. It changes nothing for a file.
    FileDescriptor in(::openat(sourceFd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return Failure("cannot open the source file", errno);
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) return Failure("cannot read the source file", errno);
    if (!S_ISREG(source.st_mode)) return CopyStatus{CopyResult::Failed, "not a regular file"};
    // Comes after the checks, so a missing or irregular source fails even when both directories
    // are one. Going on would put a copy over the source itself.
    if (sameDirectory_) return CopyStatus{CopyResult::AlreadyInPlace, {}};

    // Cheap tests come first: type and size, then the inode, and only then the contents. A
    // symbolic link at the destination is not followed and so does not count as identical; it is
    // replaced by a real file.
    if (options_.skipIdentical) {
        struct stat there {};
        if (::fstatat(destinationFd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(there.st_mode) && there.st_size == source.st_size &&
            (SameFile(there, source) || SameBytes(in.get(), source.st_size, name))) {
            return CopyStatus{CopyResult::Skipped, {}};
        }
    }

    // A private name beside the target; created exclusively, so nothing else
    // is ever overwritten by it.
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = TemporaryName();
        // The mask keeps the permission bits and drops set-user-ID, set-group-ID and sticky; the
        // process umask then applies, so 0644 under umask 077 becomes 0600.
        fd = ::openat(destinationFd_, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      source.st_mode & 0777);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failure("cannot write to the destination directory", errno);
    FileDescriptor out(fd);

    CopyResult done = CopyResult::Copied;
    if (options_.mode == TransferMode::Reflink) {
        if (::ioctl(out.get(), FICLONE, in.get()) == 0) {
            done = CopyResult::Cloned;
        } else if (!CannotClone(errno)) {
            const int error = errno;
            ::close(out.release());
            ::unlinkat(destinationFd_, tempName.c_str(), 0);
            return Failure("clone failed", error);
        }
    }
    if (done == CopyResult::Copied && !CopyContents(in.get(), out.get())) {
        const int error = errno;
        ::close(out.release());
        ::unlinkat(destinationFd_, tempName.c_str(), 0);
        return Failure("copy failed", error);
    }
    // Some file systems report a failed write only at close, so its result is checked before the
    // rename; otherwise a damaged file could replace a good one.
    if (::close(out.release()) != 0) {
        const int error = errno;
        ::unlinkat(destinationFd_, tempName.c_str(), 0);
        return Failure("copy failed", error);
    }
    return PutInPlace(tempName, name, done);
}

CopyStatus FileCopier::Link(const std::string& name) {
    struct stat source {};
    // Links are followed, matching AT_SYMLINK_FOLLOW below: a symbolic link in the source to a
    // regular file is accepted, and a hard link is made to that file, not to the link.
    if (::fstatat(sourceFd_, name.c_str(), &source, 0) != 0) {
        return Failure("cannot read the source file", errno);
    }
    if (!S_ISREG(source.st_mode)) return CopyStatus{CopyResult::Failed, "not a regular file"};
    if (sameDirectory_) return CopyStatus{CopyResult::AlreadyInPlace, {}};

    const bool hard = options_.mode == TransferMode::HardLink;
    const std::string target = hard ? std::string() : JoinPath(absoluteSource_, name);
    const auto make = [&](const std::string& entry) {
        return hard ? ::linkat(sourceFd_, name.c_str(), destinationFd_, entry.c_str(),
                               AT_SYMLINK_FOLLOW)
                    : ::symlinkat(target.c_str(), destinationFd_, entry.c_str());
    };

    struct stat there {};
    const bool exists = ::fstatat(destinationFd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (hard && exists && SameFile(there, source)) {
        // Already the source's own inode; renaming another link of it over
        // this one would change nothing and leave the temporary name behind.
        return CopyStatus{options_.skipIdentical ? CopyResult::Skipped : CopyResult::Linked, {}};
    }
    if (!hard && exists && options_.skipIdentical && S_ISLNK(there.st_mode) &&
        static_cast<std::size_t>(there.st_size) == target.size()) {
        // The extra byte exposes a link that grew since it was examined: for a 5-byte target the
        // buffer takes 6, so a longer text reads as 6 and does not match.
        std::string current(target.size() + 1, '\0');
        const ssize_t n = ::readlinkat(destinationFd_, name.c_str(), current.data(), current.size());
        if (n >= 0 && static_cast<std::size_t>(n) == target.size() &&
            current.compare(0, target.size(), target) == 0) {
            return CopyStatus{CopyResult::Skipped, {}};
        }
    }
    // A new link is whole the moment it exists, so a free name takes it
    // directly; a temporary name and a rename replace an existing entry in
    // one step.
    if (!exists) {
        if (make(name) == 0) return CopyStatus{CopyResult::Linked, {}};
        // EEXIST means that something took the name since the check above, so it is replaced like
        // any existing entry.
        if (errno != EEXIST) return LinkFailure(hard, errno);
    }

    std::string tempName;
    int made = -1;
    for (int attempt = 0; attempt < 100 && made != 0; ++attempt) {
        tempName = TemporaryName();
        made = make(tempName);
        if (made != 0 && errno != EEXIST) break;
    }
    if (made != 0) return LinkFailure(hard, errno);
    return PutInPlace(tempName, name, CopyResult::Linked);
}

CopyStatus FileCopier::LinkFailure(bool hard, int error) {
    if (hard && error == EXDEV) return Failure("cannot hard-link across file systems", error);
    return Failure(hard ? "cannot make a hard link" : "cannot make a symbolic link", error);
}

// The caller must have checked that both files have `size` bytes; a longer destination would
// otherwise match on its first part. Two empty files are identical without a read. A file that
// cannot be opened or read counts as different, so the caller goes on to replace it.
bool FileCopier::SameBytes(int in, long long size, const std::string& name) {
    FileDescriptor other(::openat(destinationFd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (other.get() < 0) return false;
    if (buffers_.empty()) buffers_.resize(2 * kCompareBlock);
    char* mine = buffers_.data();
    char* theirs = mine + kCompareBlock;
    // Both files were seen at `size` bytes; a file that reads shorter (or is
    // no regular file after all) is not identical.
    for (off_t offset = 0; offset < size;) {
        // The last block is cut to what is left: 300000 bytes are compared as 262144 and then
        // 37856.
        const std::size_t block =
            static_cast<std::size_t>(std::min<long long>(size - offset, kCompareBlock));
        const ssize_t a = ReadFully(in, mine, block, offset);
        const ssize_t b = ReadFully(other.get(), theirs, block, offset);
        if (a != static_cast<ssize_t>(block) || b != static_cast<ssize_t>(block)) return false;
        if (std::memcmp(mine, theirs, block) != 0) return false;
        offset += static_cast<off_t>(block);
    }
    return true;
}

// Opens both directories anew on each call; for many files, one FileCopier does that once.
CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name, TransferOptions options) {
    return FileCopier(sourceDirectory, destinationDirectory, options).Copy(name);
}

}  // namespace varevor
