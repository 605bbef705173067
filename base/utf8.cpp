// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/utf8.h"

#include <utf8proc.h>

namespace varevor {
namespace {

// The length of the well-formed sequence at the start of `bytes`, or 0 when
// its first byte does not begin one. utf8proc refuses overlong forms,
// surrogates and anything above U+10FFFF.
std::size_t SequenceLength(std::string_view bytes) {
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t used =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                         static_cast<utf8proc_ssize_t>(bytes.size()), &codePoint);
    return used > 0 ? static_cast<std::size_t>(used) : 0;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = SequenceLength(bytes.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + 8);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = SequenceLength(bytes.substr(at));
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++at;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

std::string HexBytes(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

}  // namespace varevor
