// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line-by-line reading of the small texts that list files (disc sheets,
// playlists). They are written on every system, so a UTF-8 byte order mark
// at the start is skipped and LF, CRLF and a lone CR each end a line.

#include <cstddef>
#include <string_view>

namespace varevor {

class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            position_ = kByteOrderMark.size();
        }
    }

    // The next line without its ending; false once the text is used up.
    bool Next(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        std::size_t end = position_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        line = text_.substr(position_, end - position_);
        position_ = end;
        if (position_ < text_.size()) {
            const bool crlf = text_[position_] == '\r' && position_ + 1 < text_.size() &&
                              text_[position_ + 1] == '\n';
            position_ += crlf ? 2 : 1;
        }
        ++lineNumber_;
        return true;
    }

    // 1-based number of the line Next gave last.
    int LineNumber() const { return lineNumber_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    int lineNumber_ = 0;
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without blanks and tabs at either end.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace varevor
