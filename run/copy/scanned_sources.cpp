// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/scanned_sources.h"

#include <fcntl.h>
#include <unistd.h>

namespace varevor {
namespace {

std::string DirectoryOf(const std::string& source, const Candidate& candidate) {
    const std::string root = source.empty() ? std::string(".") : source;
    return candidate.directory.empty() ? root : root + "/" + candidate.directory;
}

}  // namespace

ScannedSources::ScannedSources(std::string source, const std::vector<Candidate>& candidates,
                               bool destinationInsideSource)
    : source_(std::move(source)),
      candidates_(candidates),
      destinationInsideSource_(destinationInsideSource) {}

void ScannedSources::LookUpFiles() const {
    // The entry itself and, for a link, what it leads to: either is the
    // collection's.
    const auto add = [this](const std::string& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return;
        files_.emplace(info.st_dev, info.st_ino);
        if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) == 0) {
            files_.emplace(info.st_dev, info.st_ino);
        }
    };
    for (const Candidate& candidate : candidates_) {
        const std::string directory = DirectoryOf(source_, candidate) + "/";
        switch (candidate.kind) {
            case CandidateKind::GameFolder:
                break;  // a directory: IsSourceDirectory
            case CandidateKind::ArchiveMember:
                add(directory + std::string(candidate.Extra().container));
                break;
            default:
                add(directory + candidate.name);
                for (const std::string& track : candidate.Extra().companions)
                    add(directory + track);
                break;
        }
    }
}

void ScannedSources::LookUpDirectories() const {
    std::set<std::string> seen;
    for (const Candidate& candidate : candidates_) {
        struct stat info {};
        const std::string directory = DirectoryOf(source_, candidate);
        if (seen.insert(directory).second && ::stat(directory.c_str(), &info) == 0) {
            collections_.emplace(info.st_dev, info.st_ino);
        }
        if (candidate.kind == CandidateKind::GameFolder &&
            ::stat((directory + "/" + candidate.name).c_str(), &info) == 0) {
            gameFolders_.emplace(info.st_dev, info.st_ino);
        }
    }
}

bool ScannedSources::IsSourceFile(const struct stat& entry) const {
    std::call_once(filesLookedUp_, [this] { LookUpFiles(); });
    return files_.count({entry.st_dev, entry.st_ino}) != 0;
}

bool ScannedSources::IsSourceDirectory(int directoryFd) const {
    std::call_once(directoriesLookedUp_, [this] { LookUpDirectories(); });
    struct stat info {};
    if (::fstat(directoryFd, &info) != 0) return false;
    if (collections_.count({info.st_dev, info.st_ino}) != 0) return true;
    if (gameFolders_.empty()) return false;
    // Up through "..", as the kernel goes, until the root (its own parent).
    int fd = ::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
    bool inside = false;
    while (fd >= 0 && !inside) {
        inside = gameFolders_.count({info.st_dev, info.st_ino}) != 0;
        const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        struct stat up {};
        if (fd < 0 || ::fstat(fd, &up) != 0 ||
            (up.st_dev == info.st_dev && up.st_ino == info.st_ino)) {
            break;
        }
        info = up;
    }
    if (fd >= 0) ::close(fd);
    return inside;
}

}  // namespace varevor
