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
    // The bytes between two line breaks go in at once: a report appends a
    // million names, nearly none with a break.
    std::size_t from = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r' && text[k] != '\n') continue;
        out.append(text, from, k - from);
        AppendEscape(out, static_cast<unsigned char>(text[k]));
        from = k + 1;
    }
    out.append(text, from, std::string_view::npos);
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
