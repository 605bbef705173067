// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixture of the command-line suites: the sample collection in a source
// directory, an empty destination and data directory, and varevor-cli run
// over them as a child process with its own --data-dir.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"
#include "tests/support/cli_process.h"
#include "tests/support/fixture_files.h"
#include "tests/support/sample_collection.h"

namespace varevor_test {

class CliTest : public ::testing::Test {
public:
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
        varevor::StoredSettings settings = varevor::DefaultStoredSettings();
        ApplySampleSettings(settings.selection, art);
        varevor::SetFieldText(settings.source, storedSource);
        varevor::SetFieldText(settings.destination, storedDestination);
        ASSERT_TRUE(varevor::SaveOptionInfo({data, nullptr}, settings));
        storedSettings = ReadFile(data / "varevor.dat");
    }

    CliResult Run(std::vector<std::string> args, rlim_t fileSizeCap = 0) {
        Launch launch;
        launch.fileSizeCap = fileSizeCap;
        return Run(std::move(args), launch);
    }

    CliResult Run(std::vector<std::string> args, const Launch& launch) {
        args.insert(args.begin(), {"--data-dir", data.string()});
        return RunCli(scratch, args, launch);
    }

    std::vector<std::string> SortArgs() const {
        return {"sort", "--source", source.string(), "--destination", destination.string()};
    }

    // Sort's arguments, then `more`.
    std::vector<std::string> SortArgs(const std::vector<std::string>& more) const {
        std::vector<std::string> args = SortArgs();
        args.insert(args.end(), more.begin(), more.end());
        return args;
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

inline std::vector<std::string> With(std::vector<std::string> args) { return args; }

// The lines of stderr other than the first start's note.
inline std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> lines = SplitLines(err);
    lines.erase(
        std::remove_if(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.rfind("Note: ", 0) == 0; }),
        lines.end());
    return lines;
}

}  // namespace varevor_test
