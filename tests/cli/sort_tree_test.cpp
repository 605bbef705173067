// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort over trees and archives: merged archives, --recursive,
// folders passed over or unreadable, and the file limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/run_lock.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/name_lists.h"

namespace varevor_test {
namespace {

// Merged archives of two games, made of their GoodTools names: the preset
// or varevor.toml says how archives are taken and how members are written,
// --archives and --repack say it for one run; a member that cannot be
// extracted is named with its archive and the run exits 1 with the rest
// copied; a link mode extracts the members and says so.
TEST_F(CliTest, MergedArchivesAreTakenApartAndTheirWinnersExtracted) {
    const fs::path merged = folder.Make("merged");
    const std::vector<MemberSpec> aero = FilesNamed(kAeroBlastersDumps);
    WriteArchive(merged / "Aero Blasters.zip", ArchiveMaker::LibarchiveZipStored, aero);
    WriteArchive(merged / "1941 - Counter Attack.7z", ArchiveMaker::Libarchive7z,
                 FilesNamed(k1941Dumps));
    const std::string aeroU = "Aero Blasters (U).pce";
    const std::string plain1941 = "1941 - Counter Attack (J) (SGX).pce";
    std::map<std::string, std::string> packed;
    for (const MemberSpec& member : aero) packed[member.name] = member.contents;
    for (const MemberSpec& member : FilesNamed(k1941Dumps)) packed[member.name] = member.contents;
    // The goodtools tables as the stored settings, for the runs without
    // --preset.
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    varevor::Preset goodtools;
    std::string error;
    ASSERT_TRUE(varevor::LoadPreset("goodtools", goodtools, error)) << error;
    varevor::ApplyPreset(goodtools, stored.selection);
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, stored));

    const std::set<std::string> files = {aeroU, plain1941};
    const std::set<std::string> zips = {"Aero Blasters (U).zip",
                                        "1941 - Counter Attack (J) (SGX).zip"};
    const std::set<std::string> whole = {"Aero Blasters.zip", "1941 - Counter Attack.7z"};
    const struct {
        const char* label;
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        std::set<std::string> entries;
        std::string said;  // a line of stderr
    } cases[] = {
        {"preset",
         nullptr,
         {"--preset", "goodtools"},
         files,
         "Among them: 2 archive members extracted from their archives"},
        {"preset, whole for this run",
         nullptr,
         {"--preset", "goodtools", "--archives", "whole"},
         whole,
         "Copy Complete: 2 files copied have been copied to " + destination.string()},
        {"stored whole", nullptr, {}, whole, ""},
        {"stored merged", "[scan]\narchives = \"merged\"\n", {}, files, ""},
        {"stored merged, whole for this run",
         "[scan]\narchives = \"merged\"\n",
         {"--archives", "whole"},
         whole,
         ""},
        {"stored whole, merged for this run", nullptr, {"--archives", "merged"}, files, ""},
        {"repacked", nullptr, {"--preset", "goodtools", "--repack", "zip"}, zips, ""},
        {"stored repack",
         "[scan]\narchives = \"merged\"\n[transfer]\nrepack = \"zip\"\n",
         {},
         zips,
         ""},
        {"stored repack, none for this run",
         "[scan]\narchives = \"merged\"\n[transfer]\nrepack = \"zip\"\n",
         {"--repack", "none"},
         files,
         ""},
        {"hard links",
         nullptr,
         {"--preset", "goodtools", "--mode", "hardlink"},
         files,
         "2 archive members were extracted, not linked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(data / "varevor.toml");
        if (c.sidecar != nullptr) WriteFile(data / "varevor.toml", c.sidecar);
        fs::remove_all(destination);
        fs::create_directories(destination);
        std::vector<std::string> args = {"sort", merged.string(), destination.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const CliResult result = Run(args);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(EntryNames(destination), c.entries) << result.err;
        for (const std::string& name : EntryNames(destination)) {
            const std::string bytes = ReadFile(destination / name);
            if (whole.count(name) != 0) {
                EXPECT_EQ(bytes, ReadFile(merged / name)) << name;
            } else if (files.count(name) != 0) {
                EXPECT_EQ(bytes, packed.at(name)) << name;
                EXPECT_EQ(fs::hard_link_count(destination / name), 1u) << name;
            }
        }
        if (!c.said.empty()) {
            const std::vector<std::string> lines = SplitLines(result.err);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.said), lines.end()) << result.err;
        }
    }

    // The clean dump's data damaged in its archive: it is refused by name,
    // the run goes on and exits 1.
    fs::remove(data / "varevor.toml");
    std::string bytes = ReadFile(merged / "Aero Blasters.zip");
    const std::size_t at = bytes.find(packed.at(aeroU)) + 100;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    WriteFile(merged / "Aero Blasters.zip", bytes);
    const Snapshot mergedBefore = TakeSnapshot(merged);
    fs::remove_all(destination);
    fs::create_directories(destination);
    const CliResult damaged =
        Run({"sort", merged.string(), destination.string(), "--preset", "goodtools"});
    EXPECT_EQ(damaged.exitCode, 1) << damaged.err;
    EXPECT_TRUE(Contains(damaged.err, "This file could not be copied:\n  Aero Blasters.zip :: " +
                                          aeroU + ": damaged archive: "))
        << damaged.err;
    EXPECT_EQ(EntryNames(destination), std::set<std::string>{plain1941});
    EXPECT_EQ(TakeSnapshot(merged), mergedBefore);
}

// Two merged archives that each hold "Z (U) (Disc 1).pce", with other data,
// under the stored classic tables: the whole-release rule chooses the discs
// of both, the destination holds one file of the name, and the run says
// which one it set aside, counts it once, before and after, and exits 1.
TEST_F(CliTest, TwoChosenFilesOfOneNameAreNotBothCopied) {
    const fs::path merged = folder.Make("merged");
    WriteArchive(merged / "Z.zip", ArchiveMaker::LibarchiveZip,
                 {{"Z (U) (Disc 1).pce", "the first archive's disc 1"},
                  {"Z (U) (Disc 2).pce", "the first archive's disc 2"}});
    WriteArchive(merged / "Z (Alt).zip", ArchiveMaker::LibarchiveZip,
                 {{"Z (U) (Disc 1).pce", "the second archive's disc 1"},
                  {"Z (J) (Disc 1).pce", "a Japanese disc 1"}});
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    stored.selection.optionStruct.extEnabled[1] = 1;
    varevor::SetFieldText(stored.selection.optionStruct.extension[1], "pce");
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, stored));
    const std::vector<std::string> args = {"sort", merged.string(), destination.string(),
                                           "--archives", "merged"};
    const std::string setAside =
        "Z (Alt).zip :: Z (U) (Disc 1).pce will not be copied: another chosen file has the same "
        "name in the destination (Z.zip :: Z (U) (Disc 1).pce)";

    std::vector<std::string> dryRun = args;
    dryRun.push_back("--dry-run");
    const CliResult preview = Run(dryRun);
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_TRUE(Contains(preview.err, "Warning: " + setAside)) << preview.err;
    EXPECT_TRUE(Contains(preview.err,
                         "Dry run - 2 files would be copied; nothing was copied\n"
                         "1 chosen file would not be copied: another chosen file "
                         "has the same name in the destination\n"))
        << preview.err;
    EXPECT_TRUE(EntryNames(destination).empty());

    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Warning: " + setAside)) << result.err;
    EXPECT_TRUE(Contains(result.err, "2 of 3 files copied to " + destination.string()))
        << result.err;
    EXPECT_TRUE(Contains(result.err,
                         "  Z (Alt).zip :: Z (U) (Disc 1).pce: another chosen file "
                         "has the same name in the destination\n"))
        << result.err;
    EXPECT_EQ(TakeSnapshot(destination),
              (Snapshot{{"Z (U) (Disc 1).pce", "the first archive's disc 1"},
                        {"Z (U) (Disc 2).pce", "the first archive's disc 2"}}));
    EXPECT_TRUE(Contains(ReadFile(data / "varevor.log"), setAside + "\n"));
}

// Names from the GoodTools lists of two systems (bench/data), as a
// collection kept in one folder per system.
const std::vector<std::string> kMasterSystem = {
    "Alex Kidd in Miracle World (UEB) (V1.1) [!].zip", "Alex Kidd in Miracle World (U) (V1.0).zip",
    "Alex Kidd in Miracle World (B) (V1.1) [p1][b1].zip", "Sonic The Hedgehog (UEB) [!].zip"};
const std::vector<std::string> kGameGear = {"Columns (UEB) [!].zip", "Columns (J) (V1.1).zip",
                                            "Sonic The Hedgehog (JU) (V1.0) [!].zip",
                                            "Sonic The Hedgehog (JE) (V1.1) [!].zip"};
constexpr const char* kMasterSystemFolder = "Sega - Master System";
constexpr const char* kGameGearFolder = "Sega - Game Gear";

// The last line of a text, without its line feed.
std::string LastLine(const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    return lines.empty() ? std::string() : lines.back();
}

// Archives of an extension the preset does not take and a folder of games,
// without --recursive: the log, results.txt, the JSON report and the closing
// line all say what was passed over, in the same words; --quiet keeps the
// closing line back, not the files.
TEST_F(CliTest, ArchivesAndAFolderNotEnteredAreSaidToBePassedOver) {
    for (const char* name : {"Game (U) [!].7z", "Other (J).7z"}) WriteFile(source / name, name);
    fs::create_directories(source / kMasterSystemFolder);
    for (const std::string& name : kMasterSystem) {
        WriteFile(source / kMasterSystemFolder / name, DistinctContents(name));
    }
    sourceBefore = TakeSnapshot(source);
    const fs::path json = scratch / "run.json";
    std::vector<std::string> args =
        SortArgs({"--preset", "classic", "--dry-run", "--json", json.string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string line =
        "Passed over: 3 files whose extension is not enabled (2 .7z, 1 .txt), 1 folder not "
        "entered (--recursive enters it)";
    EXPECT_EQ(LastLine(result.err), line) << result.err;
    EXPECT_EQ(LastLine(ReadFile(data / "varevor.log")), line);
    const std::string results = ReadFile(data / "results.txt");
    EXPECT_EQ(results.substr(results.size() - line.size() - 3), "\n\n" + line + "\n");
    // The candidates are the source's own files only.
    EXPECT_EQ(SplitLines(results).size(), 2 + SampleRomNames().size() + 2);
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("passed_over"),
              nlohmann::json::parse(
                  R"({"other_files": 3, "extensions": [{"extension": "7z", "files": 2},
                                                       {"extension": "txt", "files": 1}],
                      "directories_not_entered": 1, "unreadable_directories": 0,
                      "referenced_files": 0, "archive_members_not_taken": 0,
                      "other_containers": 0})"));
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    args.push_back("--quiet");
    const CliResult quiet = Run(args);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(LastLine(ReadFile(data / "varevor.log")), line);
}

// A run that finds nothing at all to sort says what it passed over and how
// to find it, before it ends as it always did; with --recursive the same
// collection is sorted. The classic preset takes ".zip" files only.
TEST_F(CliTest, NothingFoundSuggestsRecursiveAndTheExtensionTable) {
    fs::remove_all(source);
    fs::create_directories(source / kGameGearFolder);
    WriteFile(source / "Columns (UEB) [!].7z", "archive");
    for (const std::string& name : kGameGear)
        WriteFile(source / kGameGearFolder / name, DistinctContents(name));
    sourceBefore = TakeSnapshot(source);
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(),
                {"--preset", "classic", "--dry-run", "--csv", (scratch / "run.csv").string()});

    const CliResult flat = Run(args);

    EXPECT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_TRUE(
        Contains(flat.err, "Warning: Found no file to sort in " + source.string() +
                               ". Passed over: 1 file whose extension is not enabled (1 .7z), 1 "
                               "folder not entered (--recursive enters it)\n"
                               "Sort with --recursive to look into the folders; enable their "
                               "extensions in the extension table (a --preset, or \"varevor-cli "
                               "settings import\") to sort the files\n"))
        << flat.err;
    EXPECT_EQ(ReadFile(scratch / "run.csv"),
              "name,set,region,option,text,art,total,result,action,reason,art_slots,"
              "art_directories,directory,archive,member\r\n");

    args.push_back("--recursive");
    const CliResult recursive = Run(args);
    EXPECT_EQ(recursive.exitCode, 0) << recursive.err;
    EXPECT_FALSE(Contains(recursive.err, "Found no file")) << recursive.err;
    EXPECT_EQ(LastLine(recursive.err),
              "Passed over: 1 file whose extension is not enabled (1 .7z)");
    EXPECT_EQ(SplitLines(ReadFile(scratch / "run.csv")).size(), 1 + kGameGear.size());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

// A collection tree of one folder per system: with --recursive (or the
// desktop program's "Include subfolders" in varevor.toml) every folder's
// games are chosen among themselves - the same game in two systems has a
// winner in each - and every output names a file by its path below the
// source. Nothing is passed over, so nothing is said of it. With
// --folders-are-games each folder is one game.
TEST_F(CliTest, RecursiveSortChoosesInEveryFolderOfATree) {
    fs::remove_all(source);
    for (const auto& [folderName, names] :
         {std::pair{kMasterSystemFolder, kMasterSystem}, std::pair{kGameGearFolder, kGameGear}}) {
        fs::create_directories(source / folderName);
        for (const std::string& name : names)
            WriteFile(source / folderName / name, DistinctContents(name));
    }
    sourceBefore = TakeSnapshot(source);
    const fs::path json = scratch / "run.json";
    const fs::path csv = scratch / "run.csv";
    std::vector<std::string> args = SortArgs();
    // Without clone lists: what the lists add to the reports of a tree is
    // tested with the lists (tests/run/report/clone_list_report_test.cpp,
    // tests/run/select/game_groups_test.cpp).
    args.insert(args.end(), {"--preset", "goodtools", "--clone-list", "none", "--dry-run", "--json",
                             json.string(), "--csv", csv.string()});
    const std::string chosen =
        "WILL COPY |    30 ( 10/ 20/  0/  0)| Sega - Game Gear/Columns (UEB) [!].zip\n"
        "WILL COPY |    33 ( 13/ 20/  0/  0)| Sega - Game Gear/Sonic The Hedgehog (JU) (V1.0) "
        "[!].zip\n"
        "WILL COPY |    30 ( 10/ 20/  0/  0)| Sega - Master System/Alex Kidd in Miracle World "
        "(UEB) (V1.1) [!].zip\n"
        "WILL COPY |    30 ( 10/ 20/  0/  0)| Sega - Master System/Sonic The Hedgehog (UEB) "
        "[!].zip\n";
    const auto chosenLines = [](const std::string& results) {
        std::string lines;
        for (const std::string& line : SplitLines(results)) {
            if (line.rfind("WILL COPY", 0) == 0) lines += line + "\n";
        }
        return lines;
    };

    args.push_back("--recursive");
    const CliResult result = Run(args);
    args.pop_back();

    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string results = ReadFile(data / "results.txt");
    EXPECT_EQ(chosenLines(results), chosen);
    EXPECT_EQ(SplitLines(results).size(), 2 + kMasterSystem.size() + kGameGear.size());
    for (const std::string& file : {results, ReadFile(data / "varevor.log"), result.err}) {
        EXPECT_FALSE(Contains(file, "Passed over")) << file;
    }
    EXPECT_TRUE(Contains(ReadFile(data / "varevor.log"),
                         " File: Sega - Game Gear/Columns (J) (V1.1).zip\n"));
    std::set<std::pair<std::string, std::string>> jsonFiles;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    for (const nlohmann::json& candidate : report.at("candidates")) {
        jsonFiles.emplace(candidate.at("directory").get<std::string>(),
                          candidate.at("name").get<std::string>());
    }
    std::set<std::pair<std::string, std::string>> created;
    for (const std::string& name : kMasterSystem) created.insert({kMasterSystemFolder, name});
    for (const std::string& name : kGameGear) created.insert({kGameGearFolder, name});
    EXPECT_EQ(jsonFiles, created);
    std::set<std::pair<std::string, std::string>> csvFiles;
    const std::vector<std::string> csvLines = SplitLines(ReadFile(csv));
    for (std::size_t k = 1; k < csvLines.size(); ++k) {
        // No name here holds a comma or a quote: the folder is the last
        // field but the archive and member, empty for files.
        const std::string line = csvLines[k].substr(0, csvLines[k].size() - 1);
        ASSERT_EQ(line.substr(line.size() - 2), ",,") << line;
        const std::string folderField = line.substr(0, line.size() - 2);
        const std::size_t comma = folderField.rfind(',');
        csvFiles.insert({folderField.substr(comma + 1), line.substr(0, line.find(','))});
    }
    EXPECT_EQ(csvFiles, created);

    // The desktop program's choice is the default; --no-recursive overrides it.
    WriteFile(data / "varevor.toml", "[scan]\nrecursive = true\n");
    const CliResult stored = Run(args);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(chosenLines(ReadFile(data / "results.txt")), chosen);
    args.push_back("--no-recursive");
    const CliResult flat = Run(args);
    EXPECT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_EQ(chosenLines(ReadFile(data / "results.txt")), "");
    EXPECT_EQ(LastLine(flat.err), "Passed over: 2 folders not entered (--recursive enters them)");
    // With --folders-are-games each system folder is one game of its own.
    args.push_back("--folders-are-games");
    const CliResult games = Run(args);
    EXPECT_EQ(games.exitCode, 0) << games.err;
    const std::vector<std::string> gameLines = SplitLines(ReadFile(data / "results.txt"));
    ASSERT_EQ(gameLines.size(), 4u);
    EXPECT_EQ(gameLines[2].substr(gameLines[2].find("| ", 11)), "| Sega - Game Gear");
    EXPECT_EQ(gameLines[3].substr(gameLines[3].find("| ", 11)), "| Sega - Master System");
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);

    const CliResult show = Run({"settings", "show"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_TRUE(Contains(show.out, "\n  Include subfolders:   on\n")) << show.out;
    EXPECT_TRUE(
        Contains(show.out, "\n  Game folders:         folders holding a file of their own name\n"))
        << show.out;
}

// A folder the walk cannot read is said like an unreadable source, and the
// run, which could not look at everything, exits 1; the rest of the tree is
// sorted. A path longer than the system takes cannot be opened, whoever runs
// the program.
TEST_F(CliTest, FolderBelowTheSourceThatCannotBeReadExitsOne) {
    StoreSampleSettings();
    // Folders one inside the other until a path passes PATH_MAX, made by
    // relative names: the last one cannot be opened by its path.
    const std::string level(200, 'd');
    std::vector<int> chain{::open(source.c_str(), O_RDONLY | O_DIRECTORY)};
    // Removed by the same relative names: no path of the tree's depth is
    // ever used.
    struct RemoveChain {
        std::vector<int>& chain;
        const std::string& level;
        ~RemoveChain() {
            for (std::size_t k = chain.size() - 1; k > 0; --k) {
                ::close(chain[k]);
                ::unlinkat(chain[k - 1], level.c_str(), AT_REMOVEDIR);
            }
            ::close(chain[0]);
        }
    } removeChain{chain, level};
    std::string deepest = source.string();
    while (deepest.size() < PATH_MAX) {
        ASSERT_EQ(::mkdirat(chain.back(), level.c_str(), 0755), 0);
        const int next = ::openat(chain.back(), level.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        chain.push_back(next);
        deepest += "/" + level;
    }
    std::vector<std::string> args = SortArgs({"--recursive"});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(
        result.err, "Warning: Could not read the directory " + deepest + ": File name too long\n"))
        << result.err;
    EXPECT_EQ(LastLine(result.err),
              "Passed over: 1 file whose extension is not enabled (1 .txt), 1 folder that could "
              "not be read");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
}

// Text the user typed is shown with its control characters escaped, so that
// no escape sequence reaches the terminal through a message.
// The real name lists of bench/data, 28,898 names.
const char* const kNameListFiles[] = {
    "goodtools-atari-2600.txt.gz",     "goodtools-nec-pc-engine.txt.gz",
    "goodtools-sega-game-gear.txt.gz", "goodtools-sega-master-system.txt.gz",
    "no-intro-nintendo-gba.txt.gz",    "no-intro-nintendo-nes.txt.gz",
    "no-intro-nintendo-snes.txt.gz",   "redump-sega-cd.txt.gz",
    "redump-sega-saturn.txt.gz",
};

// A tree beyond the classic limit of 50000 files, made of the real name
// lists (two copies of each, one folder per list and copy): a --recursive
// run takes every file, scores every folder and mirrors every one in the
// destination with its chosen files.
TEST_F(CliTest, RecursiveRunTakesEveryFileOfATreeBeyondTheClassicLimit) {
    const fs::path tree = folder.Make("tree");
    std::map<std::string, int> files;
    for (const char* list : kNameListFiles) {
        const std::vector<std::string> names = NameList(list);
        for (const char* copy : {"1", "2"}) {
            const std::string name =
                std::string(list).substr(0, std::strlen(list) - 7) + " " + copy;
            fs::create_directories(tree / name);
            for (const std::string& game : names)
                std::ofstream(tree / name / (game + ".zip")).flush();
            files[name] = static_cast<int>(names.size());
        }
    }
    int total = 0;
    for (const auto& folderFiles : files) total += folderFiles.second;
    ASSERT_GT(total, varevor::MAX_ROM_FILES);
    const fs::path json = scratch / "run.json";

    const CliResult result = Run({"sort", "--source", tree.string(), "--destination",
                                  destination.string(), "--recursive", "--json", json.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(Contains(result.err, "ignored")) << result.err;
    EXPECT_FALSE(Contains(ReadFile(data / "results.txt"), "Left out"));
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_FALSE(report.contains("left_out"));
    std::map<std::string, int> scored;
    std::map<std::string, int> chosen;
    for (const nlohmann::json& candidate : report.at("candidates")) {
        const std::string directory = candidate.at("directory");
        ++scored[directory];
        if (candidate.at("result") == "will_copy") ++chosen[directory];
    }
    EXPECT_EQ(scored, files);
    std::map<std::string, int> copied;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(destination)) {
        if (entry.is_regular_file()) ++copied[entry.path().parent_path().filename().string()];
    }
    EXPECT_EQ(copied.size(), files.size());
    EXPECT_EQ(copied, chosen);
}

// Whether a run is cut at a limit: only a flat run by the classic settings
// is, unless varevor.toml's [scan] file_limit says otherwise; the warning
// names the limit the run took.
TEST_F(CliTest, FileLimitFollowsThePresetAndTheSidecar) {
    const fs::path flat = folder.Make("flat");
    const int kFiles = varevor::MAX_ROM_FILES + 1;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(flat / ("Game " + std::to_string(100000 + i) + ".zip")).flush();
    const struct {
        const char* label;
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        const char* warning;  // nullptr: every file taken
    } cases[] = {
        {"classic", nullptr, {}, "1 matching file was ignored: a run takes at most 50000 files"},
        {"stored no-intro", "[preset]\nname = \"no-intro\"\n", {}, nullptr},
        {"stored classic",
         "[preset]\nname = \"classic\"\nchanged = true\n",
         {},
         "1 matching file was ignored: a run takes at most 50000 files"},
        {"given no-intro", nullptr, {"--preset", "no-intro"}, nullptr},
        {"no limit", "[scan]\nfile_limit = \"none\"\n", {}, nullptr},
        {"a number",
         "[scan]\nfile_limit = 40000\n",
         {"--preset", "no-intro"},
         "10001 matching files were ignored: a run takes at most 40000 files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(data / "varevor.toml");
        if (c.sidecar != nullptr) WriteFile(data / "varevor.toml", c.sidecar);
        std::vector<std::string> args = {"sort",          "--source",           flat.string(),
                                         "--destination", destination.string(), "--dry-run"};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const CliResult result = Run(args);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (c.warning != nullptr) {
            EXPECT_TRUE(Contains(result.err, std::string("Warning: ") + c.warning)) << result.err;
            // The summary names the same limit: "... at most 40000 files".
            const std::string warning = c.warning;
            const std::string limit = warning.substr(warning.find("at most ") + 8);
            EXPECT_TRUE(Contains(result.err, " beyond the limit of " + limit +
                                                 " a run takes: neither scored nor copied"))
                << result.err;
        } else {
            EXPECT_FALSE(Contains(result.err, "ignored")) << result.err;
        }
        // The limit is read, never written; the user's text stays as it was
        // (the first-start note may add that it was told, at the end).
        if (c.sidecar != nullptr) {
            std::string kept = ReadFile(data / "varevor.toml");
            const std::string told = "\n[notes]\nfirst_start_told = true\n";
            if (kept.size() > told.size() &&
                kept.compare(kept.size() - told.size(), told.size(), told) == 0)
                kept.resize(kept.size() - told.size());
            EXPECT_EQ(kept, c.sidecar);
        }
    }
}

}  // namespace
}  // namespace varevor_test
