// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON report of a sorting run (its members: docs/reports.md): one
// object with "schema": 2, the program's version, the run's date, preset,
// settings file, directories, mode and totals, what the scan passed over
// ("passed_over": counts and extensions), and a "candidates" array with one
// candidate per line, each with its "directory" below the source ("" for
// the source itself), and for a file inside a merged archive the "archive"
// (a file of that directory) and the "member" (the candidate's name); both
// are null for any other candidate. Every text is valid UTF-8: a name (or
// directory, archive, member) that is not has each invalid byte replaced by
// U+FFFD and gets a second member with the suffix "_hex" holding its exact
// bytes in lower-case hexadecimal.

#include <string>

#include "run/report/report_stream.h"
#include "run/run_context.h"

namespace varevor {

// The text of the last run's JSON report. Valid once
// context.outcome.selected is set; it reads the candidate tables and the
// art settings as they are. Made before the copy stage, it gives every
// chosen file the action "not_copied" with the reason "not copied yet".
std::string JsonRunReport(const RunContext& context);
// The same handed to `write` piece by piece as it is made.
void StreamJsonRunReport(const RunContext& context, const ReportWriter& write);

}  // namespace varevor
