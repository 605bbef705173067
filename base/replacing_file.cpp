// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/rename.h"
#include "base/temporary_names.h"
#include "base/write_all.h"

namespace varevor {
namespace {

// Bytes gathered before they are handed to the system at once.
constexpr std::size_t kGatherSize = 1 << 16;

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path path, std::optional<mode_t> exactMode)
    : path_(std::move(path)) {
    // The temporary name is one the leftover sweep knows, so that a save
    // killed part-way is removed by the next sweep of this directory.
    // Made here, not once: a forked child's names carry its own process id.
    TemporaryNames names;
    const std::filesystem::path directory = path_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = (directory / names.Next()).string();
        // Created exclusively, so a file of that name is never overwritten.
        fd_.Reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd_.Valid() || errno != EEXIST) break;
    }
    if (!fd_.Valid()) {
        error_ = errno;
        temporary_.clear();
        return;
    }
    if (exactMode) ::fchmod(fd_.Get(), *exactMode);
}

ReplacingFile::~ReplacingFile() {
    fd_.Reset();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacingFile::WriteThrough(std::string_view bytes) {
    if (error_ == 0) error_ = WriteAll(fd_.Get(), bytes);
}

void ReplacingFile::Write(std::string_view bytes) {
    if (!fd_.Valid() || error_ != 0 || bytes.empty()) return;
    if (pending_.size() + bytes.size() <= kGatherSize) {
        pending_ += bytes;
        return;
    }
    if (!Flush()) return;
    if (bytes.size() >= kGatherSize) {
        WriteThrough(bytes);
    } else {
        pending_ += bytes;
    }
}

bool ReplacingFile::Flush() {
    if (!fd_.Valid()) return false;
    WriteThrough(pending_);
    pending_.clear();
    return error_ == 0;
}

int ReplacingFile::Commit(bool syncFirst) { return Finish(syncFirst, true); }

int ReplacingFile::CommitWithoutReplacing(bool syncFirst) { return Finish(syncFirst, false); }

int ReplacingFile::Finish(bool syncFirst, bool replace) {
    if (!fd_.Valid()) return error_ != 0 ? error_ : EBADF;
    Flush();
    if (syncFirst && error_ == 0 && ::fsync(fd_.Get()) != 0) error_ = errno;
    const int closeError = fd_.Close();
    if (error_ == 0) error_ = closeError;
    const int renamed =
        error_ != 0 ? 0
        : replace   ? ::rename(temporary_.c_str(), path_.c_str())
                    : RenameFileWithoutReplacing(AT_FDCWD, temporary_.c_str(), path_.c_str());
    if (renamed != 0) error_ = errno;
    if (error_ == 0) temporary_.clear();  // in place: nothing left to remove
    return error_;
}

}  // namespace varevor
