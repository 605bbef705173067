// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One archive member on its way into a directory, as a file or as a
// one-file zip: a temporary file that becomes the final name only when
// everything in it is written and on the disk, and is removed otherwise.

#include <archive.h>

#include <cstddef>
#include <string>

#include "base/file_descriptor.h"
#include "run/archive/archive_members.h"
#include "run/archive/archive_reader.h"
#include "run/archive/archive_source.h"

struct archive_entry;

namespace varevor {

class TemporaryNames;

class PendingOutput {
public:
    PendingOutput(int directory, const MemberRequest& request)
        : directory_(directory), request_(request) {}
    ~PendingOutput() { Discard(); }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Creates the temporary file in the directory, exclusively, and for a
    // zip writes the member's header into it. `member` is the entry being
    // read.
    bool Open(TemporaryNames& names, archive_entry* member, std::string& why);
    bool Write(const char* data, std::size_t size, std::string& why);
    // Completes the file and puts it in place under its final name.
    MemberWriteStatus Finish(archive_entry* member, ExistingEntry existing);
    // Drops the temporary file.
    void Discard();

private:
    MemberWriteStatus Failed(const std::string& why);
    bool StartZip(archive_entry* member, std::string& why);
    MemberWriteStatus PutInPlace(ExistingEntry existing);
    static la_ssize_t WriteZipBytes(archive*, void* self, const void* bytes, std::size_t size);

    int directory_;
    const MemberRequest& request_;
    FileDescriptor fd_;
    std::string tempName_;
    ArchivePtr zip_;
    int zipWriteError_ = 0;
    bool discardZip_ = false;
};

}  // namespace varevor
