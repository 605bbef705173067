// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the archives of a generated collection through libarchive, so the
// generator needs no archiving tool: a 7z (LZMA2, every member in one solid
// block) or a zip (deflate, each member on its own).

#include <cstdint>
#include <string>
#include <vector>

namespace varevor::bench {

enum class ArchiveFormat { SevenZip, Zip };

struct ArchiveEntry {
    std::string name;
    std::string bytes;
    int64_t modified = 0;  // seconds since 1970
};

// The file extension of a format: "7z", "zip".
const char* ArchiveFormatExtension(ArchiveFormat format);

// Writes the entries, in order, into a new archive at path. Returns false,
// with libarchive's reason in error, when it cannot be written.
bool WriteArchive(const std::string& path, ArchiveFormat format,
                  const std::vector<ArchiveEntry>& entries, std::string& error);

}  // namespace varevor::bench
