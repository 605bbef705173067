// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/identical_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/file_descriptor.h"
#include "run/copy/file_copy.h"

namespace varevor {
namespace {

// The two directories, opened once, and where a symbolic link would point.
struct Directories {
    FileDescriptor source{-1};
    FileDescriptor destination{-1};
    // Filled by Open only for TransferMode::SymbolicLink; in the other modes it stays empty and is
    // not read.
    std::string resolvedSource;
};

// False when either directory cannot be opened, as when the destination does not exist yet; the
// caller then counts nothing as identical.
bool Open(const std::string& source, const std::string& destination, TransferMode mode,
          Directories& open) {
    // O_PATH is enough because the descriptors serve only as bases for fstatat and readlinkat, and
    // it needs no read permission on the directory. An empty path means the current directory.
    open.source.Reset(
        ::open(source.empty() ? "." : source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    open.destination.Reset(
        ::open(destination.empty() ? "." : destination.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (open.source.Get() < 0 || open.destination.Get() < 0) return false;
    if (mode != TransferMode::SymbolicLink) return true;
    // Given a null buffer, realpath allocates the result, so it is copied and then freed here.
    char* real = ::realpath(source.empty() ? "." : source.c_str(), nullptr);
    if (real == nullptr) return false;
    open.resolvedSource = real;
    std::free(real);
    return true;
}

bool LinkReads(int directoryFd, const std::string& path, const std::string& target) {
    // readlinkat cuts a long link short without an error, so the buffer has one byte more than the
    // target. For a target of 4 bytes, a link of 9 that begins with it reads as 5 and is told
    // apart; with a buffer of 4 it would pass as equal.
    std::string read(target.size() + 1, '\0');
    const ssize_t length = ::readlinkat(directoryFd, path.c_str(), read.data(), read.size());
    return length >= 0 && static_cast<std::size_t>(length) == target.size() &&
           read.compare(0, target.size(), target) == 0;
}

// Whether the transfer would skip `path` as already what it makes.
bool IsAlreadyIdentical(const Directories& open, const std::string& path,
                        const TransferOptions& transfer, const struct stat& source) {
    struct stat there {};
    if (::fstatat(open.destination.Get(), path.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    switch (transfer.mode) {
        case TransferMode::HardLink:
            // Inode numbers are unique only within one file system, so the device must match too.
            return there.st_dev == source.st_dev && there.st_ino == source.st_ino;
        case TransferMode::SymbolicLink: {
            // The link's text is compared, not where it leads: a link reaching the same file by
            // another path does not count.
            const std::string target = open.resolvedSource + "/" + path;
            return S_ISLNK(there.st_mode) && LinkReads(open.destination.Get(), path, target);
        }
        case TransferMode::Copy:
        case TransferMode::Reflink:
            break;
    }
    return transfer.identicalCheck == IdenticalCheck::Quick &&
           IsUpToDateByQuickCheck(source, there);
}

}  // namespace

IdenticalCount CountAlreadyIdentical(const std::string& source, const std::string& destination,
                                     const std::vector<std::string>& paths,
                                     const TransferOptions& transfer) {
    IdenticalCount count;
    Directories open;
    if (!transfer.skipIdentical || !Open(source, destination, transfer.mode, open)) return count;
    for (const std::string& path : paths) {
        struct stat info {};
        // Flags of 0 follow a symbolic link in the source, so the size and time are those of the
        // file it leads to.
        if (::fstatat(open.source.Get(), path.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        if (!IsAlreadyIdentical(open, path, transfer, info)) continue;
        ++count.files;
        count.bytes += static_cast<std::uint64_t>(info.st_size);
    }
    return count;
}

IdenticalCount CountIdenticalChosen(const std::vector<Candidate>& candidates,
                                    const std::vector<int32_t>& winners, const std::string& source,
                                    const std::string& destination,
                                    const TransferOptions& transfer) {
    if (!transfer.skipIdentical) return {};
    std::vector<std::string> paths;
    for (const int32_t i : winners) {
        // An index outside the candidates is passed over, the negative ones before the cast to an
        // unsigned type.
        if (i < 0 || static_cast<std::size_t>(i) >= candidates.size()) continue;
        const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
        if (candidate.kind == CandidateKind::File) paths.push_back(RelativePath(candidate));
    }
    return CountAlreadyIdentical(source, destination, paths, transfer);
}

}  // namespace varevor
