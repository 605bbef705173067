// SPDX-License-Identifier: GPL-3.0-or-later
// How long loading the clone lists and choosing one in auto takes for a
// collection of real names: each name list of bench/data in a folder of
// its own ("roms/<id>"), all chosen in one call as a run does, best of
// --repeat runs.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/name_lists.h"
#include "settings/clone_lists.h"

int main(int argc, char** argv) {
    CLI::App app{"Times loading the clone lists and choosing one per folder in auto"};
    int repeat = 5;
    app.add_option("--repeat", repeat, "runs to take the best of")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::vector<varevor::Candidate> candidates;
    for (const std::string& id : varevor::bench::KnownNameLists()) {
        varevor::bench::NameList list;
        std::string error;
        if (!varevor::bench::ReadNameList(VAREVOR_BENCH_DATA_DIR, id, list, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const std::string& name : list.names)
            candidates.emplace_back(name + ".zip", "roms/" + id);
    }
    varevor::CloneListSetting setting;
    setting.mode = varevor::CloneListSetting::Mode::Auto;
    const std::filesystem::path noData =
        std::filesystem::temp_directory_path() / "varevor-bench-none";
    std::map<std::string, varevor::ChosenCloneList> chosen;
    // The best time of repeat calls over these candidates.
    const auto time = [&](const std::vector<varevor::Candidate>& over) {
        double best = 1e9;
        for (int i = 0; i < repeat; ++i) {
            std::vector<std::string> problems;
            const auto start = std::chrono::steady_clock::now();
            chosen = varevor::ChooseCloneLists(setting, over, noData, problems);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
            for (const std::string& problem : problems)
                std::fprintf(stderr, "%s\n", problem.c_str());
        }
        return best;
    };
    const double oneName = time({candidates.front()});
    const double best = time(candidates);
    for (const auto& [folder, list] : chosen) {
        std::printf("%-36s %s: %s\n", folder.c_str(),
                    list.list ? list.list->name.c_str() : "(none)", list.how.c_str());
    }
    std::printf("%zu names in %zu folders: lists loaded and chosen in %.1f ms (best of %d)\n",
                candidates.size(), chosen.size(), best, repeat);
    std::printf("one name in one folder (the loading alone, nearly): %.1f ms\n", oneName);
    return 0;
}
