// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/copy_stage.h"

#include <cstdio>

#include "engine/candidates.h"
#include "run/escape_text.h"
#include "run/file_copy.h"
#include "run/leftover_copies.h"
#include "run/progress.h"

namespace varevor {
namespace {

// A message box cannot show thousands of names; the rest are counted.
constexpr std::size_t kFailuresNamed = 20;

std::string Format(const char* format, int a, const std::string& text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer + text;
}

std::string ListFailures(const CopyTally& tally) {
    std::string text = "These files could not be copied:\n";
    for (std::size_t k = 0; k < tally.failures.size() && k < kFailuresNamed; ++k) {
        text += "  " + tally.failures[k] + "\n";
    }
    if (tally.failures.size() > kFailuresNamed) {
        text += Format("  ... and %d more\n", static_cast<int>(tally.failures.size() - kFailuresNamed), "");
    }
    return text;
}

std::string InPlaceNote(const CopyTally& tally) {
    if (tally.alreadyInPlace == 0) return {};
    return Format("%d files were already in place and were left as they are\n",
                  tally.alreadyInPlace, "");
}

}  // namespace

void AddToTally(CopyTally& tally, std::string_view name, const CopyStatus& status) {
    switch (status.result) {
        case CopyResult::Copied:
            ++tally.copied;
            break;
        case CopyResult::AlreadyInPlace:
            ++tally.alreadyInPlace;
            break;
        case CopyResult::Failed: {
            // One line per failure, whatever the name holds.
            std::string line;
            AppendOnOneLine(line, name);
            tally.failures.push_back(line + ": " + status.error);
            break;
        }
    }
}

CopyMessage DescribeCompletedCopy(const CopyTally& tally, const std::string& destination) {
    if (tally.failures.empty()) {
        return {"Copy Complete",
                Format("%d files copied have been copied to ", tally.copied, destination + "\n") +
                    InPlaceNote(tally)};
    }
    char head[96];
    std::snprintf(head, sizeof head, "%d of %d files copied to ", tally.copied, tally.requested);
    return {"Error", head + destination + "\n" + InPlaceNote(tally) + ListFailures(tally)};
}

int CopyBestRoms(RunContext& context, int count) {
    UiServices& ui = context.ui;
    const std::string source = ui.SourceDirectory();
    const std::string destination = ui.DestinationDirectory();
    CopyTally& tally = context.outcome.copy;
    tally = CopyTally{};
    tally.ran = true;
    tally.requested = count;

    ui.ShowProgressFace("Copying files to destination");
    RemoveAbandonedCopies(destination);
    FileCopier copier(source, destination);
    for (int i = 0; i < count && g_cancelFlag == 0; ++i) {
        const char* name = fileNameArray[goodRomArray[i]];
        ui.SetCurrentFile(name);
        AddToTally(tally, name, copier.Copy(name));
        PlotItemSteps(ui, i, count);
        ShowItemPercent(ui, i, count);
        if (i % 5 == 0) ui.ProcessEvents();
    }

    if (g_cancelFlag == 0) {
        ui.DiscardProgressPanel();
        const CopyMessage message = DescribeCompletedCopy(tally, destination);
        ui.ShowMessage(message.title, message.text);
    } else {
        context.outcome.cancelled = true;
        const CopyMessage message = DescribeCancelledCopy(tally);
        ui.ShowMessage(message.title, message.text);
    }
    return 0;
}

CopyMessage DescribeCancelledCopy(const CopyTally& tally) {
    char text[96];
    std::snprintf(text, sizeof text, "File copy cancelled - %d of %d files copied\n",
                  tally.copied + tally.alreadyInPlace, tally.requested);
    std::string message = text;
    if (!tally.failures.empty()) message += ListFailures(tally);
    return {tally.failures.empty() ? "Copy Cancelled" : "Error", message};
}

void FinishDryRun(RunContext& context, int count) {
    UiServices& ui = context.ui;
    ui.DiscardProgressPanel();
    // The chosen files are the "WILL COPY" lines of the report.
    char text[96];
    std::snprintf(text, sizeof text, "Dry run - %d files would be copied; nothing was copied\n", count);
    ui.ShowMessage("Dry Run", text);
}

}  // namespace varevor
