// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace varevor {

ReplacingFile::ReplacingFile(std::filesystem::path path) : path_(std::move(path)) {
    const std::string base = path_.string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = base + std::to_string(attempt);
        // Created exclusively, so a file of that name is never overwritten;
        // the mode is what a plain create would give under the umask.
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error_ = errno;
            if (errno == EEXIST) continue;
            break;
        }
        file_ = ::fdopen(fd, "w");
        if (file_ == nullptr) {
            error_ = errno;
            ::close(fd);
            ::unlink(temporary_.c_str());
        } else {
            error_ = 0;
        }
        break;
    }
    if (file_ == nullptr) temporary_.clear();
}

ReplacingFile::~ReplacingFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacingFile::Write(std::string_view bytes) {
    if (file_ == nullptr || error_ != 0 || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) error_ = errno != 0 ? errno : EIO;
}

int ReplacingFile::Commit(bool syncFirst) {
    if (file_ == nullptr) return error_ != 0 ? error_ : EBADF;
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    if (!flushed && error_ == 0) error_ = errno != 0 ? errno : EIO;
    if (syncFirst && error_ == 0 && ::fsync(::fileno(file_)) != 0) error_ = errno;
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (error_ == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ == 0) temporary_.clear();  // in place: nothing left to remove
    return error_;
}

}  // namespace varevor
