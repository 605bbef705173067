// SPDX-License-Identifier: GPL-3.0-or-later
// The options panel's live results: what the edited tables would choose in
// the source directory, shown while the tables are edited, without a run
// and without writing anything.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include "app/gui/live_results_pane.h"
#include "app/gui/options_dialog.h"
#include "app/panels/options_rules.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

using varevor::LiveResultsPane;
using varevor::OptionsDialog;

// Real names of three games, as a GoodTools set has them, zipped one by one.
const char* const kNames[] = {
    "Aerial Assault (EB) [!].zip",
    "Aerial Assault (U).zip",
    "After Burner (JUEB) [!].zip",
    "After Burner (JUEB) [b1].zip",
    "Alex Kidd in Miracle World (U) (V1.0).zip",
    "Alex Kidd in Miracle World (U) (V1.0) [T+Ita1.0_Anthrax].zip",
    "Alex Kidd in Miracle World (UEB) (V1.1) [!].zip",
    "Alex Kidd in Miracle World (UEB) (V1.1) [o1].zip",
};

class LiveResultsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        source = folder.Make("source");
        for (const char* name : kNames) WriteFile(source / name, name);
        StartWindow();
        messages.clear();
    }

    void UseSource(const QString& text) { Retype(MainChild<QLineEdit>("sourceDirEdit"), text); }

    // The shown winners, one line each ("* " marks a changed game).
    static QString Winners(const LiveResultsPane& pane) {
        QStringList lines;
        for (int row = 0; row < pane.shownGames(); ++row) {
            lines << pane.ShownText(row, 0) + QStringLiteral(" | ") + pane.ShownText(row, 1);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // The pane updates once the edit's events have run: waits (up to 5 s)
    // for `shown` to give `expected`, then compares.
    template <typename Shown>
    static void ExpectSoon(Shown shown, const QString& expected) {
        static_cast<void>(QTest::qWaitFor([&] { return shown() == expected; }, 5000));
        EXPECT_EQ(shown(), expected);
    }

    fs::path source;
};

TEST_F(LiveResultsTest, AnEditedRegionRowChangesTheWinnersShownAndCancelKeepsEverything) {
    UseSource(QString::fromStdString(source.string()));
    const std::set<std::string> sourceBefore = EntriesOf(source);
    const std::set<std::string> dataBefore = SettingsEntriesOf(data);
    const varevor::StoredSettings storedBefore = settings();
    WithDialog("optionsButton", "OptionsDialog", [&](QDialog& dialog) {
        auto* pane = Find<LiveResultsPane>(dialog, "liveResultsPane");
        ASSERT_NE(pane, nullptr);
        // The stored settings' own winners: "(U)" scores 10 and a plain dump 9.
        const auto winners = [pane] { return Winners(*pane); };
        ExpectSoon(winners, QStringLiteral("Aerial Assault (U).zip | 19\n"
                                           "After Burner (JUEB) [!].zip | 10\n"
                                           "Alex Kidd in Miracle World (U) (V1.0).zip | 19"));
        EXPECT_TRUE(pane->headline()->text().startsWith("No game changes its winner"));

        // The user makes "(U)" cost points: the verified European dumps win.
        auto* usPoints = qobject_cast<OptionsDialog*>(&dialog)->Cell(varevor::COL_REGION_POINTS, 0);
        Retype(usPoints, QStringLiteral("-50"));
        ExpectSoon(winners,
                   QStringLiteral("* Aerial Assault (EB) [!].zip | 10\n"
                                  "After Burner (JUEB) [!].zip | 10\n"
                                  "* Alex Kidd in Miracle World (UEB) (V1.1) [!].zip | 10"));
        EXPECT_TRUE(pane->headline()->text().startsWith("2 games change their winner"))
            << pane->headline()->text().toStdString();
        EXPECT_TRUE(pane->ShownChanged(0));
        EXPECT_FALSE(pane->ShownChanged(1));

        // The filter box keeps the games whose line holds the text.
        Type(pane->filterEdit(), QStringLiteral("alex"));
        ExpectSoon(winners,
                   QStringLiteral("* Alex Kidd in Miracle World (UEB) (V1.1) [!].zip | 10"));

        Click(Find<QPushButton>(dialog, "exitButton"));
    });
    // Cancel: nothing stored, nothing written anywhere.
    EXPECT_TRUE(SameSettings(settings(), storedBefore));
    EXPECT_EQ(EntriesOf(source), sourceBefore);
    EXPECT_EQ(SettingsEntriesOf(data), dataBefore);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LiveResultsTest, ARestoredDefaultsTableIsShownAtOnce) {
    // A preset-like change of every cell at once still gives one update
    // with the final tables, not one per cell.
    UseSource(QString::fromStdString(source.string()));
    settings().selection.optionStruct.regionPoints[0] = -50;
    WithDialog("optionsButton", "OptionsDialog", [&](QDialog& dialog) {
        auto* pane = Find<LiveResultsPane>(dialog, "liveResultsPane");
        const auto first = [pane] { return pane->ShownText(0, 0); };
        ExpectSoon(first, QStringLiteral("Aerial Assault (EB) [!].zip"));
        Click(Find<QPushButton>(dialog, "restoreDefaultsButton"));
        ExpectSoon(first, QStringLiteral("* Aerial Assault (U).zip"));
        EXPECT_TRUE(pane->headline()->text().startsWith("2 games change their winner"));
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
    EXPECT_EQ(settings().selection.optionStruct.regionPoints[0], -50);
}

TEST_F(LiveResultsTest, WithoutAReadableSourceThePaneSaysSoAndThePanelStillWorks) {
    struct Case {
        const char* what;
        QString source;
        QString saying;
    };
    const Case cases[] = {
        {"no source", QString(), QStringLiteral("No source directory is set")},
        {"missing", QString::fromStdString((folder.path() / "gone").string()),
         QStringLiteral("Could not read the source directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseSource(c.source);
        WithDialog("optionsButton", "OptionsDialog", [&](QDialog& dialog) {
            auto* pane = Find<LiveResultsPane>(dialog, "liveResultsPane");
            EXPECT_TRUE(pane->headline()->text().startsWith(c.saying))
                << pane->headline()->text().toStdString();
            EXPECT_EQ(pane->shownGames(), 0);
            Retype(qobject_cast<OptionsDialog*>(&dialog)->Cell(varevor::COL_REGION_POINTS, 0),
                   QStringLiteral("7"));
            Click(Find<QPushButton>(dialog, "acceptButton"));
        });
        EXPECT_EQ(settings().selection.optionStruct.regionPoints[0], 7);
        settings().selection.optionStruct.regionPoints[0] = 10;
    }
}

// The pane scans the source as the run would: a game folder is a game
// either way, and with Include subfolders every folder below is a
// collection whose games count too; a destination below the source is
// never walked.
TEST_F(LiveResultsTest, TheWinnersFollowTheMainWindowsScanChoices) {
    const fs::path tree = folder.Make("tree");
    for (const char* name : {"Alpha (U).zip", "Alpha (J).zip", "Zed (U)/Zed (U).zip",
                             "more/Beta (U).zip", "more/Beta (J).zip", "best/Alpha (U).zip"}) {
        fs::create_directories((tree / name).parent_path());
        WriteFile(tree / name, name);
    }
    UseSource(QString::fromStdString(tree.string()));
    Retype(MainChild<QLineEdit>("destinationDirEdit"),
           QString::fromStdString((tree / "best").string()));
    const struct {
        bool subfolders;
        QString headline;
        QString lastGame;
    } cases[] = {
        {false, "No game changes its winner (2 games, 3 files)", "Zed (U) | 19"},
        {true, "No game changes its winner (3 games, 5 files)", "more/Beta (U).zip | 19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subfolders);
        auto* check = MainChild<QCheckBox>("includeSubfoldersCheck");
        if (check->isChecked() != c.subfolders) Click(check);
        WithDialog("optionsButton", "OptionsDialog", [&](QDialog& dialog) {
            auto* pane = Find<LiveResultsPane>(dialog, "liveResultsPane");
            const auto headline = [pane] { return pane->headline()->text(); };
            ExpectSoon(headline, c.headline);
            EXPECT_EQ(Winners(*pane).split(QLatin1Char('\n')).constLast(), c.lastGame);
            Click(Find<QPushButton>(dialog, "exitButton"));
        });
    }
}

}  // namespace
}  // namespace varevor_gui_test
