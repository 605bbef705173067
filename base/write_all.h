// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole buffer to a descriptor, through as many writes as that
// takes.

#include <string_view>

namespace varevor {

// Writes all of `bytes`, going on after a short write or an interrupted
// one. Returns 0, or the errno of the write that failed (EIO when a write
// took nothing), errno then set to the same.
int WriteAll(int fd, std::string_view bytes);

}  // namespace varevor
