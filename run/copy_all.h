#pragma once

#include "run/run_context.h"

namespace varevor {

// The copy-all command: copies every regular file at the top level of the
// source directory field into the destination directory field, unscored.
// Returns -1 when the source directory cannot be read, else 0; the tally is
// left in context.outcome.copy.
int PerformNewCopy(RunContext& context);

}  // namespace varevor
