// varevor-cli run as a process on fixture directories: its files, its
// output and its exit code. Every run names its own --data-dir.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "tests/run/fixture_files.h"
#include "tests/run/sample_collection.h"

#ifndef VAREVOR_CLI_PATH
#error "VAREVOR_CLI_PATH must name the varevor-cli executable"
#endif

namespace varevor_test {
namespace {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the command line with stdin on /dev/null (never a terminal) and
// stdout and stderr captured into files of the test's folder. A nonzero
// fileSizeCap makes every write beyond that size fail, as on a full disk.
CliResult RunCli(const fs::path& scratch, const std::vector<std::string>& args,
                 rlim_t fileSizeCap = 0) {
    const fs::path outPath = scratch / "cli.stdout";
    const fs::path errPath = scratch / "cli.stderr";
    std::vector<char*> argv;
    std::string program = VAREVOR_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> owned = args;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        if (fileSizeCap != 0) {
            const rlimit cap{fileSizeCap, fileSizeCap};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(126);
        }
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliResult result;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = folder.Make("source");
        destination = folder.Make("destination");
        data = folder.Make("data");
        art = folder.Make("art");
        scratch = folder.Make("scratch");
        WriteSampleCollection(source, art);
        sourceBefore = TakeSnapshot(source);
    }

    // Stores the sample settings, and the given directories, in the data
    // directory's varevor.dat the way the desktop program saves them.
    void StoreSampleSettings(const std::string& storedSource = "",
                             const std::string& storedDestination = "") {
        varevor::ClearAllSettings();
        varevor::InitOptions();
        ApplySampleSettings(art);
        varevor::SetFieldText(varevor::g_source, storedSource);
        varevor::SetFieldText(varevor::g_destination, storedDestination);
        ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}));
        storedSettings = ReadFile(data / "varevor.dat");
    }

    CliResult Run(std::vector<std::string> args, rlim_t fileSizeCap = 0) {
        args.insert(args.begin(), {"--data-dir", data.string()});
        return RunCli(scratch, args, fileSizeCap);
    }

    std::vector<std::string> SortArgs() const {
        return {"sort", "--source", source.string(), "--destination", destination.string()};
    }

    Snapshot ExpectedCopies(const std::vector<std::string>& names) const {
        Snapshot expected;
        for (const std::string& name : names) expected[name] = ReadFile(source / name);
        return expected;
    }

    void ExpectSettingsUntouched() const {
        EXPECT_EQ(ReadFile(data / "varevor.dat"), storedSettings);
    }

    TempFolder folder;
    fs::path source;
    fs::path destination;
    fs::path data;
    fs::path art;
    fs::path scratch;
    Snapshot sourceBefore;
    std::string storedSettings;
};

TEST_F(CliTest, DryRunWritesLogAndReportAndCopiesNothing) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--dry-run");

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_FALSE(Contains(result.err, "Copy Complete")) << result.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    ExpectSettingsUntouched();
}

TEST_F(CliTest, SortCopiesTheWinners) {
    StoreSampleSettings();

    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_TRUE(Contains(result.err, "Copy Complete: 2 files copied have been copied to " +
                                         destination.string() + "\n"))
        << result.err;
    EXPECT_EQ(ReadFile(data / "varevor.log"), SampleDebugLog());
    EXPECT_FALSE(fs::exists(data / "results.txt"));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    ExpectSettingsUntouched();
}

TEST_F(CliTest, SortUsesTheStoredDirectories) {
    StoreSampleSettings(source.string(), destination.string());

    const CliResult result = Run({"sort"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    ExpectSettingsUntouched();
}

TEST_F(CliTest, FailingCopyExitsOneAndNamesTheFile) {
    // One winner is too large for the file-size cap of the process: its copy
    // fails part way through, the other winner is copied.
    StoreSampleSettings();
    WriteFile(source / "Game (U) [!].zip", DistinctContents("Game (U) [!].zip", 3 << 20));
    sourceBefore = TakeSnapshot(source);

    const CliResult result = Run(SortArgs(), 1 << 20);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Game (U) [!].zip")) << result.err;
    EXPECT_FALSE(Contains(result.err, "Copy Complete")) << result.err;
    // No partial or temporary file.
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Other (J).zip"}));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, CopyOntoADirectoryExitsOne) {
    StoreSampleSettings();
    fs::create_directories(destination / "Other (J).zip");

    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Other (J).zip")) << result.err;
    Snapshot expected = ExpectedCopies({"Game (U) [!].zip"});
    expected["Other (J).zip"] = "<dir>";
    EXPECT_EQ(TakeSnapshot(destination), expected);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportWithoutConsentEndsLikeTheCancelButton) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(Contains(result.out, SampleResults())) << result.out;
    EXPECT_TRUE(Contains(result.err, "Copy Cancelled: File copy cancelled - no files copied"))
        << result.err;
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportWithYesCopies) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.push_back("--report");
    args.push_back("--yes");

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, SampleResults())) << result.out;
    EXPECT_EQ(ReadFile(data / "results.txt"), SampleResults());
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, WithoutSettingsFileDefaultsApplyAndNoneIsWritten) {
    // Defaults: only ".zip" is scanned, no art, no cutoff, nothing excluded.
    // Set 1: "[!]" (20) beats "(E)" (9), "[x]" (-10) and "[b]" (-90); set 2:
    // "(J)" (13) beats "(U) [h]" (0).
    const CliResult result = Run(SortArgs());

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, CopyAllCopiesRegularFiles) {
    fs::create_directories(source / "sub");
    WriteFile(source / "sub" / "inner.zip", "nested");
    sourceBefore = TakeSnapshot(source);

    const CliResult result =
        Run({"copy-all", "--source", source.string(), "--destination", destination.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> top = SampleRomNames();
    top.push_back("readme.txt");
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(top));
    EXPECT_TRUE(Contains(result.err, "Copy Complete: 7 files copied have been copied to " +
                                         destination.string() + "\n"))
        << result.err;
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
    EXPECT_FALSE(fs::exists(data / "varevor.dat"));
}

TEST_F(CliTest, SortLinksTheWinnersAndWritesBothReports) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    const fs::path json = scratch / "run.json";
    const fs::path csv = scratch / "run.csv";
    args.insert(args.end(), {"--mode", "hardlink", "--json", json.string(), "--csv", csv.string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "Link Complete: 2 files linked to " + destination.string() +
                                         " (hard links)\n"))
        << result.err;
    EXPECT_EQ(EntryNames(destination),
              std::set<std::string>(SampleWinners().begin(), SampleWinners().end()));
    for (const std::string& name : SampleWinners()) {
        EXPECT_TRUE(fs::equivalent(destination / name, source / name)) << name;
    }
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("schema"), 1);
    EXPECT_EQ(report.at("mode"), "hardlink");
    EXPECT_EQ(report.at("candidates").size(), SampleRomNames().size());
    EXPECT_EQ(report.at("totals").at("linked"), 2);
    const std::vector<std::string> csvLines = SplitLines(ReadFile(csv));
    ASSERT_EQ(csvLines.size(), 1 + SampleRomNames().size());
    EXPECT_EQ(csvLines[2], "Game (U) [!].zip,1,10,10,0,0,20,will_copy,linked,,,\r");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, HardLinkToAnotherFileSystemExitsOneWithTheReason) {
    ForeignFolder foreign(destination);
    if (foreign.empty()) GTEST_SKIP() << "no second writable file system next to " << destination;
    StoreSampleSettings();
    const fs::path json = scratch / "run.json";

    const CliResult result = Run({"sort", "--source", source.string(), "--destination",
                                  foreign.path().string(), "--mode", "hardlink", "--json",
                                  json.string()});

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: 0 of 2 files linked to ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "Other (J).zip: cannot hard-link across file systems"))
        << result.err;
    EXPECT_TRUE(EntryNames(foreign.path()).empty());
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    EXPECT_EQ(report.at("totals").at("failed"), 2);
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, ReportThatCannotBeWrittenExitsOneAfterTheCopy) {
    StoreSampleSettings();
    std::vector<std::string> args = SortArgs();
    args.insert(args.end(), {"--csv", (scratch / "missing" / "run.csv").string()});

    const CliResult result = Run(args);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "Error: could not write the CSV report ")) << result.err;
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies(SampleWinners()));
}

TEST_F(CliTest, CopyAllSkipsWhatIsAlreadyLinked) {
    const std::vector<std::string> args = {"copy-all",          "--source", source.string(),
                                           "--destination",     destination.string(),
                                           "--mode",            "symlink",
                                           "--skip-identical"};
    ASSERT_EQ(Run(args).exitCode, 0);

    const CliResult second = Run(args);

    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(Contains(second.err, "Link Complete: 0 files linked to " + destination.string() +
                                         " (symbolic links)\n7 files were already identical in the "
                                         "destination and were skipped\n"))
        << second.err;
    EXPECT_EQ(fs::read_symlink(destination / "readme.txt"), source / "readme.txt");
    EXPECT_EQ(TakeSnapshot(source), sourceBefore);
}

TEST_F(CliTest, CopyAllFromMissingSourceFails) {
    const CliResult result = Run({"copy-all", "--source", (folder.path() / "none").string(),
                                  "--destination", destination.string()});

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "ERROR: Could not find valid file.")) << result.err;
    EXPECT_TRUE(EntryNames(destination).empty());
}

TEST_F(CliTest, SettingsShowPrintsTheStoredSettings) {
    varevor::ClearAllSettings();
    varevor::InitOptions();
    varevor::optionStruct.extEnabled[3] = 1;
    varevor::SetFieldText(varevor::optionStruct.extension[3], "7z");
    varevor::SetFieldText(varevor::g_source, "/stored/source dir");
    varevor::SetFieldText(varevor::g_destination, "/stored/destination dir");
    varevor::g_pointCutoff = 37;
    varevor::artOptionStruct.artDirEnabled[2] = 1;
    varevor::artOptionStruct.artDirPoints[2] = 12;
    varevor::SetFieldText(varevor::artOptionStruct.artDirectory[2], "/stored/art dir");
    ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}));
    storedSettings = ReadFile(data / "varevor.dat");

    const CliResult result = Run({"settings", "show"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Each stored value stands on the line of its setting.
    const auto lineWith = [&result](const std::string& needle) {
        for (const std::string& line : SplitLines(result.out)) {
            if (Contains(line, needle)) return line;
        }
        return std::string("<no line with ") + needle + ">";
    };
    EXPECT_TRUE(Contains(result.out, "/stored/source dir")) << result.out;
    EXPECT_TRUE(Contains(result.out, "/stored/destination dir")) << result.out;
    EXPECT_TRUE(Contains(lineWith("\"7z\""), "on")) << result.out;
    EXPECT_TRUE(Contains(lineWith("cutoff"), "37")) << result.out;
    const std::string artLine = lineWith("/stored/art dir");
    EXPECT_TRUE(Contains(artLine, "on") && Contains(artLine, "12")) << result.out;
    ExpectSettingsUntouched();
}

struct UsageCase {
    const char* what;
    std::vector<std::string> args;
};

class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, BadUsageExitsTwoAndChangesNothing) {
    const CliResult result = Run(GetParam().args);
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_TRUE(EntryNames(destination).empty());
    EXPECT_TRUE(EntryNames(data).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsage,
    ::testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"shuffle"}},
                      UsageCase{"UnknownOption", {"sort", "--sideways"}},
                      UsageCase{"SettingsWithoutShow", {"settings"}},
                      UsageCase{"UnknownMode", {"sort", "--source", "/tmp", "--mode", "move"}},
                      UsageCase{"SortWithoutSource", {"sort", "--destination", "/tmp"}},
                      UsageCase{"CopyAllWithoutDestination", {"copy-all", "--source", "/tmp"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CliTest, HelpDocumentsTheExitCodes) {
    const CliResult result = Run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* part : {"sort", "copy-all", "settings", "--data-dir", "130"}) {
        EXPECT_TRUE(Contains(result.out, part)) << part;
    }
}

}  // namespace
}  // namespace varevor_test
