// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/run_context.h"

namespace varevor {

constexpr const char* DEBUG_LOG_FILE_NAME = "varevor.log";

// Rewrites "varevor.log" in the data directory with one line per candidate
// of the run's tables (a CR or LF in a name is escaped, so a line is always
// one candidate), and a last line "Passed over: ..." when the scan left
// files or folders alone (run/report/passed_over_text.h). The
// old log is replaced only by a complete new one. Returns 0 on success, else
// the errno of what failed (the old log, if any, is then left as it was).
int SeeDebug(const RunContext& context);

}  // namespace varevor
