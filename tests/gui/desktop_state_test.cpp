// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's window places and recent directories, as Qt writes
// them to varevor.conf, read back without Qt as the command line reads
// them: every text as it was, however it had to be quoted or escaped.

#include "settings/desktop_state.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QStringList>
#include <string>
#include <vector>

#include "app/gui/desktop_store.h"
#include "tests/support/fixture_files.h"

namespace varevor_test {
namespace {

// Stores lists and rectangles through DesktopStore in a temporary folder, then hands the same
// folder to ReadDesktopState and compares the fields it returns. The texts must match byte for
// byte and the windows must come back in the order expected here. A second test reads a folder
// nothing was written to.
TEST(DesktopState, WhatQtWritesIsReadBackWithoutQt) {
    TempFolder folder;
    const varevor::DesktopStore store(folder.path());
    // Besides a plain path, the list holds texts a comma-separated settings line could garble:
    // commas, outer blanks, quotes, a backslash, a leading @, a tab and an empty entry.
    const std::vector<std::string> sources = {
        "/home/me/roms",
        "/media/x, y/ROMs (all)",
        " leading and trailing blanks ",
        "Pokémon \"Red\"",
        "back\\slash;semi=equals#hash",
        "@at the start",
        "tab\there",
        "",
    };
    QStringList sourceList;
    for (const std::string& source : sources) sourceList << QString::fromStdString(source);
    store.SetValue(QStringLiteral("recent/source"), sourceList);
    // The comma belongs to the path, so this must return as one entry, not two.
    store.SetValue(QStringLiteral("recent/destination"), QStringList{QStringLiteral("/one, only")});
    store.SetValue(QStringLiteral("windows/MainWindow"), QRect(-8, 30, 1024, 700));
    store.SetValue(QStringLiteral("windows/ResultsDialog"), QRect(0, 0, 640, 480));
    // Neither list expected below may pick up this key, nor may it raise a problem.
    store.SetValue(QStringLiteral("recent/other"), QStringList{});

    std::string problem;
    const varevor::DesktopState state = varevor::ReadDesktopState(folder.path(), problem);

    EXPECT_EQ(problem, "");
    EXPECT_EQ(state.recentSources, sources);
    EXPECT_EQ(state.recentDestinations, std::vector<std::string>{"/one, only"});
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(state.windows.size(), 2u);
    EXPECT_EQ(state.windows[0].window, "MainWindow");
    EXPECT_EQ(state.windows[0].x, -8);
    EXPECT_EQ(state.windows[0].y, 30);
    EXPECT_EQ(state.windows[0].width, 1024);
    EXPECT_EQ(state.windows[0].height, 700);
    EXPECT_EQ(state.windows[1].window, "ResultsDialog");
}

TEST(DesktopState, NoFileIsNoStateAndNoProblem) {
    TempFolder folder;
    std::string problem;
    const varevor::DesktopState state = varevor::ReadDesktopState(folder.path(), problem);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(state.windows.empty() && state.recentSources.empty() &&
                state.recentDestinations.empty());
}

}  // namespace
}  // namespace varevor_test
