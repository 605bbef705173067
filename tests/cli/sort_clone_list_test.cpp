// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli sort with a clone list: the closing lines count the games
// whose titles the list joined; without a list they say nothing of it.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli_fixture.h"

namespace varevor_test {
namespace {

TEST_F(CliTest, ClosingLinesCountTheGamesACloneListJoined) {
    for (const char* name : {"Contra III - The Alien Wars (USA).zip", "Contra Spirits (Japan).zip",
                             "Super Probotector - Alien Rebels (Europe).zip"}) {
        WriteFile(source / name, name);
    }
    const fs::path list = folder.path() / "snes.json";
    WriteFile(list, R"({"description": {"name": "SNES"}, "variants": [
        {"group": "Contra III - The Alien Wars", "titles": [
            {"searchTerm": "Contra III - The Alien Wars"}, {"searchTerm": "Contra Spirits"},
            {"searchTerm": "Super Probotector - Alien Rebels"}]}]})");
    const std::string joined =
        "Joined: 1 game had several titles: 2 files joined to their game by the SNES clone list";
    for (const bool withList : {true, false}) {
        const CliResult result = Run(SortArgs({"--dry-run", "--preset", "no-intro", "--clone-list",
                                               withList ? list.string() : std::string("none")}));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find(joined) != std::string::npos, withList) << result.err;
        EXPECT_EQ(result.err.find("Joined:") != std::string::npos, withList) << result.err;
    }
}

}  // namespace
}  // namespace varevor_test
