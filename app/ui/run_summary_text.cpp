// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/run_summary_text.h"

#include <algorithm>

#include "run/escape_text.h"
#include "run/text_format.h"

namespace varevor {
namespace {

void AddLine(std::string& out, const char* label, const std::string& value) {
    std::string line = "  ";
    line += label;
    line += ':';
    line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
    out += line + value + "\n";
}

std::string Size(const RunSummary& summary) {
    std::string text = ReadableBytes(summary.bytes);
    if (summary.bytes >= 1024) text += " (" + std::to_string(summary.bytes) + " bytes)";
    if (summary.sizesUnknown > 0) {
        text += ", " + CountOf(summary.sizesUnknown, "file", "files") + " of unknown size";
    }
    return text;
}

const char* HowFilesArrive(TransferMode mode) {
    switch (mode) {
        case TransferMode::HardLink:
            return "as hard links";
        case TransferMode::SymbolicLink:
            return "as symbolic links";
        case TransferMode::Reflink:
            return "as clones where the file system can make them";
        case TransferMode::Copy:
            break;
    }
    return "as copies";
}

const char* Verb(TransferMode mode) {
    switch (mode) {
        case TransferMode::HardLink:
        case TransferMode::SymbolicLink:
            return "Link";
        case TransferMode::Reflink:
            return "Clone";
        case TransferMode::Copy:
            break;
    }
    return "Copy";
}

}  // namespace

std::string RunSummaryText(const RunSummary& summary, const SummaryContext& context) {
    std::string out = "Summary:\n";
    AddLine(out, "Games", std::to_string(summary.games));
    AddLine(out, "Files scored", std::to_string(summary.files));
    AddLine(out, "Files chosen", std::to_string(summary.chosen) + ", " + Size(summary));
    AddLine(out, "Excluded", std::to_string(summary.excluded));
    AddLine(out, "Below the cutoff", std::to_string(summary.belowCutoff));
    AddLine(out, "Outranked", std::to_string(summary.outranked));
    for (const std::string& line : summary.cloneLists)
        AddLine(out, "Clone list", EscapeForTerminal(line, false));
    for (const std::string& line : summary.joinedGames)
        AddLine(out, "Joined", EscapeForTerminal(line, false));
    if (summary.beyondLimit > 0) {
        AddLine(out, "Left out",
                CountOf(summary.beyondLimit, "matching file", "matching files") +
                    " beyond the limit of " + std::to_string(summary.fileLimit) +
                    " files a run takes: neither scored nor copied");
    }
    if (summary.notRegularFiles > 0) {
        AddLine(
            out, "Skipped",
            CountOf(summary.notRegularFiles, "matching name that is", "matching names that are") +
                " no regular file");
    }
    std::string destination = summary.destination.empty()
                                  ? std::string("none given")
                                  : EscapeForTerminal(summary.destination, false) + " (" +
                                        HowFilesArrive(context.mode) + ")";
    if (context.dryRun) destination += ", dry run: nothing is copied";
    AddLine(out, "Destination", destination);
    if (!summary.resultsFile.empty()) {
        AddLine(out, "Report", EscapeForTerminal(summary.resultsFile.string(), false));
    }
    AddLine(out, "Log",
            summary.logFile.empty() ? std::string("not written")
                                    : EscapeForTerminal(summary.logFile.string(), false));
    if (!context.settings.empty())
        AddLine(out, "Settings", EscapeForTerminal(context.settings, false));
    return out;
}

std::string CopyQuestion(const RunSummary& summary, TransferMode mode) {
    return std::string(Verb(mode)) + " the " +
           CountOf(summary.chosen, "file marked WILL COPY", "files marked WILL COPY") + " (" +
           ReadableBytes(summary.bytes) + ") to " + EscapeForTerminal(summary.destination, false) +
           "? [y/N] ";
}

}  // namespace varevor
