// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run learns on its way that the user must know before anything is
// copied: matching files beyond the table's capacity, and art directories
// that could not be read (whose points are missing).

#include <string>
#include <vector>

#include "run/run_context.h"

namespace varevor {

// The warnings of a run's outcome so far, one text each, in the order the
// run met them: art directories first, then the files left out.
std::vector<std::string> RunWarnings(const RunOutcome& outcome);

// Shows each of them as a "Warning" message.
void ShowRunWarnings(RunContext& context);

}  // namespace varevor
