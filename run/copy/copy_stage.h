// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last stage of a sorting run: copy the chosen file of every set.

#include <string>
#include <string_view>
#include <vector>

#include "run/copy/copy_messages.h"
#include "run/copy/file_copy.h"
#include "run/run_context.h"

namespace varevor {

// The progress panel's caption while the chosen files are put in place.
constexpr const char* COPY_STAGE_CAPTION = "Copying files to destination";

// What the copy stage did: the tally its closing message counts, what
// became of each chosen file (in the order of the winners; shorter when the
// stage was cancelled), the chosen files another file of their game stood
// in for, and whether a cancel stopped it.
struct CopyStageResult {
    CopyTally tally;
    std::vector<CopyStatus> chosenFiles;
    std::vector<StandIn> standIns;
    bool cancelled = false;
};

// Puts the winners of `tables` from the request's source into its
// destination, in its transfer mode, with progress. `cancel` is asked
// between the winners and inside a long one. `destinationInsideSource`:
// the destination lies inside the source, and no entry of other data there
// is replaced.
CopyStageResult CopyBestRoms(const RunRequest& request, const RunTables& tables, UiServices& ui,
                             const CancelToken& cancel, bool destinationInsideSource = false);

// The copy stage's closing message, which names every file that could not
// be copied; a completed copy closes the progress panel first.
void ShowCopyOutcome(UiServices& ui, const CopyTally& tally, bool cancelled,
                     const std::string& destination);

// Ends a dry run where the copy stage would start: says how many files would
// be copied and copies nothing.
void FinishDryRun(UiServices& ui, const RunTables& tables, TransferMode mode);

// Counts one file's outcome.
void AddToTally(CopyTally& tally, std::string_view name, const CopyStatus& status);

}  // namespace varevor
