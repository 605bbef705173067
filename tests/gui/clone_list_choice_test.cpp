// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's clone-list box: none, automatic and each list found
// (the shipped ones and the user's own in the data directory), the choice
// kept in varevor.toml with the user's own groups, and a stored choice the
// box does not list (a file, a list no longer there) kept as it is.

#include <QComboBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "settings/sidecar.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

using Mode = varevor::CloneListSetting::Mode;

// Checks that the box, the settings in lastRun() and the stored sidecar agree on the choice. The
// tests put their files into the data directory before the window that is to read them starts,
// then compare the box with lastRun(). Where saving matters, they click the exit button and read
// the file back through StoredSidecar(). combo() looks the box up anew at each call, so it finds
// the new window's box after Restart().
class CloneListChoiceTest : public GuiTest {
protected:
    QComboBox* combo() { return MainChild<QComboBox>("cloneListCombo"); }
    varevor::SidecarSettings StoredSidecar() {
        return varevor::ReadSidecar(varevor::SettingsContext{data, {}});
    }
};

TEST_F(CloneListChoiceTest, TheBoxOffersNoneAutoAndEveryListAndIsNoneWithoutASidecar) {
    fs::create_directories(data / "clonelists");
    WriteFile(data / "clonelists" / "My Own System.json", "{\"variants\": []}");
    StartWindow();
    ASSERT_NE(combo(), nullptr);
    EXPECT_FALSE(combo()->toolTip().isEmpty());
    EXPECT_EQ(combo()->currentData().toString(), "none");
    EXPECT_EQ(window->lastRun().groups.mode, Mode::None);
    EXPECT_EQ(combo()->findData("auto"), 1);
    for (const char* list :
         {"Sega - Saturn (Redump)", "Nintendo - Super Nintendo Entertainment System (No-Intro)",
          "My Own System"}) {
        // findData gives -1 for a missing entry, so 2 or more means the list is there and comes
        // after the two fixed choices.
        EXPECT_GE(combo()->findData(list), 2) << list;
    }
    // None and automatic, 92 shipped lists and the one written above make 95; a change in the
    // number of shipped lists changes this sum.
    EXPECT_EQ(combo()->count(), 2 + 92 + 1);
}

TEST_F(CloneListChoiceTest, TheChoiceIsKeptInTheSidecarWithTheOwnGroups) {
    WriteFile(data / "varevor.toml",
              "[groups]\nsame = [[\"Pocket Monsters Aka\", \"Pokemon - Red Version\"]]\n");
    StartWindow();
    // The order matters: none comes after a named list, so its empty value shows that the old name
    // was dropped.
    const struct {
        const char* choice;
        Mode mode;
        const char* value;
    } steps[] = {
        {"auto", Mode::Auto, ""},
        {"Sega - Saturn (Redump)", Mode::Named, "Sega - Saturn (Redump)"},
        {"none", Mode::None, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.choice);
        combo()->setCurrentIndex(combo()->findData(step.choice));
        EXPECT_EQ(window->lastRun().groups.mode, step.mode);
        EXPECT_EQ(window->lastRun().groups.value, step.value);
        Click(MainChild<QPushButton>("exitButton"));

        const varevor::SidecarSettings stored = StoredSidecar();
        EXPECT_EQ(stored.groups.mode, step.mode);
        EXPECT_EQ(stored.groups.value, step.value);
        // The two names form one group, hence 1. Saving the choice must carry that group along, in
        // each of the three rounds.
        EXPECT_EQ(stored.groups.user.same.size(), 1u);

        Restart();
        EXPECT_EQ(combo()->currentData().toString(), step.choice);
        EXPECT_EQ(window->lastRun().groups.mode, step.mode);
        EXPECT_EQ(window->lastRun().groups.user.same.size(), 1u);
    }
}

TEST_F(CloneListChoiceTest, AStoredChoiceTheBoxDoesNotListIsKept) {
    for (const char* stored : {"/lists/my snes.json", "Gone - System (No-Intro)"}) {
        SCOPED_TRACE(stored);
        WriteFile(data / "varevor.toml",
                  std::string("[groups]\nclone_list = \"") + stored + "\"\n");
        Restart();
        EXPECT_EQ(combo()->currentData().toString(), stored);
        EXPECT_EQ(window->lastRun().groups.value, stored);
        Click(MainChild<QPushButton>("exitButton"));
        // The box was not touched, so exit has to write back the very string that was read.
        EXPECT_EQ(StoredSidecar().groups.value, stored);
    }
}

}  // namespace
}  // namespace varevor_gui_test
