// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/terminal_colour.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace varevor {
namespace {

constexpr const char* kReset = "\033[0m";
constexpr std::string_view kWillCopy = "WILL COPY";

// The closing reset clears every attribute, not just this colour, so text painted inside an
// already coloured stretch would leave the rest of that stretch plain.
std::string Painted(std::string_view text, const char* colour) {
    return std::string(colour) + std::string(text) + kReset;
}

}  // namespace

// The match is exact and case-sensitive: "Always" gives nothing, and the caller decides what to do
// about it.
std::optional<ColourChoice> ColourChoiceNamed(std::string_view name) {
    if (name == "auto") return ColourChoice::Auto;
    if (name == "always") return ColourChoice::Always;
    if (name == "never") return ColourChoice::Never;
    return std::nullopt;
}

bool UseColour(ColourChoice choice, bool terminal, const char* noColor, const char* term) {
    switch (choice) {
        case ColourChoice::Always:
            return true;
        case ColourChoice::Never:
            return false;
        case ColourChoice::Auto:
            break;
    }
    // An empty NO_COLOR counts as unset. The null tests come first because both variables may be
    // missing.
    const bool noColourAsked = noColor != nullptr && noColor[0] != '\0';
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    return terminal && !noColourAsked && !dumb;
}

bool UseColourOn(ColourChoice choice, int fd) {
    return UseColour(choice, ::isatty(fd) == 1, std::getenv("NO_COLOR"), std::getenv("TERM"));
}

std::string ColouredTitle(std::string_view title) {
    if (title == "Error") return Painted(title, "\033[1;31m");
    if (title == "Warning") return Painted(title, "\033[1;33m");
    return std::string(title);
}

// Copies the text between matches unchanged and paints each match. In "a WILL COPY b" the match is
// at 2, `start` moves to 11, and the tail " b" is added after the loop.
std::string ColourWillCopy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(kWillCopy); at != std::string_view::npos;
         at = text.find(kWillCopy, start)) {
        out.append(text.substr(start, at - start));
        out += Painted(kWillCopy, "\033[1;32m");
        start = at + kWillCopy.size();
    }
    // With a match at the very end `start` equals the size, which substr allows: it adds nothing.
    out.append(text.substr(start));
    return out;
}

}  // namespace varevor
