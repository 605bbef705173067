// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results report: "results.txt" and the results panel show how every
// candidate scored and which file of each set will be copied.

#include <string>

#include "run/run_context.h"

namespace varevor {

constexpr const char* RESULTS_FILE_NAME = "results.txt";
constexpr const char* RESULTS_HEADER = "Result    | Points(reg/opt/txt/art)| Filename\n";

// Appends the report line of candidate i, line feed included; a CR or LF in
// the name is escaped so that the line stays one line.
void AppendResultLine(std::string& out, int i);

// Writes the report and shows it on the results panel, whose buttons then
// finish the run through ExitResultsCallback. Returns -1 (after telling the
// user and closing the progress panel) when the report cannot be written.
int ShowInfo(RunContext& context, int count);

// The results panel's buttons: Continue copies the chosen files, Cancel ends
// the run without copying.
int ExitResultsCallback(RunContext& context, ResultsButton button);

}  // namespace varevor
