// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run summary as the command line prints it, one figure per line, in
// the spirit of "rsync --stats".

#include <string>

#include "engine/transfer_mode.h"
#include "run/report/run_summary.h"

namespace varevor {

struct SummaryContext {
    bool dryRun = false;
    TransferMode mode = TransferMode::Copy;
    std::string settings;  // which settings the run used, e.g. "/d/varevor.dat, preset goodtools"
};

// The lines of the summary, each ending in a line feed; paths escaped for
// a terminal.
std::string RunSummaryText(const RunSummary& summary, const SummaryContext& context);

// The question before the copy, with what it will do: "Copy the 2 files
// marked WILL COPY (1.21 KiB) to /d? [y/N] ".
std::string CopyQuestion(const RunSummary& summary, TransferMode mode);

}  // namespace varevor
