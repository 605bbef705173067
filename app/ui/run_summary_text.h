// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run summary as the command line prints it, one figure per line, in
// the spirit of "rsync --stats".

#include <cstdint>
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

// The bytes the copy will write: the chosen files' less those already
// identical in the destination.
std::uint64_t BytesToWrite(const RunSummary& summary);

// The question before the copy, with what it will do: "Copy the 2 files
// marked WILL COPY (1.21 KiB) to /d? [y/N] ", or, where some are already
// identical, "Copy 1 of the 2 files marked WILL COPY (620 bytes; 1 already
// identical, skipped) to /d? [y/N] ".
std::string CopyQuestion(const RunSummary& summary, TransferMode mode);

// What copy-all is about to do: the files of the source, their sizes, and
// those the destination already holds (with --skip-identical).
struct CopyAllPlan {
    int files = 0;
    std::uint64_t bytes = 0;
    int sizesUnknown = 0;
    int identical = 0;
    std::uint64_t identicalBytes = 0;
    std::string source;
    std::string destination;
};

std::string CopyAllSummaryText(const CopyAllPlan& plan, const SummaryContext& context);

// The question before copy-all, as the desktop program's Copy All asks it:
// "Copy all 7 files of the source directory /s into the destination
// directory /d (5.86 KiB)? [y/N] ", or only those not already identical.
std::string CopyAllQuestion(const CopyAllPlan& plan, TransferMode mode);

}  // namespace varevor
