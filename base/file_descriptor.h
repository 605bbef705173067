// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one holder of a file descriptor: it closes what it holds exactly once,
// when it goes or when it is given another one, unless Release() handed the
// descriptor on.

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace varevor {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // The descriptor, no longer closed here.
    int Release() { return std::exchange(fd_, -1); }
    // Closes what is held and holds `fd` instead.
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now: 0, or the errno of a close that failed (a writer must see
    // that, a deferred write error shows only there).
    int Close() {
        if (fd_ < 0) return 0;
        return ::close(Release()) == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

}  // namespace varevor
