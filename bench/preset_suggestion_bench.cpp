// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of telling a source's naming convention, as both programs do
// when a source is chosen or a dry run starts: the sample listing of a
// folder of real names and the detection over it, and the detection over
// each whole list of bench/data. Prints the figures; asserts nothing.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/name_lists.h"
#include "settings/naming_convention.h"
#include "settings/preset_suggestion.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A folder of `count` empty files named after the list's names, repeated
// with a number where the list is shorter.
std::filesystem::path MakeFolder(const std::filesystem::path& under,
                                 const std::vector<std::string>& names, int count) {
    const std::filesystem::path folder = under / "source";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i) % names.size()];
        const std::string copy = i < static_cast<int>(names.size())
                                     ? name
                                     : name + " " + std::to_string(i / names.size());
        std::ofstream(folder / (copy + ".zip"));
    }
    return folder;
}

// The names of a list of bench/data; empty when it cannot be read.
std::vector<std::string> ReadNames(const std::string& id) {
    varevor::bench::NameList list;
    std::string error;
    if (!varevor::bench::ReadNameList(VAREVOR_BENCH_DATA_DIR, id, list, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return list.names;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Time the naming-convention check of a source", "varevor-preset-suggestion-bench"};
    int files = 30000;
    int repeats = 21;
    app.add_option("--files", files, "files in the generated source folder")
        ->check(CLI::PositiveNumber);
    app.add_option("--repeats", repeats, "timed repeats")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    const char* lists[] = {"no-intro-nintendo-nes", "no-intro-nintendo-snes", "redump-sega-saturn",
                           "goodtools-atari-2600", "goodtools-sega-game-gear"};
    std::printf("Detection over whole lists:\n");
    for (const char* list : lists) {
        const std::vector<std::string> names = ReadNames(list);
        std::vector<double> times;
        varevor::NamingConvention found = varevor::NamingConvention::Unclear;
        for (int i = 0; i < repeats; ++i) {
            const Clock::time_point start = Clock::now();
            found = varevor::DetectNamingConvention(names);
            times.push_back(MillisecondsSince(start));
        }
        std::printf("  %-36s %6zu names  %-9s median %7.2f ms\n", list, names.size(),
                    found == varevor::NamingConvention::Unclear
                        ? "unclear"
                        : std::string(varevor::ConventionTitle(found)).c_str(),
                    Median(times));
    }

    std::string pattern =
        (std::filesystem::temp_directory_path() / "varevor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path scratch = pattern;
    const std::filesystem::path folder = MakeFolder(scratch, ReadNames(lists[0]), files);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const Clock::time_point start = Clock::now();
        const auto suggestion = varevor::SuggestPreset(varevor::SampleFileNames(folder), "classic");
        times.push_back(MillisecondsSince(start));
        if (!suggestion) std::printf("  (no suggestion)\n");
    }
    std::printf(
        "Source folder of %d files: sample of the first 2,000 and suggestion, median "
        "%.2f ms, max %.2f ms\n",
        files, Median(times), *std::max_element(times.begin(), times.end()));
    std::filesystem::remove_all(scratch);
    return 0;
}
