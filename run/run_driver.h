// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/run_context.h"

namespace varevor {

// The sort command: asks whether to show the results first, then scans the
// source directory, sorts, scores, looks for artwork, selects, writes the
// debug log and either copies at once or shows the results report. What
// happened is left in context.outcome. Returns 0.
int PerformCopy(RunContext& context);

}  // namespace varevor
