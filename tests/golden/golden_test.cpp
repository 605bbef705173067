// SPDX-License-Identifier: GPL-3.0-or-later
// Golden runs: the whole sorting run, as the command line makes it, over
// large collections of real names (bench/data), with everything it writes
// compared byte for byte with the expected files in tests/golden/expected/.
//
// Each run builds its collection and art directories in a temporary folder,
// saves its stored settings there as the desktop program does at its exit
// ("varevor.dat" and "varevor.toml"), then starts varevor-cli in that folder
// and pins:
//   varevor.dat, varevor.toml   the saved settings (after the run, which must
//                               leave them as they were)
//   varevor.log, results.txt    the run's log and results report
//   report.json, report.csv     the --json and --csv reports
//   messages.txt                the exit status, stderr, and stdout (named
//                               by reference when it is results.txt)
//   destination.txt             for a copying run: the files copied, with
//                               their sizes
// Every path in the settings is relative to the run's folder, so nothing
// the program writes holds the temporary folder's name; should a path ever
// be made absolute, the folder's path is replaced by "<run folder>" in the
// texts before they are compared. The JSON report names the program's
// version and the date of the run: those two values become "<version>" and
// "<date>". Nothing else is normalised.
//
// After an intended change of what the program writes, rewrite the expected
// files and review the difference with git:
//
//     VAREVOR_UPDATE_GOLDEN=1 build/tests/golden/varevor_golden_tests
//
// (or VAREVOR_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenRun). Each
// expected file is the whole text, gzip-compressed: `zcat` shows it. On a
// difference the test names the first differing line (or byte) and keeps the
// run's outputs in a folder it names.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/golden/golden_collection.h"
#include "tests/golden/golden_files.h"
#include "tests/golden/golden_settings.h"
#include "tests/support/cli_process.h"
#include "tests/support/fixture_files.h"

namespace varevor_golden {
namespace {

namespace fs = std::filesystem;
using varevor::ReleaseRules;

const fs::path kExpectedDirectory = VAREVOR_GOLDEN_EXPECTED_DIR;
const fs::path kNameLists = VAREVOR_BENCH_DATA_DIR;

struct GoldenCase {
    const char* name;
    CollectionPlan collection;
    StoredSettings settings;
    std::string preset;  // --preset of the command line; empty: the stored settings
    bool copy = false;   // copy the chosen files (--report --yes) instead of a dry run
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// Own tables for GoodTools names: points added up, region, option and text
// codes all as wildcard patterns, text compared without letter case,
// exclusions in every table, the point cutoff on, art in total from three
// directories (a fourth is switched off, a fifth is missing), and release
// rules that keep PAL dumps and hacks apart as games of their own.
GoldenCase AtariOwnTables() {
    GoldenCase c;
    c.name = "atari_own_tables";
    c.collection.lists = {"goodtools-atari-2600.txt.gz"};
    c.collection.everyOtherGame = true;
    c.collection.extensions = {{"zip", 60}, {"7z", 20}, {"ZIP", 10}, {"bin", 10}};
    c.collection.otherFiles = {"readme.txt", "Game List.zip.txt"};
    c.collection.directories = {"Not A Game (1983).zip"};
    OwnTables t;
    t.extensions = {{"zip", true}, {"7z", true}, {"bin", false}, {"a26", true}};
    t.regions = {
        {"*U*", 10}, {"E*", 6},    {"PAL*", -4}, {"J*", 3},           {"*Hack*", 0, false, true},
        {"19??", 2}, {"Atari", 1}, {"", 0},      {"Prototype*", -15}, {"SECAM", 0, false, true}};
    t.regionDefault = {"", 0};
    t.options = {
        {"!", 20},  {"", 18},   {"a*", -1}, {"b*", 0, false, true}, {"h*", -30}, {"o*", -40},
        {"f*", -4}, {"p*", -7}, {"t*", -6}, {"x*", 0, false, true}};
    t.optionDefault = {"", 18};
    t.texts = {{"*demo*", 0, false, true},
               {"pac*", 5},
               {"Space*", 3},
               {"*adventure*", 4},
               {"tennis", -2},
               {"", 0, false},
               {"River Raid", 6},
               {"*Kong*", 0, false, true}};
    t.sumPoints = true;
    t.regionWildcards = true;
    t.optionWildcards = true;
    t.textWildcards = true;
    t.textCaseSensitive = false;
    c.settings.tables = t;
    c.settings.releases = ReleaseRules{true, true, {"PAL", "*Hack"}, true};
    c.settings.art = {{0, "art/boxes", 20, true, 40},
                      {1, "art/disabled", 10, false, 50},
                      {2, "art/snaps", 7, true, 30},
                      {4, "art/missing", 5, true, 0, false},
                      {6, "art/titles", 3, true, 50}};
    c.settings.artInTotal = true;
    c.settings.cutoffOn = true;
    c.settings.cutoff = 15;
    c.settings.expandedPanel = true;
    c.settings.source = "roms";
    c.settings.destination = "best";
    c.settings.originName = "goodtools";
    c.settings.originChanged = true;
    return c;
}

// The no-intro preset stored as the settings, with art first from two
// directories and the cutoff switched off (its value still stored).
GoldenCase GbaNoIntro() {
    GoldenCase c;
    c.name = "gba_no_intro";
    c.collection.lists = {"no-intro-nintendo-gba.txt.gz"};
    c.collection.extensions = {{"zip", 80}, {"7z", 20}};
    c.settings.preset = "no-intro";
    c.settings.art = {{0, "art/boxarts", 20, true, 50}, {3, "art/logos", 5, true, 20}};
    c.settings.cutoff = 3;
    c.settings.source = "gba";
    c.settings.originName = "no-intro";
    return c;
}

// The stored settings are the built-in defaults; the command line scores by
// the goodtools preset instead, with its game-splitting tags ("[S]",
// "(SGX)") on Game Gear, Master System and PC Engine names, and with its
// art points added to the total. Art clears exclusions; the cutoff keeps
// only files above zero.
GoldenCase SegaNecGoodtoolsPreset() {
    GoldenCase c;
    c.name = "sega_nec_goodtools_preset";
    c.collection.lists = {"goodtools-sega-game-gear.txt.gz", "goodtools-sega-master-system.txt.gz",
                          "goodtools-nec-pc-engine.txt.gz"};
    c.collection.extensions = {{"zip", 70}, {"7z", 30}};
    // The preset looks into archives: these are real ones of one dump each.
    c.collection.memberExtensions = {"gg", "sms", "pce"};
    c.settings.art = {{1, "art/screens", 10, true, 35}, {7, "art/manuals", 1, true, 10}};
    c.settings.artClearsExclusion = true;
    c.settings.cutoffOn = true;
    c.settings.cutoff = 0;
    c.settings.source = "8bit";
    c.preset = "goodtools";
    return c;
}

// The classic preset (the defaults row for row, whole disc releases only)
// stored as the settings, over No-Intro names it barely knows: most names
// take the DEFAULT rows. ".7z" files are not among its extensions.
GoldenCase SnesClassic() {
    GoldenCase c;
    c.name = "snes_classic";
    c.collection.lists = {"no-intro-nintendo-snes.txt.gz"};
    c.collection.extensions = {{"zip", 90}, {"7z", 10}};
    c.settings.preset = "classic";
    c.settings.art = {{0, "art/covers", 20, true, 30}, {2, "art/carts", 5, true, 30}};
    c.settings.cutoffOn = true;
    c.settings.cutoff = 10;
    c.settings.source = "snes";
    c.settings.originName = "classic";
    return c;
}

// Disc images under own tables: the highest matching row counts, codes are
// compared exactly, text with letter case; whole disc releases and the
// plain release are preferred. This run copies the chosen files.
GoldenCase DiscsOwnTablesCopy() {
    GoldenCase c;
    c.name = "discs_own_tables_copy";
    c.collection.lists = {"redump-sega-saturn.txt.gz", "redump-sega-cd.txt.gz"};
    c.collection.extensions = {{"chd", 75}, {"cue", 20}, {"iso", 5}};
    c.collection.otherFiles = {"Sonic CD (USA).bin", "index.txt"};
    OwnTables t;
    t.extensions = {{"chd", true}, {"iso", false}, {"cue", true}};
    t.regions = {
        {"USA", 10},    {"Europe", 7}, {"Japan", 4},      {"Beta", 0, false, true},   {"Korea", 2},
        {"Germany", 5}, {"Rev A", 1},  {"Japan, USA", 9}, {"Sample", 0, false, true}, {"", 3}};
    t.regionDefault = {"", 2};
    t.options = {{"", 5}, {"emu", 0, false, true}};
    t.optionDefault = {"", 0};
    t.texts = {{"Sega Ages", 3},
               {"sega ages", 9},
               {"Demo", 0, false, true},
               {"Taikenban", 0, false, true},
               {"Panzer Dragoon", 6}};
    c.settings.tables = t;
    c.settings.releases = ReleaseRules{true, false, {}, true};
    c.settings.art = {{0, "art/fronts", 20, true, 40}, {5, "art/backs", 1, true, 25}};
    c.settings.artClearsExclusion = true;
    c.settings.cutoffOn = true;
    c.settings.cutoff = 2;
    c.settings.source = "discs";
    c.settings.destination = "chosen";
    c.settings.originName = "";
    c.copy = true;
    return c;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Names and sizes of the files directly in a directory, sorted by name.
std::string ListingWithSizes(const fs::path& directory) {
    std::string listing;
    for (const std::string& name : varevor_test::EntryNames(directory)) {
        std::error_code error;
        const auto size = fs::file_size(directory / name, error);
        listing += name + "\t" + (error ? std::string("?") : std::to_string(size)) + "\n";
    }
    return listing;
}

bool Updating() {
    const char* update = std::getenv("VAREVOR_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, WritesExactlyTheExpectedFiles) {
    const GoldenCase& c = GetParam();
    varevor_test::TempFolder folder;
    const fs::path root = folder.path();
    const fs::path data = folder.Make("data");
    const fs::path reports = folder.Make("reports");
    const fs::path scratch = folder.Make("scratch");

    const int roms = MakeCollection(c.collection, c.settings, kNameLists, root);
    ASSERT_GT(roms, 2000) << "a golden run needs a large collection";
    if (!c.settings.destination.empty()) fs::create_directories(root / c.settings.destination);
    const std::string saveError = SaveStoredSettings(c.settings, data);
    ASSERT_EQ(saveError, "");
    const varevor_test::Snapshot sourceBefore =
        varevor_test::TakeSnapshot(root / c.settings.source);

    std::vector<std::string> args = {"--data-dir", "data", "sort"};
    if (!c.preset.empty()) args.insert(args.end(), {"--preset", c.preset});
    if (c.copy) {
        args.insert(args.end(), {"--report", "--yes"});
    } else {
        args.push_back("--dry-run");
    }
    args.insert(args.end(), {"--json", "reports/report.json", "--csv", "reports/report.csv"});
    varevor_test::Launch launch;
    launch.workingDirectory = root;
    const varevor_test::CliResult run = varevor_test::RunCli(scratch, args, launch);
    ASSERT_GE(run.exitCode, 0) << "varevor-cli did not run";
    EXPECT_EQ(varevor_test::TakeSnapshot(root / c.settings.source), sourceBefore)
        << "the source directory was changed";

    struct Output {
        std::string file;
        std::string bytes;
        bool binary = false;
    };
    std::vector<Output> outputs = {
        {"varevor.dat", varevor_test::ReadFile(data / "varevor.dat"), true},
        {"varevor.toml", varevor_test::ReadFile(data / "varevor.toml")},
        {"varevor.log", varevor_test::ReadFile(data / "varevor.log")},
        {"results.txt", varevor_test::ReadFile(data / "results.txt")},
        {"report.json", varevor_test::ReadFile(reports / "report.json")},
        {"report.csv", varevor_test::ReadFile(reports / "report.csv")},
    };
    const std::string& results = outputs[3].bytes;
    std::string messages =
        "exit status: " + std::to_string(run.exitCode) + "\nstderr:\n" + run.err + "stdout:\n" +
        (!run.out.empty() && run.out == results ? "(the text of results.txt)\n" : run.out);
    outputs.push_back({"messages.txt", messages});
    if (c.copy) {
        const fs::path destination = root / c.settings.destination;
        outputs.push_back({"destination.txt", ListingWithSizes(destination)});
        for (const std::string& name : varevor_test::EntryNames(destination)) {
            EXPECT_EQ(varevor_test::ReadFile(destination / name),
                      varevor_test::ReadFile(root / c.settings.source / name))
                << name << " is no copy of its source";
        }
    }
    for (Output& output : outputs) {
        if (output.binary) continue;
        ReplaceAll(output.bytes, fs::weakly_canonical(root).string(), "<run folder>");
        ReplaceAll(output.bytes, root.string(), "<run folder>");
        output.bytes = std::regex_replace(output.bytes, std::regex(R"("version": "[^"]*")"),
                                          R"("version": "<version>")");
        output.bytes = std::regex_replace(output.bytes, std::regex(R"("date": "[^"]*")"),
                                          R"("date": "<date>")");
    }

    const fs::path expectedDirectory = kExpectedDirectory / c.name;
    std::vector<std::string> differing;
    for (const Output& output : outputs) {
        const fs::path expectedPath = expectedDirectory / (output.file + ".gz");
        const std::optional<std::string> expected = ReadCompressed(expectedPath);
        if (expected && *expected == output.bytes) continue;
        if (Updating()) {
            EXPECT_EQ(WriteCompressed(expectedPath, output.bytes), "");
            std::cout << "rewrote " << expectedPath.string() << "\n";
            continue;
        }
        differing.push_back(output.file);
        if (!expected) {
            ADD_FAILURE() << "no expected file " << expectedPath.string()
                          << "; VAREVOR_UPDATE_GOLDEN=1 writes it";
        } else {
            ADD_FAILURE() << output.file << " differs from " << expectedPath.string() << ": "
                          << DescribeDifference(*expected, output.bytes, output.binary);
        }
    }
    if (!differing.empty()) {
        // The outputs stay for a closer look; the temporary folder goes.
        std::string kept = (fs::temp_directory_path() / "varevor-golden-XXXXXX").string();
        if (::mkdtemp(kept.data()) != nullptr) {
            for (const Output& output : outputs) {
                varevor_test::WriteFile(fs::path(kept) / output.file, output.bytes);
            }
            ADD_FAILURE() << "the outputs of " << c.name << " are kept in " << kept;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Collections, GoldenRun,
                         ::testing::Values(AtariOwnTables(), GbaNoIntro(), SegaNecGoodtoolsPreset(),
                                           SnesClassic(), DiscsOwnTablesCopy()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace varevor_golden
