// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy stage's wording: the words of each transfer mode, the closing
// messages of a completed, a cancelled and a declined copy with their
// failure lists, and the message that ends a dry run.

#include <string>
#include <string_view>

#include "engine/transfer_mode.h"
#include "run/run_context.h"

namespace varevor {

// What the mode does to a file: "copied", "linked" or "cloned".
const char* DoneWord(TransferMode mode);

// "A could not be read: B copied instead", in the words of the tally's mode.
std::string StandInLine(const CopyTally& tally, std::string_view chosen, std::string_view putIn);

// Title and text of a closing message.
struct CopyMessage {
    std::string title;
    std::string text;
};
// The message of a completed copy: how many files were put in place, what
// they were, and which could not be.
CopyMessage DescribeCompletedCopy(const CopyTally& tally, const std::string& destination);
// The message of a copy stopped by a cancel: how many of the requested files
// are in place (copied or there already) and which failed.
CopyMessage DescribeCancelledCopy(const CopyTally& tally);
// The message of a run whose report was declined before any file was put
// in place, in the words of the mode.
CopyMessage DescribeDeclinedCopy(TransferMode mode);

// The text of the message that ends a dry run: how many chosen files would
// be put in place, and which would not.
std::string DescribeDryRun(const RunTables& tables, TransferMode mode);

}  // namespace varevor
