// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "Include subfolders": kept in varevor.toml across
// starts, and a run with it on sorts the files of every folder below the
// source; with it off the results panel says which folders it passed over.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/candidates.h"
#include "settings/sidecar.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

class SubfoldersTest : public GuiTest {
protected:
    QCheckBox* subfoldersCheck() { return MainChild<QCheckBox>("includeSubfoldersCheck"); }

    varevor::SidecarSettings StoredSidecar() {
        return varevor::ReadSidecar(varevor::SettingsContext{data, {}});
    }
};

TEST_F(SubfoldersTest, ChoiceIsKeptInTheSidecarForTheNextStart) {
    // Choices the window has no control for are kept as they were, and
    // reach the run.
    WriteFile(data / "varevor.toml",
              "[scan]\nfolders = \"games\"\narchives = \"merged\"\ncontainers = [\"7z\", \"\"]\n"
              "[transfer]\nrepack = \"zip\"\n");
    const varevor::ArchiveOptions archives{varevor::ArchiveMode::Merged, {"7z", ""}};
    StartWindow();
    EXPECT_EQ(subfoldersCheck()->text(), "Include s&ubfolders");
    EXPECT_FALSE(subfoldersCheck()->isChecked());
    EXPECT_FALSE(window->lastRun().scan.recursive);
    EXPECT_TRUE(window->lastRun().scan.foldersAreGames);
    EXPECT_EQ(window->lastRun().scan.archives, archives);
    EXPECT_EQ(window->lastRun().transfer.repack, varevor::MemberRepack::Zip);

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Click(subfoldersCheck());
        EXPECT_EQ(subfoldersCheck()->isChecked(), on);
        EXPECT_EQ(window->lastRun().scan.recursive, on);
        Click(MainChild<QPushButton>("exitButton"));

        const varevor::SidecarSettings stored = StoredSidecar();
        EXPECT_EQ(stored.scan.recursive, on);
        EXPECT_TRUE(stored.scan.foldersAreGames);
        EXPECT_EQ(stored.archives, archives);
        EXPECT_EQ(stored.transfer.repack, varevor::MemberRepack::Zip);

        Restart();
        EXPECT_EQ(subfoldersCheck()->isChecked(), on);
        EXPECT_EQ(window->lastRun().scan.recursive, on);
        EXPECT_EQ(window->lastRun().scan.archives, archives);
    }
}

// A preview over the source's own file and a folder of one system: without
// the check box the folder is passed over, and the panel says so under its
// counts, naming the check box; with it the folder's files are scored among
// themselves and named by their path below the source.
TEST_F(SubfoldersTest, PreviewWithSubfoldersListsTheFilesOfTheFolder) {
    const fs::path source = folder.Make("source");
    const fs::path system = folder.Make("source/Sega - Game Gear");
    WriteFile(source / "Alpha (U) [!].zip", "alpha");
    for (const char* name : {"Columns (UEB) [!].zip", "Columns (J) (V1.1).zip"}) {
        WriteFile(system / name, name);
    }
    StartWindow();
    Type(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Type(MainChild<QLineEdit>("destinationDirEdit"),
         QString::fromStdString(folder.Make("destination").string()));
    messages.clear();

    const struct {
        bool subfolders;
        QStringList files;   // the report's file names, in its order
        QString passedOver;  // "" when the label is hidden
    } cases[] = {
        {false,
         {"Alpha (U) [!].zip"},
         "Passed over: 1 folder not entered (\"Include subfolders\" enters it)"},
        {true,
         {"Alpha (U) [!].zip", "Sega - Game Gear/Columns (J) (V1.1).zip",
          "Sega - Game Gear/Columns (UEB) [!].zip"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subfolders ? "with subfolders" : "without subfolders");
        if (subfoldersCheck()->isChecked() != c.subfolders) Click(subfoldersCheck());
        bool shown = false;
        OnDialog("ResultsDialog", [&](QDialog& results) {
            shown = true;
            const QStringList lines = ShownReport(results).split('\n', Qt::SkipEmptyParts);
            QStringList files;
            for (int k = 1; k < lines.size(); ++k) files << lines[k].section("| ", 2);
            EXPECT_EQ(files, c.files);
            auto* passedOver = Find<QLabel>(results, "passedOverLabel");
            EXPECT_EQ(passedOver->isVisible(), !c.passedOver.isEmpty());
            EXPECT_EQ(passedOver->text(), c.passedOver);
            Click(Find<QPushButton>(results, "cancelButton"));
        });
        Click(MainChild<QPushButton>("previewButton"));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    }
}

// The window decides the run's file limit as the command line does: the
// classic limit for a flat run by the classic settings or settings of no
// known preset, every file for a tree or another preset, the sidecar's
// [scan] file_limit over both.
TEST_F(SubfoldersTest, RunTakesTheFileLimitOfItsSettings) {
    const fs::path source = folder.Make("source");
    WriteFile(source / "Alpha (U) [!].zip", "alpha");
    const struct {
        const char* sidecar;  // nullptr: none
        bool subfolders;
        int limit;
    } cases[] = {
        {nullptr, false, varevor::MAX_ROM_FILES},
        {nullptr, true, 0},
        {"[preset]\nname = \"classic\"\n", false, varevor::MAX_ROM_FILES},
        {"[preset]\nname = \"no-intro\"\n", false, 0},
        {"[scan]\nfile_limit = 7\n", true, 7},
        {"[scan]\nfile_limit = \"none\"\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sidecar == nullptr ? "no sidecar" : c.sidecar) +
                     (c.subfolders ? ", subfolders" : ""));
        fs::remove(data / "varevor.toml");
        if (c.sidecar != nullptr) WriteFile(data / "varevor.toml", c.sidecar);
        Restart();
        Type(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
        Type(MainChild<QLineEdit>("destinationDirEdit"),
             QString::fromStdString(folder.Make("destination").string()));
        if (subfoldersCheck()->isChecked() != c.subfolders) Click(subfoldersCheck());
        OnDialog("ResultsDialog",
                 [&](QDialog& results) { Click(Find<QPushButton>(results, "cancelButton")); });
        Click(MainChild<QPushButton>("previewButton"));
        EXPECT_EQ(window->lastRun().fileLimit, c.limit);
    }
}

}  // namespace
}  // namespace varevor_gui_test
