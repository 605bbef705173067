// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy/copy_all.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/directory_listing.h"
#include "engine/candidates.h"
#include "run/copy/copy_stage.h"
#include "run/copy/file_copy.h"
#include "run/leftover_copies.h"

namespace varevor {

bool ListCopyAllFiles(const std::string& source, std::vector<std::string>& files) {
    return ListDirectory(source.c_str(), [&](std::string_view name, EntryKind kind) {
        if (IsTemporaryCopyName(name)) return;  // an unfinished copy is no file of the source
        if (kind == EntryKind::RegularFile) {
            files.emplace_back(name);
        } else if (kind == EntryKind::Unknown || kind == EntryKind::Other) {
            // Links and file systems without entry types: follow and look.
            struct stat info {};
            const std::string path = source + "/" + std::string(name);
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.emplace_back(name);
        }
    });
}

int PerformNewCopy(RunContext& context) {
    UiServices& ui = context.ui;
    context.outcome = RunOutcome{};
    ui.SetWaitCursor(true);
    const std::string source = context.source;
    const std::string destination = context.destination;

    // Take the listing first so that copies landing in the same directory
    // are never listed themselves.
    std::vector<std::string> files;
    const bool listed = ListCopyAllFiles(source, files);
    if (!listed) {
        ui.ShowMessage("ERROR", "Could not find valid file.");
        ui.SetWaitCursor(false);
        return -1;
    }

    CopyTally& tally = context.outcome.copy;
    tally.ran = true;
    tally.mode = context.transfer.mode;
    tally.requested = static_cast<int>(files.size());
    RemoveAbandonedCopies(destination);
    FileCopier copier(source, destination, context.transfer);
    copier.ExpectFiles(files);
    context.cancel.Reset();
    for (const std::string& name : files) {
        AddToTally(tally, name, copier.Copy(name));
        // Between two files, never inside one: a stop leaves whole files.
        if (ui.StopRequested()) {
            context.cancel.Cancel();
            break;
        }
    }
    ui.SetWaitCursor(false);
    if (context.cancel.Cancelled()) {
        context.outcome.cancelled = true;
        const CopyMessage message = DescribeCancelledCopy(tally);
        ui.ShowMessage(message.title, message.text);
        return 0;
    }
    const CopyMessage message = DescribeCompletedCopy(tally, destination);
    ui.ShowMessage(message.title, message.text);
    return 0;
}

}  // namespace varevor
