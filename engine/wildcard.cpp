// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/wildcard.h"

#include <cstddef>

namespace varevor {

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // Greedy matching with one back-track point: the last "*" seen. When a
    // byte fails, the "*" is made to swallow one more text byte.
    std::size_t p = 0;
    std::size_t t = 0;
    const auto patternAt = [&](std::size_t i) { return i < pattern.size() ? pattern[i] : '\0'; };

    while (t < text.size() && patternAt(p) != '*') {
        if (p >= pattern.size() || (pattern[p] != text[t] && pattern[p] != '?')) return false;
        ++p;
        ++t;
    }

    std::size_t restart = 0;
    std::size_t retry = 0;
    while (t < text.size()) {
        if (patternAt(p) == '*') {
            if (++p == pattern.size()) return true;
            restart = p;
            retry = t + 1;
        } else if (p < pattern.size() && (pattern[p] == text[t] || pattern[p] == '?')) {
            ++p;
            ++t;
        } else {
            p = restart;
            t = retry++;
        }
    }

    while (patternAt(p) == '*') ++p;
    return p == pattern.size();
}

int wildcmp(const char* pattern, const char* text) {
    return WildcardMatch(pattern, text) ? 1 : 0;
}

}  // namespace varevor
