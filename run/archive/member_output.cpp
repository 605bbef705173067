// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/archive/member_output.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/rename.h"
#include "base/system_error.h"
#include "base/utf8.h"
#include "base/write_all.h"
#include "run/leftover_copies.h"

namespace varevor {

// Carries one member's bytes into a temporary file and renames it when complete. The order is
// Open, then Write for each piece of data, then Finish; after a failed Open or Write the temporary
// file stays until Discard, which the destructor also calls. Plain output goes straight to fd_,
// while zip output passes through libarchive and comes back to fd_ in WriteZipBytes, which leaves
// its errors in zipWriteError_. A non-empty tempName_ means that this object still has a file to
// remove.
bool PendingOutput::Open(TemporaryNames& names, archive_entry* member, std::string& why) {
    for (int attempt = 0; attempt < 100 && !fd_.Valid(); ++attempt) {
        tempName_ = names.Next();
        fd_.Reset(
            ::openat(directory_, tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        // Only a taken name is worth another try; another error, such as a missing permission,
        // would most likely meet the next name too.
        if (!fd_.Valid() && errno != EEXIST) break;
    }
    if (!fd_.Valid()) {
        // After EEXIST the name belongs to somebody else's file, which Discard would otherwise
        // unlink.
        tempName_.clear();
        why = SystemError("cannot write to the destination directory", errno);
        return false;
    }
    return request_.output == MemberOutput::File || StartZip(member, why);
}

bool PendingOutput::Write(const char* data, std::size_t size, std::string& why) {
    if (zip_) {
        if (archive_write_data(zip_.get(), data, size) != static_cast<la_ssize_t>(size)) {
            why = "cannot write the zip: " + ArchiveError(zip_.get(), "write failed");
            return false;
        }
        // WriteZipBytes reports success to libarchive even when the disk write failed, so the
        // count above cannot show it. The compressor holds data back, so the error may stem from
        // an earlier call's data.
        if (zipWriteError_ != 0) {
            why = SystemError("cannot write the zip", zipWriteError_);
            return false;
        }
        return true;
    }
    if (const int error = WriteAll(fd_.Get(), std::string_view(data, size)); error != 0) {
        why = SystemError("write failed", error);
        return false;
    }
    return true;
}

MemberWriteStatus PendingOutput::Finish(archive_entry* member, ExistingEntry existing) {
    if (zip_) {
        // Closing writes the last of the zip, its central directory included, so zipWriteError_ is
        // final only after it.
        if (archive_write_finish_entry(zip_.get()) != ARCHIVE_OK ||
            archive_write_close(zip_.get()) != ARCHIVE_OK) {
            return Failed("cannot write the zip: " + ArchiveError(zip_.get(), "write failed"));
        }
        zip_.reset();
        if (zipWriteError_ != 0) {
            return Failed(SystemError("cannot write the zip", zipWriteError_));
        }
    } else if (archive_entry_mtime_is_set(member)) {
        // The member's time, as a copy keeps the source's; a file system
        // that cannot store it only costs a later skip a read.
        struct timespec times[2];
        // Sets the access time along with the modification time, and only after the last write,
        // which would itself change the modification time.
        times[0].tv_sec = times[1].tv_sec = archive_entry_mtime(member);
        times[0].tv_nsec = times[1].tv_nsec = archive_entry_mtime_nsec(member);
        (void)::futimens(fd_.Get(), times);
    }
    // Some file systems report a failed write only on close, so this comes before the rename: a
    // bad file must not take the final name.
    if (const int error = fd_.Close(); error != 0)
        return Failed(SystemError("write failed", error));
    return PutInPlace(existing);
}

void PendingOutput::Discard() {
    if (zip_) {
        // The writer is closed as usual, which is what frees all its state,
        // but what it still writes goes nowhere.
        discardZip_ = true;
        archive_write_close(zip_.get());
        zip_.reset();
    }
    fd_.Reset();
    // Empty after a successful rename or an earlier Discard, so the destructor's call then removes
    // nothing.
    if (!tempName_.empty()) {
        ::unlinkat(directory_, tempName_.c_str(), 0);
        tempName_.clear();
    }
}

MemberWriteStatus PendingOutput::Failed(const std::string& why) {
    Discard();
    return MemberWriteStatus{MemberWriteResult::Failed, why};
}

bool PendingOutput::StartZip(archive_entry* member, std::string& why) {
    zip_.reset(archive_write_new());
    archive* w = zip_.get();
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    if (w == nullptr || !entry) {
        why = "out of memory";
        return false;
    }
    archive_entry_set_pathname(entry.get(), request_.member.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // An unset size reads as 0, and passing that on would declare an empty member.
    if (archive_entry_size_is_set(member)) {
        archive_entry_set_size(entry.get(), archive_entry_size(member));
    }
    if (archive_entry_mtime_is_set(member)) {
        archive_entry_set_mtime(entry.get(), archive_entry_mtime(member),
                                archive_entry_mtime_nsec(member));
    }
    // The zip writer flags a non-ASCII name as UTF-8 when the locale's
    // character set is UTF-8; a name that is no UTF-8 is written as its
    // bytes without that flag.
    const ThreadLocaleScope names(IsValidUtf8(request_.member) ? ThreadLocaleScope::Names::Utf8
                                                               : ThreadLocaleScope::Names::Bytes);
    // Unblocked: the writer's output goes straight to the file.
    if (archive_write_set_format_zip(w) != ARCHIVE_OK ||
        archive_write_zip_set_compression_deflate(w) != ARCHIVE_OK ||
        archive_write_set_bytes_per_block(w, 0) != ARCHIVE_OK ||
        archive_write_open(w, this, nullptr, &PendingOutput::WriteZipBytes, nullptr) !=
            ARCHIVE_OK ||
        archive_write_header(w, entry.get()) != ARCHIVE_OK) {
        why = "cannot write the zip: " + ArchiveError(w, "write failed");
        return false;
    }
    return true;
}

MemberWriteStatus PendingOutput::PutInPlace(ExistingEntry existing) {
    const char* from = tempName_.c_str();
    const char* to = request_.finalName.c_str();
    // Both names are in one directory, so no data is copied. Without Keep, renameat replaces an
    // existing file in one step.
    const int renamed = existing == ExistingEntry::Keep
                            ? RenameFileWithoutReplacing(directory_, from, to)
                            : ::renameat(directory_, from, directory_, to);
    if (renamed == 0) {
        // The file now lives under its final name; the temporary name is no longer ours to unlink.
        tempName_.clear();
        return MemberWriteStatus{MemberWriteResult::Written, {}};
    }
    // Saved first, because the calls in Discard may overwrite errno.
    const int error = errno;
    Discard();
    if (error == EEXIST) {
        return MemberWriteStatus{MemberWriteResult::DestinationTaken,
                                 "\"" + request_.finalName + "\" is already in the destination"};
    }
    return MemberWriteStatus{
        MemberWriteResult::Failed,
        SystemError(error == EISDIR ? "a directory of that name is in the destination"
                                    : "cannot put the file in place",
                    error)};
}

// A failed write is remembered and reported by the next Write or Finish,
// but libarchive is told that all went well: on its own failure paths it
// would keep the compressor's state.
la_ssize_t PendingOutput::WriteZipBytes(archive*, void* self, const void* bytes, std::size_t size) {
    auto* output = static_cast<PendingOutput*>(self);
    // After the first failure later bytes are dropped, which keeps the first error and stops
    // writing to a file that already has a gap.
    if (!output->discardZip_ && output->zipWriteError_ == 0) {
        output->zipWriteError_ =
            WriteAll(output->fd_.Get(), std::string_view(static_cast<const char*>(bytes), size));
    }
    return static_cast<la_ssize_t>(size);
}

}  // namespace varevor
