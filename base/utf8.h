// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are bytes; JSON text is UTF-8. These helpers tell the two apart
// and turn a name into text without losing what it was.

#include <string>
#include <string_view>

namespace varevor {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// `bytes` with every byte that does not begin a well-formed sequence
// replaced by U+FFFD; valid sequences are kept as they are.
std::string ReplaceInvalidUtf8(std::string_view bytes);

// Two lower-case hexadecimal digits per byte.
std::string HexBytes(std::string_view bytes);

}  // namespace varevor
