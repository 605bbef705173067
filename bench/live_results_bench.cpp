// SPDX-License-Identifier: GPL-3.0-or-later
// The options panel's live results on a generated collection: the time to
// list the source and art directories once, and the time from one edit of a
// table cell to the refreshed winners (scoring and selection again), for an
// edit of a region row's points and for an edit of the release rules (which
// sorts and groups again). Prints the figures; asserts nothing.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/panels/live_results.h"
#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PrintFigures(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("  %-34s median %7.1f ms  min %7.1f ms  max %7.1f ms  (%zu edits)\n", what,
                times[times.size() / 2], times.front(), times.back(), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Time the options panel's live results on a generated collection",
                 "varevor-live-bench"};
    std::string root;
    int edits = 20;
    app.add_option("--collection", root, "a directory made by varevor-generate-collection")
        ->required();
    app.add_option("--edits", edits, "edits of each kind to time")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    const varevor::SettingsContext context{
        std::filesystem::path(root) / "data",
        [](std::string_view title, std::string_view text) { std::cerr << title << ": " << text; }};
    if (varevor::ReadOptionInfo(context, stored) != varevor::SettingsFileState::Read) return 1;
    const std::string source(varevor::FieldText(stored.source));

    varevor::LiveResults live;
    const Clock::time_point opening = Clock::now();
    if (!live.Open(source, stored.selection)) {
        std::cerr << live.problem() << "\n";
        return 1;
    }
    const double openMs = MillisecondsSince(opening);
    varevor::SelectionSettings edited = stored.selection;
    const varevor::LiveOutcome& first = live.Update(edited);
    std::printf("Live results over %d candidates in %zu games (%s):\n", first.candidates,
                first.games.size(), source.c_str());
    std::printf("  %-34s %7.1f ms\n", "open (list source and 8 art dirs)", openMs);

    std::vector<double> cellEdits;
    for (int k = 0; k < edits; ++k) {
        edited.optionStruct.regionPoints[0] = k % 2 == 0 ? -50 : 10 + k;
        const Clock::time_point start = Clock::now();
        const varevor::LiveOutcome& outcome = live.Update(edited);
        cellEdits.push_back(MillisecondsSince(start));
        if (k == 0)
            std::printf("  first edit: %s\n",
                        varevor::ChangedGamesText(outcome.changedGames).c_str());
    }
    PrintFigures("edit of a region row's points", cellEdits);

    std::vector<double> ruleEdits;
    for (int k = 0; k < edits; ++k) {
        edited.releaseRules.keepGamesApart = !edited.releaseRules.keepGamesApart;
        const Clock::time_point start = Clock::now();
        live.Update(edited);
        ruleEdits.push_back(MillisecondsSince(start));
    }
    PrintFigures("edit of a release rule (regroups)", ruleEdits);
    return 0;
}
