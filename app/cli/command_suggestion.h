// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A mistyped command is answered with the command that was probably meant,
// as git does ("srot" - did you mean "sort"?).

#include <string>
#include <string_view>
#include <vector>

namespace varevor {

// Edits (insert, delete, replace, swap two neighbours) from one word to the
// other.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The name nearest to `word` when it is near enough to be a slip of the
// fingers (at most two edits, and fewer than half the word), else "".
std::string NearestName(std::string_view word, const std::vector<std::string>& names);

// Where the command line names a command: the first word after the
// program's own options (and their values), and for a command with
// commands of its own the word after it. Returns the first word that names
// no command of its level, "" when all do; `level` gets the names that
// would have been right there.
struct UnknownCommand {
    std::string word;
    std::vector<std::string> expected;
};
UnknownCommand FindUnknownCommand(const std::vector<std::string>& args);

}  // namespace varevor
