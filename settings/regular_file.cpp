// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varevor {
namespace {

std::string SizeText(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

const char* KindOfNonRegularFile(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

RegularFileState ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                 std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return RegularFileState::Missing;
        reason = std::strerror(errno);
        return RegularFileState::Refused;
    }
    struct stat info {};
    RegularFileState state = RegularFileState::Read;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        state = RegularFileState::Refused;
    } else if (!S_ISREG(info.st_mode)) {
        reason = KindOfNonRegularFile(info.st_mode);
        state = RegularFileState::Refused;
    } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        reason = "it is larger than " + SizeText(maxBytes);
        state = RegularFileState::TooLarge;
    } else {
        // Room for what fstat says and one byte more, growing up to one
        // byte beyond the bound: that byte tells a file that grew since.
        text.resize(std::min(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
        std::size_t filled = 0;
        while (true) {
            if (filled == text.size()) {
                if (text.size() > maxBytes) break;
                text.resize(std::min(2 * text.size(), maxBytes + 1));
            }
            const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reason = std::strerror(errno);
                state = RegularFileState::Refused;
                break;
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        text.resize(filled);
        if (state == RegularFileState::Read && filled > maxBytes) {
            reason = "it is larger than " + SizeText(maxBytes);
            state = RegularFileState::TooLarge;
        }
    }
    ::close(fd);
    if (state != RegularFileState::Read) text.clear();
    return state;
}

}  // namespace varevor
