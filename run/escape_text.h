// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names may hold any byte but "/" and NUL. Where they are printed, a
// control character must not act: a CR would move the cursor back over what
// was printed before it, an LF would split one record into two, an ESC
// sequence would drive the terminal. These helpers show such bytes as
// visible escapes ("\r", "\n", "\t", "\x1B").

#include <string>
#include <string_view>

namespace varevor {

// Appends `text` with CR and LF escaped and every other byte as it is: what
// a line-per-record file needs to keep each record on one line.
void AppendOnOneLine(std::string& out, std::string_view text);

// `text` with every control character (bytes below 0x20 and 0x7F) escaped,
// for a terminal. With keepLineFeeds, LF stays a line feed: for texts whose
// lines are their own structure.
std::string EscapeForTerminal(std::string_view text, bool keepLineFeeds);

}  // namespace varevor
