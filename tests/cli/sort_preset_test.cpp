// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort --preset: the presets' scoring, log and report.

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

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/run_lock.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

// Names whose outcome depends on what the classic settings leave alone:
// equal points decided by sort order, untagged names with a dot, a revision,
// a variant with an extra tag and a game-boy-color tag.
const std::vector<std::string> kClassicFixture = {
    "Dr. Mario.zip",
    "Dr. Robotnik.zip",
    "BIOS V1.30.zip",
    "BIOS V1.40.zip",
    "Sonic (USA) (Rev 1).zip",
    "Sonic (USA).zip",
    "Sonic (Japan) (Beta).zip",
    "Sonic (USA) (Sega Channel).zip",
    "Tetris DX (U) [C][!].zip",
    "Tetris DX (U) [!].zip",
    "Tetris DX (J) [b1].zip",
    "Pac-Man (U) [a1].zip",
};

TEST_F(CliTest, ClassicPresetReproducesTodaysLogAndReport) {
    fs::remove_all(source);
    fs::create_directories(source);
    for (const std::string& name : kClassicFixture) WriteFile(source / name, name);
    std::vector<std::string> args = {"sort", "--source", source.string(), "--dry-run"};

    // Today's behaviour: the built-in defaults with every release rule off.
    WriteFile(data / "varevor.toml", "[releases]\nwhole_disc_releases = false\n");
    ASSERT_EQ(Run(args).exitCode, 0);
    const std::string todaysLog = ReadFile(data / "varevor.log");
    const std::string todaysReport = ReadFile(data / "results.txt");
    ASSERT_FALSE(todaysReport.empty());

    args.insert(args.end(), {"--preset", "classic"});
    const CliResult classic = Run(args);
    EXPECT_EQ(classic.exitCode, 0) << classic.err;
    EXPECT_EQ(ReadFile(data / "varevor.log"), todaysLog);
    EXPECT_EQ(ReadFile(data / "results.txt"), todaysReport);

    // The fixture does tell the rules apart.
    args.back() = "goodtools";
    ASSERT_EQ(Run(args).exitCode, 0);
    EXPECT_NE(ReadFile(data / "results.txt"), todaysReport);
    // The preset looks into the archives: what it read is kept in the catalog.
    EXPECT_EQ(EntryNames(data), (std::set<std::string>{"catalog.sqlite", "results.txt",
                                                       "varevor.log", "varevor.toml"}))
        << "a preset run writes no settings";
}

// A dry run over names of one convention, with tables made for another,
// says once which preset scores them (with --recursive, the names of the
// folders below count too); a run that copies, a quiet one and one whose
// preset fits say nothing.
TEST_F(CliTest, DryRunSuggestsThePresetThatFitsTheNames) {
    const std::string note =
        "Note: The names look like No-Intro names: --preset no-intro scores them by that "
        "convention.\n";
    const std::string goodToolsNote =
        "Note: The names look like GoodTools names: --preset goodtools scores them by that "
        "convention.\n";
    const std::vector<std::string> noIntro = {"Sonic (USA).zip", "Sonic (Japan).zip",
                                              "Sonic (USA) (Rev 1).zip", "Tetris (World).zip"};
    const std::vector<std::string> goodTools = {"Aladdin (U) [!].zip", "Aladdin (J).zip",
                                                "Aladdin (UEB) [!].zip", "Tetris (W) [b1].zip"};
    const struct {
        const char* what;
        const std::vector<std::string>* names;
        const char* storedPreset;  // the [preset] of varevor.toml, nullptr for none
        std::vector<std::string> args;
        std::string expected;     // the note, "" for none
        const char* folder = "";  // where below the source the names are
    } cases[] = {
        {"defaults", &noIntro, nullptr, {"--dry-run"}, note},
        {"another stored preset", &noIntro, "goodtools", {"--dry-run"}, note},
        {"GoodTools names", &goodTools, "classic", {"--dry-run"}, goodToolsNote},
        {"the fitting preset given", &noIntro, nullptr, {"--dry-run", "--preset", "no-intro"}, ""},
        {"the fitting preset stored", &noIntro, "no-intro", {"--dry-run"}, ""},
        {"quiet", &noIntro, nullptr, {"--dry-run", "-q"}, ""},
        {"a run that copies", &noIntro, nullptr, {}, ""},
        {"a tree with --recursive", &noIntro, nullptr, {"--dry-run", "--recursive"}, note, "snes"},
        {"a tree without --recursive", &noIntro, nullptr, {"--dry-run"}, "", "snes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(source);
        fs::remove_all(destination);
        fs::remove_all(data);
        fs::create_directories(source);
        fs::create_directories(destination);
        fs::create_directories(data);
        fs::create_directories(source / c.folder);
        for (const std::string& name : *c.names) WriteFile(source / c.folder / name, name);
        if (c.storedPreset != nullptr) {
            WriteFile(data / "varevor.toml",
                      std::string("[preset]\nname = '") + c.storedPreset + "'\n");
        }
        const CliResult result = Run(SortArgs(c.args));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::size_t at = result.err.find("Note: The names look like");
        const std::string said = at == std::string::npos
                                     ? std::string()
                                     : result.err.substr(at, result.err.find('\n', at) + 1 - at);
        EXPECT_EQ(said, c.expected) << result.err;
        if (at != std::string::npos) {
            EXPECT_EQ(result.err.find("Note: The names look like", at + 1), std::string::npos);
        }
    }
}

TEST_F(CliTest, NoIntroPresetCopiesWholeReleasesAndPlainLatestReleases) {
    fs::remove_all(source);
    fs::create_directories(source);
    const std::vector<std::string> names = {"Final Fantasy VII (USA) (Disc 1).chd",
                                            "Final Fantasy VII (USA) (Disc 2).chd",
                                            "Final Fantasy VII (Europe) (Disc 1).chd",
                                            "Final Fantasy VII (Europe) (Disc 2).chd",
                                            "Sonic (USA) (Sega Channel).zip",
                                            "Sonic (USA).zip",
                                            "Sonic (USA) (Rev 1).zip",
                                            "Sonic (Japan).zip",
                                            "Sonic (USA) (Beta).zip",
                                            "Dr. Mario.7z",
                                            "Dr. Robotnik.7z"};
    for (const std::string& name : names) WriteFile(source / name, name);

    const CliResult result = Run({"sort", "--source", source.string(), "--destination",
                                  destination.string(), "--preset", "no-intro"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(EntryNames(destination),
              (std::set<std::string>{
                  "Final Fantasy VII (USA) (Disc 1).chd", "Final Fantasy VII (USA) (Disc 2).chd",
                  "Sonic (USA) (Rev 1).zip", "Dr. Mario.7z", "Dr. Robotnik.7z"}));
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
    EXPECT_FALSE(fs::exists(data / "varevor.toml"));
}

// One title spelled with a composed "é", a decomposed one and in upper case
// is one game under the naming presets and three under classic; Latin-1
// names (no UTF-8) keep the byte rules under every preset.
TEST_F(CliTest, PresetsCompareNamesAsTextAndClassicAsBytes) {
    fs::remove_all(source);
    fs::create_directories(source);
    const std::string composed = "Pok\xC3\xA9mon Pinball (USA).zip";
    const std::string decomposed = "Poke\xCC\x81mon Pinball (Japan).zip";
    const std::string upper = "POK\xC3\x89MON PINBALL (Europe).zip";
    const std::string latinLower = "Caf\xE9 Quest (USA).zip";
    const std::string latinUpper = "CAF\xC9 QUEST (Europe).zip";
    for (const std::string& name : {composed, decomposed, upper, latinLower, latinUpper}) {
        WriteFile(source / name, name);
    }
    const Snapshot before = TakeSnapshot(source);
    const std::set<std::string> asBytes = {composed, decomposed, upper, latinLower, latinUpper};
    const struct {
        const char* preset;
        std::set<std::string> copied;
    } cases[] = {
        {"goodtools", {composed, latinLower, latinUpper}},
        {"no-intro", {composed, latinLower, latinUpper}},
        {"classic", asBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        const fs::path target = folder.Make(std::string("destination-") + c.preset);
        const CliResult result = Run({"sort", "--source", source.string(), "--destination",
                                      target.string(), "--preset", c.preset});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(EntryNames(target), c.copied);

        const CliResult shown = Run({"settings", "show", "--preset", c.preset});
        const bool asText = c.copied != asBytes;
        EXPECT_TRUE(Contains(shown.out, std::string("  Names as text:                    ") +
                                            (asText ? "on" : "off")))
            << shown.out;
    }
    EXPECT_EQ(TakeSnapshot(source), before);
}

// The file of an installed preset, for a test to copy.
fs::path InstalledPresetFile(const std::string& name) {
    for (const fs::path& directory : varevor::PresetDirectories()) {
        if (fs::exists(directory / (name + ".toml"))) return directory / (name + ".toml");
    }
    return {};
}

// A preset given as a file (anything holding a "/" or ending in ".toml")
// scores as the installed preset of the same text does; a file that is not
// there, or is no file, is refused before the run does anything.
TEST_F(CliTest, PresetGivenAsAFile) {
    fs::remove_all(source);
    fs::create_directories(source);
    for (const std::string& name : kClassicFixture) WriteFile(source / name, name);
    const fs::path presets = folder.Make("presets");
    fs::copy_file(InstalledPresetFile("goodtools"), presets / "mine.toml");
    fs::create_directories(presets / "folder.toml");
    const std::vector<std::string> args = {"sort", "--source", source.string(), "--dry-run",
                                           "--preset"};
    const auto run = [&](const std::string& preset) {
        std::vector<std::string> withPreset = args;
        withPreset.push_back(preset);
        Launch launch;
        launch.workingDirectory = presets;
        fs::remove(data / "results.txt");
        return Run(withPreset, launch);
    };
    ASSERT_EQ(run("goodtools").exitCode, 0);
    const std::string byName = ReadFile(data / "results.txt");
    ASSERT_EQ(run("classic").exitCode, 0);
    ASSERT_NE(ReadFile(data / "results.txt"), byName) << "the fixture tells the presets apart";

    for (const std::string& file :
         {(presets / "mine.toml").string(), std::string("mine.toml"), std::string("./mine.toml")}) {
        SCOPED_TRACE(file);
        const CliResult result = run(file);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(data / "results.txt"), byName);
    }
    const struct {
        std::string preset;
        std::string error;
    } refused[] = {
        {(presets / "none.toml").string(),
         "Error: the preset file " + (presets / "none.toml").string() + " does not exist"},
        {"none.toml", "Error: the preset file none.toml does not exist"},
        {"folder.toml", "Error: could not read the preset file folder.toml: it is a directory"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.preset);
        const CliResult result = run(c.preset);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(ErrorLines(result.err), std::vector<std::string>{c.error}) << result.err;
        EXPECT_FALSE(fs::exists(data / "results.txt"));
    }
}

}  // namespace
}  // namespace varevor_test
