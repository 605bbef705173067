// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "run/run_context.h"

namespace varevor {

// The files the copy-all command copies from a source directory: its
// regular files at the top level (links followed), without unfinished
// copies. False when the directory cannot be read.
bool ListCopyAllFiles(const std::string& source, std::vector<std::string>& files);

// The copy-all command: copies every regular file at the top level of the
// source directory field into the destination directory field, unscored.
// The user interface is asked after every file whether to stop; a stop ends
// the copy between two files with a cancel message. Returns -1 when the
// source directory cannot be read (or fails part-way), else 0; the tally is
// left in context.outcome.copy.
int PerformNewCopy(RunContext& context);

}  // namespace varevor
