#pragma once

#include "run/run_context.h"

namespace varevor {

constexpr const char* DEBUG_LOG_FILE_NAME = "varevor.log";

// Rewrites "varevor.log" in the data directory with one line per candidate.
// Returns 0 when the file cannot be opened, else the result of closing it.
int SeeDebug(const RunContext& context, int count);

}  // namespace varevor
