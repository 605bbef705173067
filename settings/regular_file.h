// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a small settings text whole, safely: only a regular file is read,
// opening never blocks (a named pipe without a writer cannot hold the
// program) and a file longer than the caller's bound is refused instead of
// growing memory without end (a link to /dev/zero is a device, refused too).

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace varevor {

// Settings texts are small; a megabyte is far beyond any real one.
constexpr std::size_t MAX_SETTINGS_TEXT_BYTES = 1024 * 1024;

enum class RegularFileState {
    Read,      // text holds the whole file
    Missing,   // nothing of that name
    TooLarge,  // a regular file longer than the bound; reason says so
    Refused,   // something else is there or it cannot be read; reason says why
};

// Reads the file at path whole into text. A file of more than maxBytes is
// not read (TooLarge). reason receives the cause of a refusal: the system's
// error text or what stands there instead of a regular file ("it is a
// directory").
RegularFileState ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                 std::string& text, std::string& reason);

// What a non-regular file is, for a message: "it is a directory", "it is a
// named pipe", "it is a device", ...
const char* KindOfNonRegularFile(mode_t mode);

}  // namespace varevor
