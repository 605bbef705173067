// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/escape_text.h"

namespace varevor {
namespace {

void AppendEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '\r':
            out += "\\r";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

}  // namespace

void AppendOnOneLine(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            AppendEscape(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
}

std::string EscapeForTerminal(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (!control || (keepLineFeeds && c == '\n')) {
            out += c;
        } else {
            AppendEscape(out, byte);
        }
    }
    return out;
}

}  // namespace varevor
