// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_warnings.h"

namespace varevor {

std::vector<std::string> RunWarnings(const RunOutcome& outcome, const LookFurther& hints) {
    std::vector<std::string> warnings;
    const std::string nothingFound = NothingFoundText(
        outcome.found, outcome.passedOver, outcome.unreadableDirectories, outcome.source, hints);
    if (!nothingFound.empty()) warnings.push_back(nothingFound);
    // Directories below the source that could not be read (their files were
    // neither scored nor copied) and playlists left out.
    for (const std::string& problem : outcome.scanProblems) warnings.push_back(problem + "\n");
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
        warnings.push_back(std::to_string(outcome.ignored) +
                           (outcome.ignored == 1 ? " matching file was ignored"
                                                 : " matching files were ignored") +
                           ": a run takes at most 50000 files\n");
    }
    return warnings;
}

void ShowRunWarnings(RunContext& context) {
    for (const std::string& warning : RunWarnings(context.outcome, context.lookFurther)) {
        context.ui.ShowMessage("Warning", warning);
    }
}

}  // namespace varevor
