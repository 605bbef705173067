// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colour on the terminal, as git, ripgrep and fd give it: --color=auto
// colours only a terminal and stays off when NO_COLOR is set to anything
// non-empty (or TERM is dumb); --color=always colours whatever the output
// is, NO_COLOR notwithstanding; --color=never never does.

#include <optional>
#include <string>
#include <string_view>

namespace varevor {

enum class ColourChoice { Auto, Always, Never };

// "auto", "always" or "never"; nothing for any other word.
std::optional<ColourChoice> ColourChoiceNamed(std::string_view name);

// Whether output to a stream is coloured. `noColor` and `term` are the
// variables' values, null when unset.
bool UseColour(ColourChoice choice, bool terminal, const char* noColor, const char* term);

// The same for stdout or stderr (a file descriptor), from the environment.
bool UseColourOn(ColourChoice choice, int fd);

// A message's title as it is shown: "Error" in bold red, "Warning" in
// bold yellow, any other title as it is.
std::string ColouredTitle(std::string_view title);

// `text` with every "WILL COPY" in bold green.
std::string ColourWillCopy(std::string_view text);

}  // namespace varevor
