// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last stage of a sorting run: copy the chosen file of every set.

#include <string>

#include "run/copy/file_copy.h"
#include "run/run_context.h"

namespace varevor {

// The progress panel's caption while the chosen files are put in place.
constexpr const char* COPY_STAGE_CAPTION = "Copying files to destination";

// Puts the run's winners from the source into the destination directory
// field, in the run's transfer mode, with progress and a closing message
// that names every file that could not be copied. What happened to each
// file is kept in context.outcome.chosenFiles. Returns 0.
int CopyBestRoms(RunContext& context);

// Ends a dry run where the copy stage would start: says how many files would
// be copied and copies nothing.
void FinishDryRun(RunContext& context);

// What the mode does to a file: "copied", "linked" or "cloned".
const char* DoneWord(TransferMode mode);

// Counts one file's outcome.
void AddToTally(CopyTally& tally, std::string_view name, const CopyStatus& status);

// Title and text of the closing message of a completed copy.
struct CopyMessage {
    std::string title;
    std::string text;
};
CopyMessage DescribeCompletedCopy(const CopyTally& tally, const std::string& destination);
// The message of a copy stopped by a cancel: how many of the requested files
// are in place (copied or there already) and which failed.
CopyMessage DescribeCancelledCopy(const CopyTally& tally);
// The message of a run whose report was declined before any file was put
// in place, in the words of the mode.
CopyMessage DescribeDeclinedCopy(TransferMode mode);

}  // namespace varevor
