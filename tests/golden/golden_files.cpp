// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/golden/golden_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace varevor_golden {
namespace fs = std::filesystem;
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ExitedCleanly(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Hex(const std::string& bytes, std::size_t from, std::size_t to) {
    std::string out;
    char digits[4];
    for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += digits;
    }
    return out;
}

}  // namespace

std::optional<std::string> ReadCompressed(const fs::path& path) {
    if (!fs::is_regular_file(path)) return std::nullopt;
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("gzip", "gzip", "-dc", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    if (child < 0 || !ExitedCleanly(child)) return std::nullopt;
    return bytes;
}

std::string WriteCompressed(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = path.string() + ".new";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return temporary.string() + ": " + std::strerror(errno);
    int in[2];
    if (::pipe(in) != 0) {
        ::close(file);
        return "pipe: " + std::string(std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(file, STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::execlp("gzip", "gzip", "-9nc", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(file);
    const bool written = WriteAll(in[1], bytes);
    ::close(in[1]);
    if (child < 0 || !ExitedCleanly(child) || !written) {
        fs::remove(temporary, error);
        return "gzip could not write " + path.string();
    }
    fs::rename(temporary, path, error);
    return error ? path.string() + ": " + error.message() : std::string();
}

std::string DescribeDifference(const std::string& expected, const std::string& actual,
                               bool binary) {
    if (binary) {
        std::size_t at = 0;
        while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
        const std::size_t from = at < 16 ? 0 : at - 16;
        return "sizes " + std::to_string(expected.size()) + " expected, " +
               std::to_string(actual.size()) + " actual; first difference at byte " +
               std::to_string(at) + "\n  expected from byte " + std::to_string(from) + ": " +
               Hex(expected, from, at + 16) + "\n  actual   from byte " + std::to_string(from) +
               ": " + Hex(actual, from, at + 16) + "\n";
    }
    const std::vector<std::string> want = Lines(expected);
    const std::vector<std::string> got = Lines(actual);
    std::size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    std::string out = std::to_string(want.size()) + " lines expected, " +
                      std::to_string(got.size()) + " actual; first difference at line " +
                      std::to_string(line + 1) + "\n";
    const std::size_t from = line < 3 ? 0 : line - 3;
    for (std::size_t i = from; i < line; ++i) out += "   " + want[i] + "\n";
    for (std::size_t i = line; i < std::min(line + 3, want.size()); ++i)
        out += " - " + want[i] + "\n";
    for (std::size_t i = line; i < std::min(line + 3, got.size()); ++i)
        out += " + " + got[i] + "\n";
    if (line >= want.size() && line >= got.size())
        out += " (the texts differ only in a last line feed)\n";
    return out;
}

}  // namespace varevor_golden
