// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's archive choices: whether the files inside merged
// archives are candidates of their own, and whether the winners among them
// reach the destination as one-file zips. Both are kept in varevor.toml
// (varevor.dat stays as it was) and decide what a run scores and writes.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/gui/live_results_pane.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/archive/archive_reader.h"
#include "settings/sidecar.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/name_lists.h"

namespace varevor_gui_test {
namespace {

using varevor::ArchiveMode;
using varevor::MemberRepack;

// Two games of a GoodTools PC Engine set kept merged, one archive each.
const char kNameList[] = "goodtools-nec-pc-engine.txt.gz";
const struct MergedGame {
    const char* title;
    const char* archive;
    bool sevenZip;
} kMergedGames[] = {{"Aero Blasters", "Aero Blasters.7z", true},
                    {"1941 - Counter Attack", "1941 - Counter Attack.zip", false}};

class ArchiveChoiceTest : public GuiTest {
protected:
    QCheckBox* mergedCheck() { return MainChild<QCheckBox>("mergedArchivesCheck"); }
    QCheckBox* repackCheck() { return MainChild<QCheckBox>("repackMembersCheck"); }

    varevor::SidecarSettings StoredSidecar() {
        return varevor::ReadSidecar(varevor::SettingsContext{data, {}});
    }

    // The merged archives in a source folder, made by the 7-Zip program
    // where it is installed (as people make them), else by libarchive; the
    // extension table takes .7z files too. Returns every member as the
    // results name it, "<archive> :: <member>", sorted.
    QStringList MakeMergedSource() {
        source = folder.Make("source");
        const bool tool = !varevor_test::SevenZipProgram().empty();
        QStringList members;
        for (const MergedGame& game : kMergedGames) {
            const std::vector<std::string> dumps =
                varevor_test::DumpsOf(kNameList, game.title, ".pce");
            const varevor_test::ArchiveMaker maker =
                game.sevenZip ? (tool ? varevor_test::ArchiveMaker::Tool7zSolid
                                      : varevor_test::ArchiveMaker::Libarchive7z)
                              : (tool ? varevor_test::ArchiveMaker::ToolZip
                                      : varevor_test::ArchiveMaker::LibarchiveZip);
            varevor_test::MakeArchive(source / game.archive, maker,
                                      varevor_test::FilesNamed(dumps));
            for (const std::string& dump : dumps) {
                members << QString::fromStdString(std::string(game.archive) + " :: " + dump);
            }
        }
        varevor::OptionSettings& table = settings().selection.optionStruct;
        table.extEnabled[1] = 1;
        varevor::SetFieldText(table.extension[1], "7z");
        members.sort();
        return members;
    }

    void ChooseDirectories(const fs::path& destination) {
        Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
        Retype(MainChild<QLineEdit>("destinationDirEdit"),
               QString::fromStdString(destination.string()));
    }

    // The file names of the results panel that a preview shows, sorted.
    QStringList PreviewFiles() {
        QStringList files;
        bool shown = false;
        OnDialog("ResultsDialog", [&](QDialog& results) {
            shown = true;
            const QStringList lines = ShownReport(results).split('\n', Qt::SkipEmptyParts);
            for (int k = 1; k < lines.size(); ++k) files << lines[k].section("| ", 2);
            Click(Find<QPushButton>(results, "cancelButton"));
        });
        Click(MainChild<QPushButton>("previewButton"));
        EXPECT_TRUE(shown);
        files.sort();
        return files;
    }

    fs::path source;
};

TEST_F(ArchiveChoiceTest, BoxesAreNamedAndOffWithoutASidecar) {
    StartWindow();
    EXPECT_EQ(mergedCheck()->text(), "Open &merged archives");
    EXPECT_EQ(repackCheck()->text(), "Extract members as one-file &zips");
    for (QCheckBox* check : {mergedCheck(), repackCheck()}) {
        EXPECT_FALSE(check->toolTip().isEmpty()) << check->objectName().toStdString();
    }
    // Without varevor.toml archives are taken whole, and there is nothing
    // to repack.
    EXPECT_FALSE(mergedCheck()->isChecked());
    EXPECT_FALSE(repackCheck()->isChecked());
    EXPECT_FALSE(repackCheck()->isEnabled());
    EXPECT_EQ(window->lastRun().scan.archives, varevor::ArchiveOptions{});
    EXPECT_EQ(window->lastRun().transfer.repack, MemberRepack::None);
}

// Each choice is written to varevor.toml on exit and read back at the next
// start; the repack choice is kept while archives are taken whole, only not
// offered. The container order, which the window has no control for, stays
// as varevor.toml had it, and varevor.dat is the same file either way.
TEST_F(ArchiveChoiceTest, ChoicesAreKeptInTheSidecarForTheNextStart) {
    WriteFile(data / "varevor.toml", "[scan]\ncontainers = [\"7z\", \"\"]\n");
    StartWindow();
    Click(MainChild<QPushButton>("exitButton"));
    const std::string settingsFile = ReadFile(data / "varevor.dat");
    Restart();

    const struct {
        const char* step;
        bool clickMerged;  // else the repack box
        bool merged;
        bool repack;
    } steps[] = {
        // clang-format off
        {"open merged archives",  true,  true,  false},
        {"repack their members",  false, true,  true},
        {"take archives whole",   true,  false, true},
        {"open them again",       true,  true,  true},
        {"extract loose files",   false, true,  false},
        // clang-format on
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        Click(step.clickMerged ? mergedCheck() : repackCheck());
        const ArchiveMode mode = step.merged ? ArchiveMode::Merged : ArchiveMode::Whole;
        const MemberRepack repack = step.repack ? MemberRepack::Zip : MemberRepack::None;
        EXPECT_EQ(window->lastRun().scan.archives.mode, mode);
        EXPECT_EQ(window->lastRun().transfer.repack, repack);
        Click(MainChild<QPushButton>("exitButton"));

        const varevor::SidecarSettings stored = StoredSidecar();
        EXPECT_EQ(stored.archives.mode, mode);
        EXPECT_EQ(stored.archives.containers, std::vector<std::string>({"7z", ""}));
        EXPECT_EQ(stored.transfer.repack, repack);
        EXPECT_EQ(ReadFile(data / "varevor.dat"), settingsFile);

        Restart();
        EXPECT_EQ(mergedCheck()->isChecked(), step.merged);
        EXPECT_EQ(repackCheck()->isChecked(), step.repack);
        EXPECT_EQ(repackCheck()->isEnabled(), step.merged);
        EXPECT_EQ(window->lastRun().scan.archives.mode, mode);
        EXPECT_EQ(window->lastRun().scan.archives.containers, std::vector<std::string>({"7z", ""}));
        EXPECT_EQ(window->lastRun().transfer.repack, repack);
    }
}

// A preview over a 7z and a zip of merged GoodTools dumps: with the box off
// each archive is one file of the results; with it on each dump inside is
// one, named with its archive. Nothing is written to the destination.
TEST_F(ArchiveChoiceTest, PreviewScoresMembersOrWholeArchivesAsTheBoxSays) {
    StartWindow();
    const QStringList members = MakeMergedSource();
    const fs::path destination = folder.Make("destination");
    ChooseDirectories(destination);
    messages.clear();

    const QStringList archives = {"1941 - Counter Attack.zip", "Aero Blasters.7z"};
    for (const bool merged : {false, true, false}) {
        SCOPED_TRACE(merged ? "merged" : "whole");
        if (mergedCheck()->isChecked() != merged) Click(mergedCheck());
        EXPECT_EQ(PreviewFiles(), merged ? members : archives);
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        EXPECT_TRUE(EntriesOf(destination).empty());
    }
}

// A sort with merged archives extracts one dump per game; with the repack
// box the same dumps arrive as one-file zips named after them.
TEST_F(ArchiveChoiceTest, SortWritesWinningMembersAsFilesOrOneFileZips) {
    StartWindow();
    MakeMergedSource();
    Click(mergedCheck());
    confirmAnswer = false;  // copy at once

    const fs::path loose = folder.Make("loose");
    ChooseDirectories(loose);
    Click(MainChild<QPushButton>("sortButton"));
    const std::set<std::string> extracted = EntriesOf(loose);
    ASSERT_EQ(extracted.size(), std::size(kMergedGames)) << "one dump per game";
    std::set<std::string> zipped;
    for (const std::string& name : extracted) {
        ASSERT_EQ(fs::path(name).extension(), ".pce") << name;
        zipped.insert(fs::path(name).replace_extension(".zip").string());
    }

    const fs::path repacked = folder.Make("repacked");
    ChooseDirectories(repacked);
    Click(repackCheck());
    Click(MainChild<QPushButton>("sortButton"));
    EXPECT_EQ(EntriesOf(repacked), zipped);
    for (const std::string& name : extracted) {
        const varevor::ArchiveListing listing =
            varevor::ListArchive((repacked / fs::path(name).replace_extension(".zip")).string());
        ASSERT_TRUE(listing.ok()) << listing.error;
        ASSERT_EQ(listing.members.size(), 1u) << name;
        EXPECT_EQ(listing.members[0].name, name);
    }
}

// The Options panel's live results take the source's archives as the box
// says: with it on, each game's winner is a dump inside its archive, named
// with it; with it off, the archive itself.
TEST_F(ArchiveChoiceTest, TheLiveResultsTakeArchivesAsTheBoxSays) {
    StartWindow();
    MakeMergedSource();
    ChooseDirectories(folder.Make("destination"));
    for (const bool merged : {true, false}) {
        SCOPED_TRACE(merged ? "merged" : "whole");
        if (mergedCheck()->isChecked() != merged) Click(mergedCheck());
        WithDialog("optionsButton", "OptionsDialog", [&](QDialog& dialog) {
            auto* pane = Find<varevor::LiveResultsPane>(dialog, "liveResultsPane");
            ASSERT_NE(pane, nullptr);
            static_cast<void>(QTest::qWaitFor([pane] { return pane->shownGames() == 2; }, 5000));
            ASSERT_EQ(pane->shownGames(), 2);
            QStringList winners;
            for (int row = 0; row < 2; ++row) winners << pane->ShownText(row, 0);
            winners.sort();
            for (int k = 0; k < 2; ++k) {
                const QString archive = QString::fromUtf8(kMergedGames[1 - k].archive);
                if (merged) {
                    EXPECT_TRUE(winners[k].startsWith(archive + " :: "))
                        << winners[k].toStdString();
                } else {
                    EXPECT_EQ(winners[k], archive);
                }
            }
            Click(Find<QPushButton>(dialog, "exitButton"));
        });
    }
}

}  // namespace
}  // namespace varevor_gui_test
