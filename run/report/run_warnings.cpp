// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/run_warnings.h"

#include "run/report/debug_log.h"
#include "run/report/passed_over_text.h"
#include "run/scan/scan.h"

namespace varevor {
namespace {

// Archives that could not be read named among the warnings; the log names
// them all.
constexpr std::size_t kArchivesNamed = 20;

}  // namespace

std::vector<std::string> RunWarnings(const RunOutcome& outcome, const LookFurther& hints) {
    std::vector<std::string> warnings;
    const std::string nothingFound = NothingFoundText(
        outcome.found, outcome.passedOver, outcome.unreadableDirectories, outcome.source, hints);
    if (!nothingFound.empty()) warnings.push_back(nothingFound);
    // Directories below the source that could not be read (their files were
    // neither scored nor copied) and playlists left out.
    // Archives that could not be read are named up to a bound, the rest
    // counted: thousands of damaged archives would bury every other line.
    std::size_t archives = 0;
    for (const std::string& problem : outcome.scanProblems) {
        const bool archive = problem.rfind(UNREADABLE_ARCHIVE_TEXT, 0) == 0;
        if (archive && ++archives > kArchivesNamed) continue;
        warnings.push_back(problem + "\n");
    }
    if (archives > kArchivesNamed) {
        const std::size_t more = archives - kArchivesNamed;
        warnings.push_back("... and " + std::to_string(more) +
                           (more == 1 ? " more archive that could not be read"
                                      : " more archives that could not be read") +
                           ", each taken whole (" + DEBUG_LOG_FILE_NAME + " names every one)\n");
    }
    for (const std::string& directory : outcome.unreadableArtDirectories) {
        warnings.push_back("Could not read the art directory " + directory +
                           "\nArtwork points from it are missing\n");
    }
    for (const std::string& directory : outcome.incompleteArtDirectories) {
        warnings.push_back("Could not read the whole art directory " + directory +
                           "\nArtwork points from it may be missing\n");
    }
    // Chosen files set aside for another one's name, or that cannot be read.
    for (const std::string& note : outcome.chosenFileNotes) warnings.push_back(note + "\n");
    if (outcome.ignored != 0) {
        warnings.push_back(
            std::to_string(outcome.ignored) +
            (outcome.ignored == 1 ? " matching file was ignored" : " matching files were ignored") +
            ": a run takes at most " + std::to_string(outcome.leftOut.limit) + " files\n");
    }
    return warnings;
}

void ShowRunWarnings(RunContext& context) {
    for (const std::string& warning : RunWarnings(context.outcome, context.lookFurther)) {
        context.ui.ShowMessage("Warning", warning);
    }
}

}  // namespace varevor
