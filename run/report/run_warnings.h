// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run learns on its way that the user must know before anything is
// copied: matching files beyond the table's capacity, art directories that
// could not be read (whose points are missing), directories below the
// source that could not be read and playlists left out, and a scan that
// found nothing to sort while it passed files or folders over.

#include <string>
#include <vector>

#include "run/run_context.h"

namespace varevor {

// The warnings of a run's outcome so far, one text each, in the order the
// run met them: the source's own problems first, then art directories, then
// the files left out. `hints` name the front end's ways to look further.
std::vector<std::string> RunWarnings(const RunOutcome& outcome, const LookFurther& hints = {});

// Shows each of them as a "Warning" message.
void ShowRunWarnings(RunContext& context);

}  // namespace varevor
