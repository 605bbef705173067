// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/run_context.h"

namespace varevor {

// The sort command (PerformCopy: the name the copy button's handler always
// had). Runs the request in `context` as a pipeline: asks whether to show
// the results first, then lists the source, sorts, scores, adds the art
// points, selects, writes the debug log, and either copies at once or shows
// the results report and copies on the user's Continue. Each stage takes
// what the one before returned; what happened is left in context.outcome
// and context.tables for the front end. Returns 0.
int PerformCopy(RunContext& context);

}  // namespace varevor
