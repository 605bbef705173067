// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The closing message of a copy lists the files that could not be copied,
// one line each, "name: reason". When many fail for one reason (a full
// disk, a lost share), that reason is said once with the number of files,
// and the names go to the message box's details, where the user can read
// or copy all of them.

#include <string>
#include <vector>

namespace varevor {

struct FailureSummary {
    std::string text;     // the message, its failure list folded by reason
    std::string details;  // every failure line, one per line; empty when nothing was folded
};

// Folds the failure list of `text` (the lines after "These files could not
// be ...:" that start with two spaces) by reason, the part after a line's
// last ": ". `allFailures` is the whole list ("name: reason") when the
// message names only some of them; when it is empty the message's own lines
// are taken. A reason of one file keeps its line. A message without such a
// list, or with no reason shared by two files, comes back unchanged with no
// details.
FailureSummary SummariseFailures(const std::string& text,
                                 const std::vector<std::string>& allFailures);

}  // namespace varevor
