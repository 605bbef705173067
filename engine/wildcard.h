// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace varevor {

// Whole-string match: "*" is any run of bytes (also none), "?" exactly one
// byte; every other byte must be equal, case included.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// The same match for names compared as text (UTF-8): "?" is exactly one
// character, however many bytes it takes, and "*" swallows whole
// characters; every other byte must be equal.
bool WildcardMatchText(std::string_view pattern, std::string_view text);

// 1 if the whole text matches the whole pattern, else 0.
int wildcmp(const char* pattern, const char* text);

}  // namespace varevor
