// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli copy-all: every regular file of the source, unscored.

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

TEST_F(CliTest, CopyAllSkipsWhatIsAlreadyLinked) {
    const std::vector<std::string> args = {"copy-all",      "--source",           source.string(),
                                           "--destination", destination.string(), "--mode",
                                           "symlink",       "--skip-identical"};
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

}  // namespace
}  // namespace varevor_test
