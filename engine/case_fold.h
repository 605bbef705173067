// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ASCII case folding as the file-name rules use it: a..z become A..Z, every
// other byte (also bytes above 127) stays as it is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varevor {

inline unsigned char FoldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Writes text folded into buffer (at least text.size() bytes) and returns
// the folded copy.
inline std::string_view FoldInto(std::string_view text, char* buffer) {
    for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<char>(FoldCase(text[i]));
    return std::string_view(buffer, text.size());
}

// A folded copy of text.
inline std::string Folded(std::string_view text) {
    std::string folded(text.size(), '\0');
    FoldInto(text, folded.data());
    return folded;
}

inline bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// FNV-1a over the folded bytes, so that names equal but for case hash alike.
inline uint64_t HashFolded(std::string_view text) {
    uint64_t hash = 1469598103934665603ULL;
    for (const char c : text) {
        hash ^= FoldCase(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace varevor
