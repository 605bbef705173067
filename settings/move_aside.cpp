// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/move_aside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/rename.h"

namespace varevor {
// Tries base itself first and then base.1 up to base.999, and lets the rename itself tell whether
// a name is free: asking beforehand would leave a moment for another process to take it.
std::string MoveAsideUnderFreeName(const std::filesystem::path& from,
                                   const std::filesystem::path& base,
                                   std::filesystem::path& chosen) {
    for (int number = 0; number <= MAX_ASIDE_NUMBER; ++number) {
        std::filesystem::path candidate = base;
        if (number > 0) candidate += "." + std::to_string(number);
        if (RenameFileWithoutReplacing(AT_FDCWD, from.c_str(), candidate.c_str()) == 0) {
            chosen = candidate;
            return {};
        }
        // A taken name leads on to the next number; another error ends the search.
        if (errno != EEXIST) return std::strerror(errno);
    }
    return "every name from " + base.filename().string() + " to " + base.filename().string() + "." +
           std::to_string(MAX_ASIDE_NUMBER) + " is taken";
}

}  // namespace varevor
