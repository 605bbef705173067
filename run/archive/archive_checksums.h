// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks libarchive leaves out, so that no member is put in place
// unchecked where its archive can tell whether it is whole: the CRC32 a rar
// archive records for each file (libarchive does not compare it for stored
// data), and the end of a compressed tar's stream (libarchive stops at the
// tar's last member and does not compare a gzip stream's CRC32 at all).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varevor {

// What a rar archive's headers record of one file entry, in archive order:
// one per entry libarchive gives (files and directories).
struct RarEntryCheck {
    std::optional<std::uint64_t> size;  // the unpacked size, when recorded
    std::optional<std::uint32_t> crc;   // the data's CRC32, when recorded (no directory)
};

// The file entries of the rar archive (rar 1.5 to 4, or rar 5) at `path`,
// read from its block headers; empty when they cannot be walked (another
// format, a self-extracting archive, encrypted headers, a cut header).
std::vector<RarEntryCheck> ReadRarEntryChecks(const std::string& path);

// What VerifyCompressedStream gives when it was cancelled.
constexpr const char* STREAM_CHECK_CANCELLED = "cancelled";

// Reads the compressed stream of the archive at `path` to its end and
// checks what it records of its data: for gzip its CRC32 and length (with
// zlib), for bzip2, xz and zstd the decompressor's own checks. "" when the
// stream is whole; else why not. `cancelled` is asked between blocks; a
// cancel gives STREAM_CHECK_CANCELLED.
std::string VerifyCompressedStream(const std::string& path, bool gzip,
                                   const std::function<bool()>& cancelled);

}  // namespace varevor
