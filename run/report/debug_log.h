// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "run/run_context.h"

namespace varevor {

constexpr const char* DEBUG_LOG_FILE_NAME = "varevor.log";

// Rewrites "varevor.log" in `dataDirectory` with one line per candidate of
// the tables (a CR or LF in a name is escaped, so a line is always
// one candidate), and a last line "Passed over: ..." when the scan left
// files or folders alone (run/report/passed_over_text.h). The
// old log is replaced only by a complete new one. Returns 0 on success, else
// the errno of what failed (the old log, if any, is then left as it was).
// The outcome gives what the scan passed over and the notes on the chosen
// files; `lookFurther` names the front end's controls in the hints.
int SeeDebug(const std::filesystem::path& dataDirectory, const RunTables& tables,
             const RunOutcome& outcome, const LookFurther& lookFurther);

}  // namespace varevor
