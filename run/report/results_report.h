// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results report: "results.txt" and the results panel show how every
// candidate scored and which file of each set will be copied.

#include <optional>
#include <string>
#include <string_view>

#include "engine/candidates.h"
#include "run/run_context.h"

namespace varevor {

constexpr const char* RESULTS_FILE_NAME = "results.txt";
constexpr const char* RESULTS_HEADER = "Result    | Points(reg/opt/txt/art)| Filename\n";

// Appends the report line of one candidate, line feed included; a CR or LF
// in the name is escaped so that the line stays one line.
void AppendResultLine(std::string& out, std::string_view name, const RomRecord& rom);
// The same for a candidate, named as DisplayName names it.
void AppendCandidateResultLine(std::string& out, const Candidate& candidate, const RomRecord& rom);

// What the user decided on the results: go on (to the copy, or to the end
// of a dry run), or end the run without copying anything.
enum class RunDecision { Continue, End };

// Writes the report of the run's tables, closed by a blank line and the
// "Passed over: ..." line when the scan left anything alone, and shows it
// on the results panel (a dry run shows it only when the user asked to see
// it). Returns the user's decision; a dry run always continues. Starts no
// copy: the driver does, on Continue. Returns nothing (after telling the
// user and closing the progress panel) when the report cannot be written:
// the run ends there.
std::optional<RunDecision> ShowInfo(RunContext& context);

}  // namespace varevor
