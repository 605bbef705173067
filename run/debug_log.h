// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/run_context.h"

namespace varevor {

constexpr const char* DEBUG_LOG_FILE_NAME = "varevor.log";

// Rewrites "varevor.log" in the data directory with one line per candidate
// (a CR or LF in a name is escaped, so a line is always one candidate). The
// old log is replaced only by a complete new one. Returns 0 when it was
// written, -1 when the file cannot be created and the errno of a failed write.
int SeeDebug(const RunContext& context, int count);

}  // namespace varevor
