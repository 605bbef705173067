// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/debug_log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/replacing_file.h"
#include "engine/candidates.h"
#include "run/escape_text.h"
#include "run/report/clone_list_text.h"
#include "run/report/passed_over_text.h"
#include "run/report/report_lines.h"
#include "run/scan/scan.h"
#include "run/select/file_limit.h"
#include "run/text_format.h"

namespace varevor {

int SeeDebug(const std::filesystem::path& dataDirectory, const RunTables& tables,
             const RunOutcome& outcome, const LookFurther& lookFurther) {
    const std::size_t count = std::min(tables.candidates.size(), tables.records.size());
    const std::filesystem::path path = dataDirectory / DEBUG_LOG_FILE_NAME;
    // Written beside the old log and renamed over it when complete, so that
    // the log is always one run's whole log.
    ReplacingFile log(path);
    // Lines as "Region: %3d Option: %3d Text: %3d FileNum: %3d ExcludeFlag: %d
    // ArtPoints: %3d File: %s\n", built without printf: one per candidate.
    std::string line;
    // The clone lists the sets were made by open the log, when there were any.
    if (UsesCloneLists(tables)) {
        for (const std::string& text : CloneListLines(tables)) log.Write(text + "\n");
        for (const std::string& text : JoinedGamesLines(tables)) log.Write(text + "\n");
    }
    MakeLinesInPieces(
        count,
        [&tables](std::size_t i, std::string& out) {
            const RomRecord& rom = tables.records[i];
            out += "Region: ";
            AppendPadded(out, rom.regionPoints, 3);
            out += " Option: ";
            AppendPadded(out, rom.optionPoints, 3);
            out += " Text: ";
            AppendPadded(out, rom.textPoints, 3);
            out += " FileNum: ";
            AppendPadded(out, rom.setNumber, 3);
            out += " ExcludeFlag: ";
            AppendPadded(out, rom.excludeFlag, 1);
            out += " ArtPoints: ";
            AppendPadded(out, rom.artPoints, 3);
            out += " File: ";
            AppendDisplayNameOnOneLine(out, tables.candidates[i]);
            out += '\n';
        },
        [&log](const std::string& piece) { log.Write(piece); });
    // What the scan left alone closes the log, when it left anything.
    const std::string passedOver =
        PassedOverText(outcome.passedOver, outcome.unreadableDirectories, lookFurther);
    if (!passedOver.empty()) log.Write(std::string(PASSED_OVER_LABEL) + ": " + passedOver + "\n");
    const std::string leftOut = LeftOutText(outcome.leftOut);
    if (!leftOut.empty()) log.Write(std::string(LEFT_OUT_LABEL) + ": " + leftOut + "\n");
    // The warnings name at most a few archives that could not be read; the
    // log keeps every one.
    for (const std::string& problem : outcome.scanProblems) {
        if (problem.rfind(UNREADABLE_ARCHIVE_TEXT, 0) != 0) continue;
        line.clear();
        AppendOnOneLine(line, problem);
        log.Write(line + "\n");
    }
    for (const std::string& note : outcome.chosenFileNotes) log.Write(note + "\n");
    return log.Commit();
}

}  // namespace varevor
