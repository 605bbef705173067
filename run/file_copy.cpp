// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/file_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/leftover_copies.h"

namespace varevor {
namespace {

std::string JoinPath(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

CopyStatus Failure(const char* what, int error) {
    return CopyStatus{CopyResult::Failed, std::string(what) + ": " + std::strerror(error)};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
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

}  // namespace

FileCopier::FileCopier(std::string sourceDirectory, std::string destinationDirectory)
    : source_(std::move(sourceDirectory)), destination_(std::move(destinationDirectory)) {
    struct stat from {};
    struct stat to {};
    sameDirectory_ = ::stat(source_.empty() ? "." : source_.c_str(), &from) == 0 &&
                     ::stat(destination_.empty() ? "." : destination_.c_str(), &to) == 0 &&
                     from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

CopyStatus FileCopier::Copy(std::string_view name) {
    const std::string sourcePath = JoinPath(source_, name);
    // O_NONBLOCK: a named pipe that carries a matching name must be refused
    // below, not wait here for a writer. It changes nothing for a file.
    FileDescriptor in(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return Failure("cannot open the source file", errno);
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) return Failure("cannot read the source file", errno);
    if (!S_ISREG(source.st_mode)) return CopyStatus{CopyResult::Failed, "not a regular file"};
    if (sameDirectory_) return CopyStatus{CopyResult::AlreadyInPlace, {}};

    // A private name beside the target; created exclusively, so nothing else
    // is ever overwritten by it.
    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = JoinPath(destination_, std::string(TEMPORARY_COPY_PREFIX) + std::to_string(::getpid()) + "-" +
                                              std::to_string(temporaryCounter_++));
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 0777);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failure("cannot write to the destination directory", errno);
    FileDescriptor out(fd);

    if (!CopyContents(in.get(), out.get())) {
        const int error = errno;
        ::close(out.release());
        ::unlink(tempPath.c_str());
        return Failure("copy failed", error);
    }
    if (::close(out.release()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failure("copy failed", error);
    }
    const std::string destinationPath = JoinPath(destination_, name);
    if (::rename(tempPath.c_str(), destinationPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failure(error == EISDIR ? "a directory of that name is in the destination"
                                       : "cannot put the copy in place",
                       error);
    }
    return CopyStatus{CopyResult::Copied, {}};
}

CopyStatus CopyFileInto(const std::string& sourceDirectory, const std::string& destinationDirectory,
                        std::string_view name) {
    return FileCopier(sourceDirectory, destinationDirectory).Copy(name);
}

}  // namespace varevor
