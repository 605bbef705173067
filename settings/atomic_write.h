// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole file so that readers see either the old file or the new
// one, never a part: the text goes to a temporary file beside the target,
// is flushed to disk and is renamed over the target.

#include <filesystem>
#include <string>
#include <string_view>

namespace varevor {

// Returns an empty text on success, else what went wrong. On failure the
// target is left as it was and no temporary file remains.
std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view contents);

}  // namespace varevor
