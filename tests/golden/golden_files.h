// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The expected files of the golden runs: whole texts kept gzip-compressed
// beside the suite, read and written through the gzip program, and a
// description of where an output first parts from them.

#include <filesystem>
#include <optional>
#include <string>

namespace varevor_golden {

// The contents of a gzip file; nullopt when it is missing or not gzip.
std::optional<std::string> ReadCompressed(const std::filesystem::path& path);

// Writes bytes as a gzip file (without a name or time in its header, so the
// same bytes always give the same file), through a temporary file renamed
// over the old one. Returns an error text, or empty.
std::string WriteCompressed(const std::filesystem::path& path, const std::string& bytes);

// Where actual first differs from expected: for text the line number, the
// expected and actual line and a few lines around it; for binary bytes the
// offset and the bytes around it in hex.
std::string DescribeDifference(const std::string& expected, const std::string& actual, bool binary);

}  // namespace varevor_golden
