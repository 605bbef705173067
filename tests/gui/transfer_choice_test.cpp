// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's choice of how files reach the destination, whether
// identical files are skipped and how they are found: kept in varevor.toml,
// and used by a run.

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "run/copy/file_copy.h"
#include "settings/sidecar.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

using varevor::TransferMode;

class TransferChoiceTest : public GuiTest {
protected:
    QComboBox* modeCombo() { return MainChild<QComboBox>("transferModeCombo"); }
    QCheckBox* skipCheck() { return MainChild<QCheckBox>("skipIdenticalCheck"); }
    QCheckBox* compareCheck() { return MainChild<QCheckBox>("compareContentsCheck"); }

    // Picks an entry the way a user does with the keyboard.
    void ChooseMode(int index) {
        modeCombo()->setFocus();
        QTest::keyClick(modeCombo(), Qt::Key_Home);
        for (int k = 0; k < index; ++k) QTest::keyClick(modeCombo(), Qt::Key_Down);
    }

    varevor::SidecarSettings StoredSidecar() {
        return varevor::ReadSidecar(varevor::SettingsContext{data, {}});
    }
};

TEST_F(TransferChoiceTest, ChoiceIsKeptInTheSidecarForTheNextStart) {
    StartWindow();
    EXPECT_EQ(modeCombo()->currentIndex(), 0);
    EXPECT_EQ(modeCombo()->currentText(), "Copies");
    EXPECT_FALSE(skipCheck()->isChecked());

    const struct {
        int index;
        TransferMode mode;
        const char* text;
    } choices[] = {{2, TransferMode::SymbolicLink, "Symbolic links"},
                   {3, TransferMode::Reflink, "Clones (reflinks)"},
                   {1, TransferMode::HardLink, "Hard links"},
                   {0, TransferMode::Copy, "Copies"}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.text);
        ChooseMode(choice.index);
        Click(skipCheck());
        const bool skip = skipCheck()->isChecked();
        Click(MainChild<QPushButton>("exitButton"));

        const varevor::SidecarSettings stored = StoredSidecar();
        EXPECT_EQ(stored.transfer.mode, choice.mode);
        EXPECT_EQ(stored.transfer.skipIdentical, skip);

        Restart();
        EXPECT_EQ(modeCombo()->currentText(), choice.text);
        EXPECT_EQ(skipCheck()->isChecked(), skip);
        EXPECT_EQ(window->lastRun().transfer.mode, choice.mode);
    }
}

// Beside "Skip identical files": whether identical files are found by
// their bytes rather than by size and modification time. It can be chosen
// only while files are skipped, is kept in varevor.toml and reaches the run.
TEST_F(TransferChoiceTest, ContentComparisonIsChosenBesideTheSkipAndKept) {
    StartWindow();
    EXPECT_FALSE(compareCheck()->isEnabled());
    EXPECT_FALSE(compareCheck()->isChecked());

    Click(skipCheck());
    ASSERT_TRUE(compareCheck()->isEnabled());
    Click(compareCheck());
    EXPECT_EQ(window->lastRun().transfer.identicalCheck, varevor::IdenticalCheck::Content);
    Click(MainChild<QPushButton>("exitButton"));

    varevor::SidecarSettings stored = StoredSidecar();
    EXPECT_TRUE(stored.transfer.skipIdentical);
    EXPECT_EQ(stored.transfer.identicalCheck, varevor::IdenticalCheck::Content);

    Restart();
    EXPECT_TRUE(compareCheck()->isEnabled());
    EXPECT_TRUE(compareCheck()->isChecked());
    EXPECT_EQ(window->lastRun().transfer.identicalCheck, varevor::IdenticalCheck::Content);

    Click(compareCheck());
    Click(skipCheck());
    EXPECT_FALSE(compareCheck()->isEnabled());
    Click(MainChild<QPushButton>("exitButton"));
    stored = StoredSidecar();
    EXPECT_FALSE(stored.transfer.skipIdentical);
    EXPECT_EQ(stored.transfer.identicalCheck, varevor::IdenticalCheck::Quick);
    Restart();
    EXPECT_FALSE(compareCheck()->isEnabled());
    EXPECT_FALSE(compareCheck()->isChecked());
}

TEST_F(TransferChoiceTest, SortRunLinksTheWinnersAsChosen) {
    const fs::path source = folder.Make("source");
    const fs::path destination = folder.Make("destination");
    for (const char* name : {"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (U).zip"}) {
        WriteFile(source / name, std::string("contents of ") + name);
    }
    StartWindow();
    Type(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Type(MainChild<QLineEdit>("destinationDirEdit"), QString::fromStdString(destination.string()));
    ChooseMode(1);
    Click(skipCheck());
    messages.clear();
    confirmAnswer = false;  // copy at once

    Click(MainChild<QPushButton>("sortButton"));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Link Complete");
    EXPECT_EQ(messages[0].text, QString::fromStdString("2 files linked to " + destination.string() +
                                                       " (hard links)\n"));
    EXPECT_EQ(EntriesOf(destination), std::set<std::string>({"Alpha (U) [!].zip", "Beta (U).zip"}));
    for (const char* name : {"Alpha (U) [!].zip", "Beta (U).zip"}) {
        EXPECT_TRUE(fs::equivalent(source / name, destination / name)) << name;
    }

    // The same run again finds everything in place.
    messages.clear();
    Click(MainChild<QPushButton>("sortButton"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.indexOf("2 files were already identical in the destination"), -1)
        << messages[0].text.toStdString();
}

}  // namespace
}  // namespace varevor_gui_test
