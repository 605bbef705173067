// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --json and --csv reports of a sort: where they may go, checked before
// the run, and their writing after it.

#include <string>

#include "app/cli/resolve.h"
#include "run/report/report_path.h"
#include "run/run_context.h"

namespace varevor {

// Why the reports asked for cannot be written where they are aimed, checked
// before the run touches anything; empty when they can.
std::string RefuseReportPaths(const ReportChoice& json, const ReportChoice& csv,
                              const RunPlaces& places, bool resultsOnStdout);

// Writes the --json and --csv reports that were asked for, each as it is
// made, a piece at a time (a report of 50000 candidates never sits in memory
// whole); false when one could not be written.
bool WriteReports(const RunContext& context, const ReportChoice& json, const ReportChoice& csv);

}  // namespace varevor
