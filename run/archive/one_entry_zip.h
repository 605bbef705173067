// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The listing of a plain one-file zip from its last bytes, without
// libarchive: its end record, its one central directory entry and its local
// header. Most zips of a ROM collection hold one file; libarchive's listing
// of one costs about four times what these few reads do, and this is where
// a scan of such a collection spends its time.
//
// Only a zip whose structure leaves nothing to judge is read here: one
// entry, no ZIP64, no encryption, a printable ASCII name, a regular file
// made on MS-DOS or Unix, extra fields of the few harmless kinds, and a
// local header that agrees with the central directory. For any other file
// the answer is "not settled", and the caller lists it through libarchive,
// which says what the file is and what is wrong with it. A settled answer
// is what libarchive's listing gives for the same bytes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/archive/archive_reader.h"

namespace varevor {

// Reads `length` bytes at `offset` into `bytes`; false when they cannot
// all be read.
using ReadBytesAt =
    std::function<bool(std::uint64_t offset, std::size_t length, std::string& bytes)>;

// The one member of the zip of `fileSize` bytes that `read` reads, when it
// is such a plain one-file zip; nothing otherwise.
std::optional<ArchiveMember> ReadOneEntryZip(std::uint64_t fileSize, const ReadBytesAt& read);

// The same for the file at `path`; nothing too when it cannot be opened or
// is no regular file.
std::optional<ArchiveMember> ReadOneEntryZipFile(const std::string& path);

// The same for a zip held in memory.
std::optional<ArchiveMember> ReadOneEntryZipBytes(std::string_view bytes);

}  // namespace varevor
