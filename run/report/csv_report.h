// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CSV report of a sorting run (its columns: docs/reports.md): RFC 4180,
// a header line, one line per candidate, CRLF line ends; names are written
// byte for byte; the candidate's directory, archive and member are the last
// columns (the last two empty for a candidate that is no archive member).
// The CSV holds candidates only: what was passed over is no row of it (a
// row that is no candidate would break every sum over the table).

#include <string>

#include "run/report/report_stream.h"
#include "run/run_context.h"

namespace varevor {

// The text of the last run's CSV report. Valid once context.outcome.selected
// is set; made before the copy stage, it gives every chosen file the action
// "not_copied" with the reason "not copied yet".
std::string CsvRunReport(const RunContext& context);
// The same handed to `write` piece by piece as it is made.
void StreamCsvRunReport(const RunContext& context, const ReportWriter& write);

}  // namespace varevor
