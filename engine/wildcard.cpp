// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/wildcard.h"

#include <cstddef>

namespace varevor {
namespace {

// Greedy matching with one back-track point: the last "*" seen. When a
// character fails, the "*" is made to swallow one more text character.
// step(t) is the length of the text's character at t: one byte, or one
// UTF-8 sequence, so that a "*" never stops inside a character.
template <typename Step>
bool Match(std::string_view pattern, std::string_view text, Step step) {
    std::size_t p = 0;
    std::size_t t = 0;
    const auto patternAt = [&](std::size_t i) { return i < pattern.size() ? pattern[i] : '\0'; };
    // One pattern byte against the text at t: "?" takes a whole character,
    // any other byte must be equal.
    const auto takes = [&]() {
        if (p >= pattern.size()) return false;
        if (pattern[p] == '?') {
            t += step(t);
        } else if (pattern[p] == text[t]) {
            ++t;
        } else {
            return false;
        }
        ++p;
        return true;
    };

    while (t < text.size() && patternAt(p) != '*') {
        if (!takes()) return false;
    }

    std::size_t restart = 0;
    std::size_t retry = 0;
    while (t < text.size()) {
        if (patternAt(p) == '*') {
            if (++p == pattern.size()) return true;
            restart = p;
            retry = t + step(t);
        } else if (!takes()) {
            p = restart;
            t = retry;
            retry += step(retry);
        }
    }

    while (patternAt(p) == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    return Match(pattern, text, [](std::size_t) { return std::size_t{1}; });
}

bool WildcardMatchText(std::string_view pattern, std::string_view text) {
    return Match(pattern, text, [text](std::size_t at) {
        // The lead byte tells the length of its sequence; a byte that
        // leads none (in text that is no UTF-8) counts alone.
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = lead < 0xF0 ? 3 : 1;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        std::size_t end = at + 1;
        while (end < at + length && end < text.size() &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        return end - at;
    });
}

int wildcmp(const char* pattern, const char* text) { return WildcardMatch(pattern, text) ? 1 : 0; }

}  // namespace varevor
