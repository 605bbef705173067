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

std::uint64_t Less(std::uint64_t bytes, std::uint64_t identicalBytes) {
    return bytes > identicalBytes ? bytes - identicalBytes : 0;
}

// What the copy will write, when the destination already holds some of
// the files; nothing when it holds none.
void AddIdenticalLines(std::string& out, int files, std::uint64_t bytes, int identical,
                       std::uint64_t identicalBytes) {
    if (identical <= 0) return;
    AddLine(out, "Already identical",
            CountOf(identical, "file", "files") + ", " + ReadableBytes(identicalBytes) +
                ": skipped, not written again");
    AddLine(out, "To write",
            CountOf(std::max(files - identical, 0), "file", "files") + ", " +
                ReadableBytes(Less(bytes, identicalBytes)));
}

std::string DestinationLine(const std::string& destination, const SummaryContext& context) {
    std::string line = destination.empty() ? std::string("none given")
                                           : EscapeForTerminal(destination, false) + " (" +
                                                 HowFilesArrive(context.mode) + ")";
    if (context.dryRun) line += ", dry run: nothing is copied";
    return line;
}

// "1.21 KiB" of everything, or "620 bytes; 1 already identical, skipped".
std::string WrittenPart(std::uint64_t bytes, int identical, std::uint64_t identicalBytes) {
    if (identical <= 0) return ReadableBytes(bytes);
    return ReadableBytes(Less(bytes, identicalBytes)) + "; " + std::to_string(identical) +
           " already identical, skipped";
}

}  // namespace

std::uint64_t BytesToWrite(const RunSummary& summary) {
    return Less(summary.bytes, summary.identicalBytes);
}

std::string RunSummaryText(const RunSummary& summary, const SummaryContext& context) {
    std::string out = "Summary:\n";
    AddLine(out, "Games", std::to_string(summary.games));
    AddLine(out, "Files scored", std::to_string(summary.files));
    AddLine(out, "Files chosen", std::to_string(summary.chosen) + ", " + Size(summary));
    AddIdenticalLines(out, summary.chosen, summary.bytes, summary.identical,
                      summary.identicalBytes);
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
    AddLine(out, "Destination", DestinationLine(summary.destination, context));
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
    const std::string files =
        CountOf(summary.chosen, "file marked WILL COPY", "files marked WILL COPY");
    // Where some are already identical, only what will be written.
    const std::string which =
        summary.identical <= 0
            ? " the " + files
            : " " + std::to_string(std::max(summary.chosen - summary.identical, 0)) + " of the " +
                  files;
    return std::string(Verb(mode)) + which + " (" +
           WrittenPart(summary.bytes, summary.identical, summary.identicalBytes) + ") to " +
           EscapeForTerminal(summary.destination, false) + "? [y/N] ";
}

std::string CopyAllSummaryText(const CopyAllPlan& plan, const SummaryContext& context) {
    std::string out = "Summary:\n";
    std::string files = std::to_string(plan.files) + ", " + ReadableBytes(plan.bytes);
    if (plan.bytes >= 1024) files += " (" + std::to_string(plan.bytes) + " bytes)";
    if (plan.sizesUnknown > 0) {
        files += ", " + CountOf(plan.sizesUnknown, "file", "files") + " of unknown size";
    }
    AddLine(out, "Files", files);
    AddIdenticalLines(out, plan.files, plan.bytes, plan.identical, plan.identicalBytes);
    AddLine(out, "Source", EscapeForTerminal(plan.source, false));
    AddLine(out, "Destination", DestinationLine(plan.destination, context));
    return out;
}

std::string CopyAllQuestion(const CopyAllPlan& plan, TransferMode mode) {
    const std::string files = CountOf(plan.files, "file", "files");
    const std::string which =
        plan.identical <= 0
            ? " all " + files
            : " " + std::to_string(std::max(plan.files - plan.identical, 0)) + " of the " + files;
    return std::string(Verb(mode)) + which + " of the source directory " +
           EscapeForTerminal(plan.source, false) + " into the destination directory " +
           EscapeForTerminal(plan.destination, false) + " (" +
           WrittenPart(plan.bytes, plan.identical, plan.identicalBytes) + ")? [y/N] ";
}

}  // namespace varevor
