// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/desktop_state.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "settings/regular_file.h"

namespace varevor {
namespace {

// Turns the INI text of the desktop program's state file into window places and recent directory
// lists. ReadDesktopState loads the file and hands its text to ParseDesktopState, which walks it
// line by line, remembers the current section and passes each known value to ParseRect or
// ParseIniStringList. Parsing works on views into the caller's text, and strings are copied only
// for what is kept. Lines that fit no known form are skipped without a report; only a file that is
// there but cannot be read sets the problem text.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Appends the character a backslash escape stands for; `at` is on the
// escape's letter and is left on its last character.
void AppendEscape(std::string& out, std::string_view text, std::size_t& at) {
    const char c = text[at];
    switch (c) {
        case 'n':
            out += '\n';
            return;
        case 't':
            out += '\t';
            return;
        case 'r':
            out += '\r';
            return;
        case '0':
            out += '\0';
            return;
        case 'x': {
            // \xHHHH: a UTF-16 code unit, kept as UTF-8.
            std::size_t end = at + 1;
            // At most four hex digits are taken, so a fifth stays in the text as an ordinary
            // character.
            while (end < text.size() && end < at + 5 &&
                   std::isxdigit(static_cast<unsigned char>(text[end])))
                ++end;
            const unsigned long unit =
                std::strtoul(std::string(text.substr(at + 1, end - at - 1)).c_str(), nullptr, 16);
            // The caller's loop steps past this position itself, so it must rest on the last digit
            // used; without digits it stays on the x.
            at = end - 1;
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else if (unit < 0x800) {
                // Two bytes: \xe9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
                out += static_cast<char>(0xC0 | (unit >> 6));
                out += static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (unit >> 12));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (unit & 0x3F));
            }
            return;
        }
        default:
            out += c;  // \\ \" and the rest stand for themselves
    }
}

// "@Rect(10 20 800 600)"; false for any other value.
bool ParseRect(std::string_view value, WindowPlace& place) {
    const std::string text(Trimmed(value));
    char close = 0;
    // The fifth conversion catches the closing bracket: "@Rect(10 20 800 600" without it yields
    // only four and is refused.
    return std::sscanf(text.c_str(), "@Rect(%d %d %d %d%c", &place.x, &place.y, &place.width,
                       &place.height, &close) == 5 &&
           close == ')';
}

}  // namespace

std::vector<std::string> ParseIniStringList(std::string_view value) {
    if (Trimmed(value) == "@Invalid()") return {};
    std::vector<std::string> entries;
    std::string entry;
    // Marks where trailing blanks begin: for "a b , c" the entry is "a b " at the comma with kept
    // at 3, so it is cut to "a b". Quoted or escaped blanks move the mark and survive.
    std::size_t kept = 0;  // entry's length up to its last quoted or non-blank character
    bool quoted = false;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '"') {
            quoted = !quoted;
            kept = entry.size();
        } else if (c == '\\' && at + 1 < value.size()) {
            ++at;
            AppendEscape(entry, value, at);
            kept = entry.size();
        } else if (c == ',' && !quoted) {
            entry.resize(kept);
            entries.push_back(std::move(entry));
            entry.clear();
            kept = 0;
        } else if (quoted || (c != ' ' && c != '\t')) {
            entry += c;
            kept = entry.size();
        } else if (!entry.empty()) {
            entry += c;  // a blank inside an entry; dropped if nothing follows
        }
    }
    // No comma follows the last entry, so it is closed here; an empty value therefore gives one
    // empty entry, not an empty list.
    entry.resize(kept);
    entries.push_back(std::move(entry));
    // "@@" opens a text that starts with "@".
    for (std::string& text : entries) {
        if (text.rfind("@@", 0) == 0) text.erase(0, 1);
    }
    return entries;
}

DesktopState ParseDesktopState(std::string_view text) {
    DesktopState state;
    std::string_view section;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline ends at the text's size; start then lands beyond it and
        // the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        if (section == "windows") {
            WindowPlace place;
            place.window = std::string(key);
            // A failed parse may have filled some of the numbers already, so each line gets a
            // fresh place that is kept only on success.
            if (ParseRect(value, place)) state.windows.push_back(place);
        } else if (section == "recent" && key == "source") {
            // A repeated key replaces the earlier list, whereas window lines add up.
            state.recentSources = ParseIniStringList(value);
        } else if (section == "recent" && key == "destination") {
            state.recentDestinations = ParseIniStringList(value);
        }
    }
    return state;
}

DesktopState ReadDesktopState(const std::filesystem::path& dataDirectory, std::string& problem) {
    std::string text;
    std::string reason;
    const std::filesystem::path path = dataDirectory / DESKTOP_STATE_FILE_NAME;
    switch (ReadRegularFile(path, MAX_SETTINGS_TEXT_BYTES, text, reason)) {
        case RegularFileState::Read:
            return ParseDesktopState(text);
        case RegularFileState::Missing:
            return {};
        case RegularFileState::TooLarge:
        case RegularFileState::Refused:
            problem = "Could not read " + path.string() + ": " + reason;
            return {};
    }
    return {};
}

}  // namespace varevor
