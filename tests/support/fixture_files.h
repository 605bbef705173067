// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File-system helpers shared by the run and command-line suites: a private
// temporary folder per test, writing and reading whole files, and a snapshot
// of a directory tree (names and contents) to prove that a run left it alone.

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varevor_test {

namespace fs = std::filesystem;

// A folder of its own for one test, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "varevor-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    // A subdirectory, created on the way.
    fs::path Make(const std::string& name) const {
        const fs::path directory = path_ / name;
        fs::create_directories(directory);
        return directory;
    }

private:
    fs::path path_;
};

// A folder of its own on another file system than `than`, for links that
// cannot cross one; empty() when no writable candidate is on another one.
class ForeignFolder {
public:
    explicit ForeignFolder(const fs::path& than) {
        struct stat here {};
        if (::stat(than.c_str(), &here) != 0) return;
        for (const char* root : {"/dev/shm", "/run/user", "/var/tmp", "/tmp", "/run"}) {
            struct stat there {};
            if (::stat(root, &there) != 0 || there.st_dev == here.st_dev) continue;
            std::string pattern = std::string(root) + "/varevor-test-XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) {
                path_ = pattern;
                return;
            }
        }
    }
    ~ForeignFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ForeignFolder(const ForeignFolder&) = delete;
    ForeignFolder& operator=(const ForeignFolder&) = delete;

    bool empty() const { return path_.empty(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Contents that differ from file to file and hold bytes a text copy would
// mangle (NUL, CR, LF, 0xFF); long enough to need more than one kernel copy
// call on small chunk sizes.
inline std::string DistinctContents(const std::string& seed, std::size_t size = 3000) {
    std::string bytes = seed + '\0' + "\r\n\xff";
    unsigned value = 0;
    for (const char c : seed) value = value * 31u + static_cast<unsigned char>(c);
    while (bytes.size() < size) {
        value = value * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(value >> 16));
    }
    return bytes;
}

// Every entry below `root`, by relative path: a file's contents, "<dir>"
// for a directory, "<link>" and the target for a symbolic link, "<other>"
// for anything else. Links are not followed.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot TakeSnapshot(const fs::path& root) {
    Snapshot snapshot;
    if (!fs::exists(fs::symlink_status(root))) return snapshot;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Lexically: fs::relative would resolve a link and key it by its target.
        const std::string relative = it->path().lexically_relative(root).string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            snapshot[relative] = "<link>" + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            snapshot[relative] = "<dir>";
        } else if (fs::is_regular_file(status)) {
            snapshot[relative] = ReadFile(it->path());
        } else {
            snapshot[relative] = "<other>";
        }
    }
    return snapshot;
}

// Names of the entries directly in `directory`, sorted.
inline std::set<std::string> EntryNames(const fs::path& directory) {
    std::set<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(directory, code), end; !code && it != end; it.increment(code)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

// Entry names in the order the file system lists them.
inline std::vector<std::string> ListingOrder(const fs::path& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Caps the size of any file this process writes, so that a copy fails part
// way through as on a full disk; the cap is lifted again at the end of scope.
// A cap of 0 caps nothing.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{bytes, previous_.rlim_max};
        active_ = bytes != 0 && ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap() {
        if (active_) ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

}  // namespace varevor_test
