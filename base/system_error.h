// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of a failed system call, as every message of the program gives it.

#include <string>

namespace varevor {

// "<what>: <the system's text for error>".
std::string SystemError(const char* what, int error);

}  // namespace varevor
