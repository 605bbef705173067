// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/system_error.h"

#include <cstring>

namespace varevor {

// Returns a copy, since a later strerror call may overwrite the text it points to.
std::string SystemError(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace varevor
