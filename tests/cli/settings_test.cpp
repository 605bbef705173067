// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli settings show: the settings, preset, transfer and archive choices.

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

// The test writes settings through SaveOptionInfo, runs the real command over them and looks the
// values up in its output. Each value differs from what the neighbouring text could supply, so a
// match can only come from the stored setting.
TEST_F(CliTest, SettingsShowPrintsTheStoredSettings) {
    varevor::StoredSettings settings = varevor::DefaultStoredSettings();
    varevor::SelectionSettings& selection = settings.selection;
    // Array indexes count from 0 and printed rows from 1, so index 3 here is row 4 in the output.
    selection.optionStruct.extEnabled[3] = 1;
    varevor::SetFieldText(selection.optionStruct.extension[3], "7z");
    varevor::SetFieldText(settings.source, "/stored/source dir");
    varevor::SetFieldText(settings.destination, "/stored/destination dir");
    selection.pointCutoff = 37;
    selection.artOptionStruct.artDirEnabled[2] = 1;
    selection.artOptionStruct.artDirPoints[2] = 12;
    varevor::SetFieldText(selection.artOptionStruct.artDirectory[2], "/stored/art dir");
    // An ASSERT, as a failed save would leave the command with nothing of the above to print and
    // every later check would fail for the wrong reason.
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
    // The file's bytes are taken after the save and before the run. Nothing else in this test
    // reads storedSettings: it is the fixture's reference for the closing check that showing wrote
    // nothing, so a change to the settings after this point would need a fresh read.
    storedSettings = ReadFile(data / "varevor.dat");

    const CliResult result = Run({"settings", "show"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Each stored value stands on the line of its setting.
    const auto lineWith = [&result](const std::string& needle) {
        // The first line containing the needle wins, so a needle must be specific enough not to
        // occur earlier in the output.
        for (const std::string& line : SplitLines(result.out)) {
            if (Contains(line, needle)) return line;
        }
        // A miss returns a text that names the needle instead of an empty line. It holds neither
        // "on", "37" nor "12" for the needles used below, so a missing line still fails its check.
        return std::string("<no line with ") + needle + ">";
    };
    EXPECT_TRUE(Contains(result.out, "/stored/source dir")) << result.out;
    EXPECT_TRUE(Contains(result.out, "/stored/destination dir")) << result.out;
    // The quotes belong to the needle: extensions are printed quoted, while the container order
    // names 7z without quotes. Looking for "on" is enough to tell the states apart, as "off" does
    // not contain it.
    EXPECT_TRUE(Contains(lineWith("\"7z\""), "on")) << result.out;
    EXPECT_TRUE(Contains(lineWith("cutoff"), "37")) << result.out;
    // Both facts are looked for in one line, so an "on" or a "12" belonging to another row does
    // not satisfy the check.
    const std::string artLine = lineWith("/stored/art dir");
    EXPECT_TRUE(Contains(artLine, "on") && Contains(artLine, "12")) << result.out;
    ExpectSettingsUntouched();
}

TEST_F(CliTest, SettingsShowPrintsAPreset) {
    const CliResult result = Run({"settings", "show", "--preset", "goodtools"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The parts are matched as substrings, so the spaces between label and value count, but text
    // before or after a part does not.
    for (const char* part : {"Preset:                goodtools", "\"*U*\"", "\"b*\"",
                             "  Region codes are wildcards:           on",
                             "Keep different games apart:       on", "\"SGX\""}) {
        EXPECT_TRUE(Contains(result.out, part)) << part << "\n" << result.out;
    }
    // Showing a preset must not create a settings file as a side effect: the data directory is
    // still empty after the run.
    EXPECT_TRUE(EntryNames(data).empty());
}

// Runs `args` (settings show) over the given varevor.toml (nullptr: none)
// and expects every one of `lines` among the lines printed.
void ExpectShownOver(CliTest& t, const char* sidecar, const std::vector<std::string>& args,
                     const std::vector<std::string>& lines) {
    // The callers loop over tables of cases through this one helper, so the trace is what tells
    // which sidecar a failure belongs to.
    SCOPED_TRACE(sidecar != nullptr ? sidecar : "no sidecar");
    // The cases of one test share a data directory. Without the removal a nullptr case would read
    // the file of the case before it: in the clone list test the sixth case would show 2 same, 1
    // apart instead of 0 and 0. Removing a file that does not exist is no error.
    fs::remove(t.data / "varevor.toml");
    if (sidecar != nullptr) WriteFile(t.data / "varevor.toml", sidecar);
    const CliResult result = t.Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> printed = SplitLines(result.out);
    for (const std::string& line : lines) {
        // Whole lines are compared, indentation and padding included, but their order and any
        // other lines printed are left open.
        EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << line << "\n"
                                                                                  << result.out;
    }
}

TEST_F(CliTest, SettingsShowPrintsTheStoredTransferChoice) {
    // The first case fixes the defaults without a file, and the third shows that a key left out
    // keeps its default: mode is set there, skip_identical is not, and "off" is expected.
    const struct {
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        const char* mode;
        const char* skip;
    } cases[] = {
        {nullptr, {"settings", "show"}, "copy", "off"},
        {"[transfer]\nmode = \"hardlink\"\nskip_identical = true\n",
         {"settings", "show"},
         "hardlink",
         "on"},
        {"[transfer]\nmode = \"reflink\"\n", {"settings", "show"}, "reflink", "off"},
        // Runs with a preset use the stored choice as well.
        {"[transfer]\nmode = \"symlink\"\nskip_identical = true\n",
         {"settings", "show", "--preset", "classic"},
         "symlink",
         "on"},
    };
    for (const auto& c : cases) {
        // Both labels are padded to the same width, so these checks also hold the two values to
        // one column.
        ExpectShownOver(*this, c.sidecar, c.args,
                        {std::string("  Files reach the destination as:   ") + c.mode,
                         std::string("  Skip identical files:             ") + c.skip});
    }
}

// How archives are taken and their members written, as varevor.toml or a
// preset says.
TEST_F(CliTest, SettingsShowPrintsHowArchivesAreTaken) {
    const std::string whole = "  Open merged archives: off (every archive is one file)";
    const std::string merged =
        "  Open merged archives: on (an archive of several ROMs gives one candidate per ROM)";
    const std::string files = "  Extract members as one-file zips: off";
    const std::string zips = "  Extract members as one-file zips: on";
    // In the last case the sidecar says "whole" and the preset is expected to give "merged". They
    // have to differ, or the output could not show which of the two was used.
    const struct {
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        std::string archives;
        std::string containers;
        std::string members;
    } cases[] = {
        {nullptr,
         {"settings", "show"},
         whole,
         "  Container order:      none (a dump found in several containers is taken from each)",
         files},
        {"[scan]\narchives = \"merged\"\ncontainers = [\"7z\", \"\"]\n[transfer]\nrepack = "
         "\"zip\"\n",
         {"settings", "show"},
         merged,
         "  Container order:      7z, loose files",
         zips},
        // A preset's choice of archives stands for the stored one.
        {"[scan]\narchives = \"whole\"\n",
         {"settings", "show", "--preset", "goodtools"},
         merged,
         "  Container order:      zip, 7z, loose files",
         files},
    };
    for (const auto& c : cases) {
        ExpectShownOver(*this, c.sidecar, c.args, {c.archives, c.containers, c.members});
    }
}

// The clone list and the user's groups as varevor.toml, a preset or
// --clone-list say: the option stands over both.
TEST_F(CliTest, SettingsShowPrintsTheCloneListAndTheOwnGroups) {
    const std::string none =
        "  Clone list:           none (games are grouped by their names alone)";
    const std::string automatic =
        "  Clone list:           auto (the list named as each folder, else the one its names "
        "clearly match)";
    // The same list holds two groups of two names each and the apart list one group, which gives
    // "2 same, 1 apart": groups are counted, not names.
    const char* stored =
        "[groups]\nclone_list = \"Sega - Saturn (Redump)\"\n"
        "same = [[\"Pocket Monsters Aka\", \"Pokemon - Red Version\"], [\"A\", \"B\"]]\n"
        "apart = [[\"Contra\", \"Probotector\"]]\n";
    // The cases walk up the order of precedence: no file, the stored list, a preset over it, then
    // the option over the stored list and over a preset. The "classic" case shows that a preset
    // without a list also replaces the stored one. A path is printed as "the file", unlike a
    // list's name, and this test creates no such file, so showing does not depend on it.
    const struct {
        const char* sidecar;  // nullptr: none
        std::vector<std::string> args;
        std::string list;
        std::string groups;
    } cases[] = {
        {nullptr, {"settings", "show"}, none, "  Own groups:           0 same, 0 apart"},
        {stored,
         {"settings", "show"},
         "  Clone list:           \"Sega - Saturn (Redump)\"",
         "  Own groups:           2 same, 1 apart"},
        // A preset's list stands for the stored one; the own groups stay.
        {stored,
         {"settings", "show", "--preset", "no-intro"},
         automatic,
         "  Own groups:           2 same, 1 apart"},
        {stored,
         {"settings", "show", "--preset", "classic"},
         none,
         "  Own groups:           2 same, 1 apart"},
        {stored,
         {"settings", "show", "--clone-list", "none"},
         none,
         "  Own groups:           2 same, 1 apart"},
        {nullptr,
         {"settings", "show", "--preset", "no-intro", "--clone-list", "lists/my snes.json"},
         "  Clone list:           the file \"lists/my snes.json\"",
         "  Own groups:           0 same, 0 apart"},
        {"[groups]\nclone_list = \"none\"\n",
         {"settings", "show", "--clone-list", "auto"},
         automatic,
         "  Own groups:           0 same, 0 apart"},
    };
    for (const auto& c : cases) {
        ExpectShownOver(*this, c.sidecar, c.args, {c.list, c.groups});
    }
}

// Each block's values stand in one column; the tables number their rows
// 1 to 11 as the desktop program does and leave out the rows with nothing
// in them, naming them; what only the desktop program uses (the Options
// panel, its windows, its recent directories) has a heading of its own.
TEST_F(CliTest, SettingsShowAlignsNumbersAndLeavesOutEmptyRows) {
    varevor::StoredSettings settings = varevor::DefaultStoredSettings();
    varevor::OptionSettings& options = settings.selection.optionStruct;
    options.extEnabled[3] = 1;
    varevor::SetFieldText(options.extension[3], "7z");
    options.extEnabled[5] = 1;  // enabled without an extension: not empty
    // This value comes back as "Options panel expanded: on" and must stand under the desktop
    // heading, not in the first block.
    settings.miscState = 1;
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
    storedSettings = ReadFile(data / "varevor.dat");
    // The second recent source has a comma inside its quotes, so splitting at every comma would
    // give three entries instead of two. @Invalid() is how QSettings writes a value that is not
    // set, expected as "none", and @Rect holds x, y, width and height, so 10 20 800 600 reads "800
    // x 600 at 10, 20".
    WriteFile(data / "varevor.conf",
              "[recent]\nsource=/roms/a, \"/roms/b, c\"\ndestination=@Invalid()\n\n"
              "[windows]\nMainWindow=@Rect(10 20 800 600)\n");

    const CliResult result = Run({"settings", "show"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    // Collects the lines below a heading up to the next blank line or the end of the output,
    // without the heading itself. The heading must match a whole line.
    const auto block = [&lines](const std::string& heading) {
        std::vector<std::string> below;
        auto at = std::find(lines.begin(), lines.end(), heading);
        // An unknown heading gives an empty block. The return also keeps the loop below from
        // advancing past end().
        if (at == lines.end()) return below;
        for (++at; at != lines.end() && !at->empty(); ++at) below.push_back(*at);
        return below;
    };
    // The first block: every value starts in the column after the longest label.
    const std::size_t column = std::string("Destination directory: ").size();
    for (auto line = lines.begin(); line != lines.end() && !line->empty(); ++line) {
        const std::size_t colon = line->find(':');
        // An ASSERT, because npos + 1 wraps to 0 and the search below would then start at the
        // beginning of the line.
        ASSERT_NE(colon, std::string::npos) << *line;
        // The label with its colon and one space is 23 characters long, so each value must begin
        // at index 23. Only the first colon ends the label; a value may hold others.
        EXPECT_EQ(line->find_first_not_of(' ', colon + 1), column) << *line;
        EXPECT_FALSE(Contains(*line, "Options panel")) << *line;
    }
    // The "zip" row comes from the default settings, as the test sets only indexes 3 and 5, shown
    // as rows 4 and 6. Neighbouring rows left out are joined into ranges.
    EXPECT_EQ(block("Extensions"), (std::vector<std::string>{
                                       "  row  enabled  extension",
                                       "    1       on  \"zip\"",
                                       "    4       on  \"7z\"",
                                       "    6       on  \"\"",
                                       "  (empty, not shown: rows 2-3, 5, 7-11)",
                                   }));
    // Row 11 is listed and marked as the default row though it has no code, which is why the range
    // left out ends at 10.
    EXPECT_EQ(block("Text tags"), (std::vector<std::string>{
                                      "  row  include  exclude   points  code",
                                      "    1      off      off        0  \"Demo\"",
                                      "   11      off      off        0  \"\"  (default row)",
                                      "  (empty, not shown: rows 2-10)",
                                  }));
    const std::vector<std::string> regions = block("Region codes");
    // back() on an empty vector is undefined, so a missing heading has to stop the test here.
    ASSERT_FALSE(regions.empty());
    // Index 0 is the line of column titles, so index 1 is the first row of the table.
    EXPECT_EQ(regions[1], "    1       on      off       10  \"U\"");
    EXPECT_EQ(regions.back(), "  (empty, not shown: rows 7-10)");
    EXPECT_EQ(block("Desktop program"), (std::vector<std::string>{
                                            "  Options panel expanded: on",
                                            "  Window MainWindow:      800 x 600 at 10, 20",
                                            "  Recent sources:         \"/roms/a\"",
                                            "                          \"/roms/b, c\"",
                                            "  Recent destinations:    none",
                                        }));
    ExpectSettingsUntouched();
}

// sort takes --clone-list and refuses it without a value, as the other
// options with one.
TEST_F(CliTest, SortTakesACloneList) {
    // The option must take "auto" as its value; otherwise the word would count as a directory in
    // front of the two real ones.
    const CliResult given =
        Run({"sort", "--dry-run", "--clone-list", "auto", source.string(), destination.string()});
    EXPECT_EQ(given.exitCode, 0) << given.err;
    // The directories are left out on purpose: a path after the option would be taken as its
    // value.
    const CliResult missing = Run({"sort", "--dry-run", "--clone-list"});
    EXPECT_EQ(missing.exitCode, 2) << missing.err;
    // With the directories absent as well, the exit code alone would not show what was refused, so
    // the message must name the option.
    EXPECT_TRUE(Contains(missing.err, "--clone-list")) << missing.err;
}

}  // namespace
}  // namespace varevor_test
