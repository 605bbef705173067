#pragma once

#include "run/run_context.h"

namespace varevor {

// The copy-all command: copies every regular file at the top level of the
// source directory field into the destination directory field, unscored.
// The user interface is asked after every file whether to stop; a stop ends
// the copy between two files with a cancel message. Returns -1 when the
// source directory cannot be read (or fails part-way), else 0; the tally is
// left in context.outcome.copy.
int PerformNewCopy(RunContext& context);

}  // namespace varevor
