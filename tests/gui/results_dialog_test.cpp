// SPDX-License-Identifier: GPL-3.0-or-later
// The results dialog of a run: its counts, the filter that finds a game's
// files, the artwork of the selected line, from the art directories that
// gave the file its points, and the reports for scripts it saves before the
// copy.

#include "app/gui/results_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "app/gui/qt_ui.h"
#include "app/gui/results_table_model.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "engine/settings_model.h"
#include "run/report/results_report.h"
#include "run/run_context.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/archive_fixtures.h"

namespace varevor_gui_test {
namespace {

using varevor::ResultsTableModel;

class ResultsDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        source = folder.Make("source");
        OpenWindow();
    }

    // A main window on the source and an empty destination that shows the
    // results before the copy.
    void OpenWindow() {
        StartWindow();
        Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
        Retype(MainChild<QLineEdit>("destinationDirEdit"),
               QString::fromStdString(folder.Make("destination").string()));
        confirmAnswer = true;  // show the results
        messages.clear();      // the first start's notice
    }

    // Runs a sort over these files and hands the results dialog to body;
    // the dialog is then cancelled.
    void WithResults(const std::vector<std::string>& names, std::function<void(QDialog&)> body) {
        for (const std::string& name : names) WriteFile(source / name, name);
        bool shown = false;
        OnDialog("ResultsDialog", [&](QDialog& results) {
            shown = true;
            body(results);
            Click(Find<QPushButton>(results, "cancelButton"));
        });
        Click(MainChild<QPushButton>("sortButton"));
        EXPECT_TRUE(shown);
    }

    // Enables art directory `slot` with these points, holding these files.
    fs::path ArtDirectory(int slot, int points, bool enabled = true) {
        const fs::path directory = folder.Make("art" + std::to_string(slot + 1));
        varevor::ArtSettings& art = settings().selection.artOptionStruct;
        art.artDirEnabled[slot] = enabled ? 1 : 0;
        art.artDirPoints[slot] = points;
        std::snprintf(art.artDirectory[slot], varevor::NAME_FIELD_LEN, "%s", directory.c_str());
        return directory;
    }

    fs::path source;
};

// Clicks the row of the file that results.txt names so.
void SelectFile(QDialog& results, const QString& fileName) {
    auto* view = Find<QTreeView>(results, "reportView");
    ASSERT_NE(view, nullptr);
    for (const QModelIndex& index : ShownFileRows(*view)) {
        if (ShownFileName(index) != fileName) continue;
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        return;
    }
    ADD_FAILURE() << "no row for " << fileName.toStdString();
}

// What a row shows in a column.
QString Cell(const QModelIndex& row, int column) {
    return row.siblingAtColumn(column).data().toString();
}

void SavePicture(const fs::path& path, QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// The colour in the middle of the picture the art label shows.
QColor ShownColour(QDialog& results) {
    const QPixmap shown = Find<QLabel>(results, "artImageLabel")->pixmap();
    if (shown.isNull()) return {};
    const QImage image = shown.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(ResultsDialogTest, CountsSayWhatTheRunDecided) {
    // [b] dumps are excluded, and a cutoff of 1 drops the negative Gamma;
    // (U) and (4) outrank (J).
    settings().selection.optionStruct.optionInclude[9] = 0;  // "b"
    settings().selection.optionStruct.optionExclude[9] = 1;
    Click(MainChild<QCheckBox>("cutoffEnableCheck"));
    Retype(MainChild<QSpinBox>("cutoffSpin"), "1");
    WithResults({"Alpha (U) [!].zip", "Alpha (J).zip", "Alpha (U) [b].zip", "Beta (4).zip",
                 "Beta (J).zip", "Gamma (J) [h].zip"},
                [](QDialog& results) {
                    EXPECT_EQ(Find<QLabel>(results, "countsLabel")->text(),
                              "6 files in 3 games: 2 chosen, 1 excluded, 1 below the cutoff, "
                              "2 outranked");
                    // Nothing was passed over: nothing is said of it.
                    EXPECT_FALSE(Find<QLabel>(results, "passedOverLabel")->isVisible());
                });
}

TEST_F(ResultsDialogTest, FilterShowsTheFilesOfTheGamesTyped) {
    const std::vector<std::string> names = {"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (4).zip",
                                            "Beta (J) [a].zip", "Alphabet (E).zip"};
    WithResults(names, [this](QDialog& results) {
        auto* view = Find<QTreeView>(results, "reportView");
        auto* filter = Find<QLineEdit>(results, "filterEdit");
        const struct {
            QString typed;
            QStringList files;  // in report order
            QString shown;
        } cases[] = {
            {"beta", {"Beta (4).zip", "Beta (J) [a].zip"}, "2 of 5 files"},
            {"ALPHA (", {"Alpha (J).zip", "Alpha (U) [!].zip"}, "2 of 5 files"},
            {"alpha", {"Alpha (J).zip", "Alpha (U) [!].zip", "Alphabet (E).zip"}, "3 of 5 files"},
            {"[a]", {"Beta (J) [a].zip"}, "1 of 5 files"},
            {"zelda", {}, "0 of 5 files"},
            // Names are matched without their extension: "z" finds no
            // game, however many ".zip" files there are.
            {"z", {}, "0 of 5 files"},
            {".zip", {}, "0 of 5 files"},
            {"(e)", {"Alphabet (E).zip"}, "1 of 5 files"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            Retype(filter, c.typed);
            // The column headings stay above the rows, whatever they are.
            EXPECT_TRUE(view->header()->isVisible());
            EXPECT_EQ(ShownFiles(*view), c.files);
            EXPECT_EQ(Find<QLabel>(results, "shownLabel")->text(), c.shown);
        }
        // Emptying the filter shows the whole report again.
        Retype(filter, "");
        EXPECT_EQ(ShownReport(results), QString::fromStdString(ReadFile(data / "results.txt")));
    });
}

// Enter in the filter, where the panel opens, filters and nothing more: it
// never presses a button, least of all Continue Copy.
TEST_F(ResultsDialogTest, EnterInTheFilterNeverStartsTheCopy) {
    const fs::path destination = folder.path() / "destination";
    WithResults({"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (4).zip"}, [&](QDialog& results) {
        auto* filter = Find<QLineEdit>(results, "filterEdit");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(results.focusWidget(), filter);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            Retype(filter, "beta");
            QTest::keyClick(filter, key);
            EXPECT_TRUE(results.isVisible());
            EXPECT_EQ(Find<QLabel>(results, "shownLabel")->text(), "1 of 3 files");
            EXPECT_EQ(filter->text(), "beta");
        }
        // Nor anywhere else in the panel but on a button itself.
        QTest::keyClick(Find<QTreeView>(results, "reportView"), Qt::Key_Return);
        EXPECT_TRUE(results.isVisible());
        for (QPushButton* button : results.findChildren<QPushButton*>()) {
            EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        }
        EXPECT_TRUE(EntriesOf(destination).empty());
    });
    EXPECT_TRUE(EntriesOf(destination).empty());
}

// What the run found out on its way heads the panel, before the user
// decides, instead of coming as a message after the copy: a count line
// and, for a few lines, the whole text at once.
TEST_F(ResultsDialogTest, WarningsOfTheRunHeadThePanel) {
    const fs::path gone = ArtDirectory(1, 5);
    fs::remove_all(gone);
    WithResults({"Alpha (U) [!].zip"}, [&](QDialog& results) {
        const QString reason = QString::fromStdString(
            "Could not read the art directory " + gone.string() + ": No such file or directory");
        auto* count = Find<QLabel>(results, "warningLabel");
        EXPECT_TRUE(count->isVisible());
        EXPECT_EQ(count->text(), "1 warning: " + reason);
        auto* details = Find<QPlainTextEdit>(results, "warningDetailsView");
        EXPECT_TRUE(details->isVisible());
        EXPECT_EQ(details->toPlainText(), reason + "\nArtwork points from it are missing");
        EXPECT_EQ(Find<QPushButton>(results, "warningDetailsButton")->text(), "Hide &details");
        EXPECT_TRUE(messages.empty());
    });
    EXPECT_TRUE(messages.empty() || messages.front().title != "Warning");
}

// Thousands of damaged archives would bury the panel's other warnings: it
// names twenty and counts the rest, in a view of a few lines that waits
// for the details button and scrolls.
TEST_F(ResultsDialogTest, ArchivesThatCannotBeReadAreNamedUpToABound) {
    WriteFile(data / "varevor.toml", "[scan]\narchives = \"merged\"\n");
    OpenWindow();
    for (int i = 0; i < 23; ++i)
        WriteFile(source / ("Bad " + std::to_string(i) + " (U).zip"), "no archive at all");
    WithResults({}, [](QDialog& results) {
        auto* count = Find<QLabel>(results, "warningLabel");
        EXPECT_TRUE(count->text().startsWith("21 warnings: Could not read the archive "))
            << count->text().toStdString();
        auto* details = Find<QPlainTextEdit>(results, "warningDetailsView");
        auto* button = Find<QPushButton>(results, "warningDetailsButton");
        EXPECT_FALSE(details->isVisible());
        EXPECT_EQ(button->text(), "Show &details...");
        Click(button);
        EXPECT_TRUE(details->isVisible());
        EXPECT_EQ(button->text(), "Hide &details");
        const QStringList lines = details->toPlainText().split('\n');
        ASSERT_EQ(lines.size(), 21);
        for (int k = 0; k < 20; ++k)
            EXPECT_TRUE(lines[k].startsWith("Could not read the archive "))
                << lines[k].toStdString();
        EXPECT_EQ(lines[20],
                  "... and 3 more archives that could not be read, each taken whole "
                  "(varevor.log names every one)");
        // Six lines of the 21 are in view; the rest scroll.
        EXPECT_LT(details->height(), 8 * details->fontMetrics().lineSpacing());
        EXPECT_GT(details->verticalScrollBar()->maximum(), 0);
        Click(button);
        EXPECT_FALSE(details->isVisible());
    });
}

// Every game is a row of its own, its files under it: the game's row names
// the game and its chosen file. The headings are no row: they can be
// neither selected nor scrolled away. What the report says after its files
// (what was passed over) stands under the counts, not in the table.
TEST_F(ResultsDialogTest, EveryFileIsARowUnderItsGame) {
    fs::create_directories(source / "Other games");
    WriteFile(source / "notes.txt", "notes");
    WithResults({"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (4).zip"}, [](QDialog& results) {
        auto* view = Find<QTreeView>(results, "reportView");
        const QAbstractItemModel* model = view->model();
        ASSERT_EQ(model->rowCount(), 2);
        const QModelIndex alpha = model->index(0, 0);
        const QModelIndex beta = model->index(1, 0);
        EXPECT_EQ(Cell(alpha, ResultsTableModel::NameColumn), "Alpha, chosen: Alpha (U) [!].zip");
        EXPECT_EQ(Cell(alpha, ResultsTableModel::ResultColumn), "2 files");
        EXPECT_EQ(Cell(beta, ResultsTableModel::NameColumn), "Beta, chosen: Beta (4).zip");
        EXPECT_EQ(ShownFiles(*view),
                  QStringList({"Alpha (J).zip", "Alpha (U) [!].zip", "Beta (4).zip"}));
        EXPECT_TRUE(view->isExpanded(alpha));
        // A flat run of files has no folder or archive to show.
        EXPECT_TRUE(view->isColumnHidden(ResultsTableModel::FolderColumn));
        EXPECT_TRUE(view->isColumnHidden(ResultsTableModel::ArchiveColumn));
        auto* passedOver = Find<QLabel>(results, "passedOverLabel");
        EXPECT_TRUE(passedOver->isVisible());
        EXPECT_EQ(passedOver->text(),
                  "Passed over: 1 file whose extension is not enabled (1 .txt), 1 folder not "
                  "entered (\"Include subfolders\" enters it)");
        // The keys walk the games and their files in the order shown.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home);
        EXPECT_EQ(view->currentIndex(), alpha);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(ShownFileName(view->currentIndex()), "Alpha (J).zip");
        // The game's row speaks for its chosen file.
        view->setCurrentIndex(beta);
        EXPECT_EQ(Find<QLabel>(results, "reasonLabel")->text(),
                  "Chosen: the only file of its game that is not excluded or below the cutoff");
        // The artwork keeps its width whatever line is selected.
        auto* art = Find<QWidget>(results, "artPane");
        EXPECT_EQ(art->minimumWidth(), art->maximumWidth());
    });
}

// Files inside a merged archive are named with their archive, and the panel
// knows them for the run's candidates: it counts their games.
TEST_F(ResultsDialogTest, MembersOfAMergedArchiveAreNamedWithTheirArchive) {
    WriteFile(data / "varevor.toml", "[scan]\narchives = \"merged\"\n");
    OpenWindow();
    varevor_test::WriteArchive(
        source / "Aero Blasters.zip", varevor_test::ArchiveMaker::LibarchiveZip,
        {{"Aero Blasters (U) [!].pce", "u"}, {"Aero Blasters (J).pce", "j"}});
    varevor_test::WriteArchive(source / "Beta (4).zip", varevor_test::ArchiveMaker::LibarchiveZip,
                               {{"Beta (4).pce", "beta"}});
    WithResults({}, [](QDialog& results) {
        EXPECT_EQ(Find<QLabel>(results, "countsLabel")->text(),
                  "3 files in 2 games: 2 chosen, 0 excluded, 0 below the cutoff, 1 outranked");
        auto* view = Find<QTreeView>(results, "reportView");
        EXPECT_EQ(ShownFiles(*view),
                  QStringList({"Aero Blasters.zip :: Aero Blasters (J).pce",
                               "Aero Blasters.zip :: Aero Blasters (U) [!].pce", "Beta (4).zip"}));
        EXPECT_FALSE(Find<QLabel>(results, "warningLabel")->isVisible());
    });
}

// A member of an archive in a folder below the source: its folder, its
// archive and its own name each in their column.
TEST_F(ResultsDialogTest, AMemberShowsItsFolderAndArchive) {
    WriteFile(data / "varevor.toml", "[scan]\narchives = \"merged\"\n");
    OpenWindow();
    Click(MainChild<QCheckBox>("includeSubfoldersCheck"));
    const fs::path system = folder.Make("source/NEC - PC Engine");
    varevor_test::WriteArchive(
        system / "Aero Blasters.zip", varevor_test::ArchiveMaker::LibarchiveZip,
        {{"Aero Blasters (U) [!].pce", "u"}, {"Aero Blasters (J).pce", "j"}});
    WriteFile(system / "Bonk (U).zip", "bonk");
    WithResults({}, [](QDialog& results) {
        auto* view = Find<QTreeView>(results, "reportView");
        EXPECT_FALSE(view->isColumnHidden(ResultsTableModel::FolderColumn));
        EXPECT_FALSE(view->isColumnHidden(ResultsTableModel::ArchiveColumn));
        const std::vector<QModelIndex> files = ShownFileRows(*view);
        ASSERT_EQ(files.size(), 3u);
        const struct {
            QString folder, archive, name;
        } expected[] = {
            {"NEC - PC Engine", "Aero Blasters.zip", "Aero Blasters (J).pce"},
            {"NEC - PC Engine", "Aero Blasters.zip", "Aero Blasters (U) [!].pce"},
            {"NEC - PC Engine", "", "Bonk (U).zip"},
        };
        for (std::size_t k = 0; k < files.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(Cell(files[k], ResultsTableModel::FolderColumn), expected[k].folder);
            EXPECT_EQ(Cell(files[k], ResultsTableModel::ArchiveColumn), expected[k].archive);
            EXPECT_EQ(Cell(files[k], ResultsTableModel::NameColumn), expected[k].name);
        }
        // The game's row shows where its files are.
        EXPECT_EQ(Cell(view->model()->index(0, 0), ResultsTableModel::FolderColumn),
                  "NEC - PC Engine");
    });
}

// A click on a column's heading sorts the files by it, points by their
// value and names naturally ("Game 2" before "Game 10"), a second click
// the other way round; the files of a game stay together under it, and
// the games follow their first file.
TEST_F(ResultsDialogTest, HeadingsSortByPointsAndNames) {
    const QString one = "Game 1 (U) [!].zip", two = "Game 2 (U).zip", twoJ = "Game 2 (J).zip";
    const QString ten = "Game 10 (J).zip", hundred = "Game 100 (U).zip";
    WithResults({"Game 1 (U) [!].zip", "Game 2 (U).zip", "Game 2 (J).zip", "Game 10 (J).zip",
                 "Game 100 (U).zip"},
                [&](QDialog& results) {
                    auto* view = Find<QTreeView>(results, "reportView");
                    QHeaderView* header = view->header();
                    // The report's order before any click.
                    EXPECT_EQ(ShownFiles(*view), QStringList({one, ten, hundred, twoJ, two}));
                    const struct {
                        int column;
                        QStringList ascending;  // and the other way round, descending
                        QStringList descending;
                    } cases[] = {
                        {ResultsTableModel::NameColumn,
                         {one, twoJ, two, ten, hundred},
                         {hundred, ten, two, twoJ, one}},
                        // 20 points for (U) [!], 19 for (U), 13 for (J); equal
                        // points keep the report's order.
                        {ResultsTableModel::PointsColumn,
                         {ten, twoJ, two, hundred, one},
                         {one, hundred, two, twoJ, ten}},
                    };
                    for (const auto& c : cases) {
                        SCOPED_TRACE(c.column);
                        for (int click = 0; click < 2; ++click) {
                            const int x = header->sectionViewportPosition(c.column) +
                                          header->sectionSize(c.column) / 2;
                            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                                              QPoint(x, header->height() / 2));
                            EXPECT_EQ(header->sortIndicatorSection(), c.column);
                            EXPECT_EQ(ShownFiles(*view),
                                      header->sortIndicatorOrder() == Qt::AscendingOrder
                                          ? c.ascending
                                          : c.descending);
                        }
                    }
                });
}

// The model sorts the numbers of the report by value, negative and
// five-digit ones too, and names naturally whatever their letter case; a
// member's path splits into its folder, archive and name.
TEST(ResultsTableModelTest, SortsNumbersByValueAndNamesNaturally) {
    const struct {
        const char* name;
        int32_t total;
    } files[] = {
        {"sys/Pack.7z :: game 9 (U).pce", 9}, {"Game 10 (U).zip", 10},
        {"Game 009 (J).zip", -100},           {"game 2 (E).zip", 12345},
        {"sys/sub/Game 1 (U).zip", 0},
    };
    std::string report = std::string(varevor::RESULTS_HEADER) + "\n";
    for (const auto& file : files) {
        varevor::RomRecord record{};
        record.totalPoints = file.total;
        record.resultCode = varevor::RESULT_WILL_COPY;
        varevor::AppendResultLine(report, file.name, record);
    }
    ResultsTableModel model(QByteArray::fromStdString(report));
    ASSERT_EQ(model.counts().files, 5);
    const auto shown = [&model](int column) {
        QStringList cells;
        for (int game = 0; game < model.rowCount(); ++game) {
            const QModelIndex parent = model.index(game, 0);
            for (int file = 0; file < model.rowCount(parent); ++file)
                cells << model.index(file, column, parent).data().toString();
        }
        return cells;
    };
    model.sort(ResultsTableModel::PointsColumn, Qt::AscendingOrder);
    EXPECT_EQ(shown(ResultsTableModel::PointsColumn),
              QStringList({"-100", "0", "9", "10", "12345"}));
    model.sort(ResultsTableModel::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(shown(ResultsTableModel::NameColumn),
              QStringList({"Game 1 (U).zip", "game 2 (E).zip", "Game 009 (J).zip", "game 9 (U).pce",
                           "Game 10 (U).zip"}));
    EXPECT_EQ(shown(ResultsTableModel::FolderColumn), QStringList({"sys/sub", "", "", "sys", ""}));
    EXPECT_EQ(shown(ResultsTableModel::ArchiveColumn), QStringList({"", "", "", "Pack.7z", ""}));
}

// The result choice beside the text filter shows the files of one result,
// and both filters hold together.
TEST_F(ResultsDialogTest, ResultChoiceShowsTheFilesOfOneResult) {
    settings().selection.optionStruct.optionInclude[9] = 0;  // "b"
    settings().selection.optionStruct.optionExclude[9] = 1;
    Click(MainChild<QCheckBox>("cutoffEnableCheck"));
    Retype(MainChild<QSpinBox>("cutoffSpin"), "1");
    WithResults(
        {"Alpha (U) [!].zip", "Alpha (J).zip", "Alpha (U) [b].zip", "Beta (4).zip", "Beta (J).zip",
         "Gamma (J) [h].zip"},
        [](QDialog& results) {
            auto* view = Find<QTreeView>(results, "reportView");
            auto* choice = Find<QComboBox>(results, "resultFilterCombo");
            auto* filter = Find<QLineEdit>(results, "filterEdit");
            const struct {
                QString shown;  // the choice as the combo names it
                QString typed;
                QStringList files;
                QString count;
            } cases[] = {
                {"Chosen (WILL COPY)", "", {"Alpha (U) [!].zip", "Beta (4).zip"}, "2 of 6 files"},
                {"Chosen (WILL COPY)", "beta", {"Beta (4).zip"}, "1 of 6 files"},
                {"Excluded", "", {"Alpha (U) [b].zip"}, "1 of 6 files"},
                {"Below the cutoff (Low Points)", "", {"Gamma (J) [h].zip"}, "1 of 6 files"},
                {"Outranked", "", {"Alpha (J).zip", "Beta (J).zip"}, "2 of 6 files"},
                {"Outranked", "gamma", {}, "0 of 6 files"},
                {"All files",
                 "",
                 {"Alpha (J).zip", "Alpha (U) [!].zip", "Alpha (U) [b].zip", "Beta (4).zip",
                  "Beta (J).zip", "Gamma (J) [h].zip"},
                 ""},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE((c.shown + " " + c.typed).toStdString());
                Retype(filter, c.typed);
                const int at = choice->findText(c.shown);
                ASSERT_GE(at, 0);
                choice->setCurrentIndex(at);
                EXPECT_EQ(ShownFiles(*view), c.files);
                EXPECT_EQ(Find<QLabel>(results, "shownLabel")->text(), c.count);
                // Every file's label is the report's.
                for (const QModelIndex& row : ShownFileRows(*view)) {
                    if (c.shown == "All files") continue;
                    EXPECT_TRUE(c.shown.contains(Cell(row, ResultsTableModel::ResultColumn)))
                        << Cell(row, ResultsTableModel::ResultColumn).toStdString();
                }
            }
        });
}

// Tab walks the panel from the filter, where it opens, as it reads: the
// result choice, the table, then the buttons.
TEST_F(ResultsDialogTest, TabWalksTheFiltersTheTableAndTheButtons) {
    WithResults({"Alpha (U) [!].zip"}, [](QDialog& results) {
        const char* order[] = {"filterEdit",     "resultFilterCombo", "reportView",
                               "saveJsonButton", "saveCsvButton",     "continueButton",
                               "cancelButton"};
        EXPECT_EQ(results.focusWidget()->objectName(), order[0]);
        for (std::size_t k = 1; k < std::size(order); ++k) {
            QTest::keyClick(results.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(results.focusWidget()->objectName(), order[k]) << k;
        }
    });
}

// Each control that has a key has one of its own, the new ones included.
TEST_F(ResultsDialogTest, EveryMnemonicIsItsOwn) {
    WithResults({"Alpha (U) [!].zip"}, [](QDialog& results) {
        std::map<QKeySequence, QString> owners;
        const auto own = [&owners](const QString& text, const QString& name) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (key.isEmpty()) return;
            const auto [at, added] = owners.emplace(key, name);
            EXPECT_TRUE(added) << name.toStdString() << " and " << at->second.toStdString()
                               << " share " << key.toString().toStdString();
        };
        for (QPushButton* button : results.findChildren<QPushButton*>())
            own(button->text(), button->objectName());
        for (QLabel* label : results.findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) own(label->text(), label->objectName());
        }
        // Two labels and four buttons: Cancel is Escape.
        EXPECT_EQ(owners.size(), 6u);
    });
}

// For the selected line, what decided its mark: art ranking first, points,
// a tie, the cutoff, an exclusion.
TEST_F(ResultsDialogTest, SelectedLineSaysWhatDecidedItsMark) {
    const fs::path art = ArtDirectory(0, 10);
    WriteFile(art / "Delta (E).png", "");
    // [b] dumps are excluded; a cutoff of 5 drops the negative Gamma.
    settings().selection.optionStruct.optionInclude[9] = 0;  // "b"
    settings().selection.optionStruct.optionExclude[9] = 1;
    Click(MainChild<QCheckBox>("cutoffEnableCheck"));
    Retype(MainChild<QSpinBox>("cutoffSpin"), "5");
    WithResults(
        {"Alpha (U) [!].zip", "Alpha (J).zip", "Alpha (U) [b].zip", "Beta (U).zip",
         "Beta (U).7z.zip", "Delta (U).zip", "Delta (E).zip", "Gamma (J) [h].zip", "Omega (J).zip"},
        [](QDialog& results) {
            const struct {
                QString file;
                QString reason;
            } cases[] = {
                {"Alpha (U) [!].zip",
                 "Won on points: 20 points against 13 of Alpha (J).zip (more region and option "
                 "points)"},
                {"Alpha (J).zip",
                 "Outranked by Alpha (U) [!].zip: 20 points against 13 (more region and option "
                 "points)"},
                {"Alpha (U) [b].zip",
                 "Excluded: a region, option or text code of its name is marked Exclude"},
                {"Delta (E).zip",
                 "Won on artwork points (art ranks first): 10 points for artwork against 0 of "
                 "Delta (U).zip"},
                {"Delta (U).zip",
                 "Outranked by Delta (E).zip: more artwork points (art ranks first), 10 against 0"},
                {"Gamma (J) [h].zip",
                 "Below the point cutoff of 5: neither its -6 points nor its 0 points for artwork "
                 "reach it"},
                {"Omega (J).zip",
                 "Chosen: the only file of its game that is not excluded or below the cutoff"},
                {"Beta (U).7z.zip",
                 "Won a tie at 19 points with Beta (U).zip: the first in sort order is kept"},
                {"Beta (U).zip",
                 "Outranked by Beta (U).7z.zip: equal points, and the first in sort order is kept"},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.file.toStdString());
                SelectFile(results, c.file);
                EXPECT_EQ(Find<QLabel>(results, "reasonLabel")->text(), c.reason);
            }
        });
}

TEST_F(ResultsDialogTest, EachLineNamesItsGameByTheCloneList) {
    // A run's tables as a run with a clone list leaves them.
    varevor::QtUi qtUi;
    varevor::RunContext run(qtUi);
    run.settings = varevor::DefaultSelectionSettings();
    varevor::RunTables& tables = run.tables;
    for (const char* name :
         {"Contra III - The Alien Wars (U).sfc", "Contra Spirits (J).sfc", "Cybernator (U).sfc"})
        tables.candidates.push_back(varevor::Candidate{name});
    auto list = std::make_shared<varevor::CloneList>();
    list->name = "Nintendo - Super Nintendo Entertainment System (No-Intro)";
    tables.cloneLists[""] = {list, "named as the source"};
    tables.groups.groupOf = {0, 0, -1};
    tables.groups.priority = {1, 1, 1};
    // The list's name for the game, not any file's title.
    tables.groups.names = {"Contra III - The Alien Wars (USA)"};
    tables.groups.lists = {list->name};
    varevor::ParseFilenames(run.settings, tables.candidates, tables.records, &tables.groups);
    for (varevor::RomRecord& record : tables.records) record.artPoints = 0;
    tables.winners =
        varevor::FindBestRoms(run.settings, tables.candidates, tables.records, &tables.groups);
    std::string report = std::string(varevor::RESULTS_HEADER) + "\n";
    for (std::size_t i = 0; i < tables.candidates.size(); ++i)
        varevor::AppendResultLine(report, tables.candidates[i].name, tables.records[i]);
    varevor::RunReports reports;
    reports.run = &run;
    varevor::ResultsDialog results(qtUi, nullptr, QByteArray::fromStdString(report), reports);
    results.show();

    auto* view = Find<QTreeView>(results, "reportView");
    ASSERT_NE(view, nullptr);
    // The clone list's two names are one game, named as the list names it.
    const QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(Cell(model->index(0, 0), ResultsTableModel::NameColumn),
              "Contra III - The Alien Wars (USA), chosen: Contra III - The Alien Wars (U).sfc");
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);
    EXPECT_EQ(Cell(model->index(1, 0), ResultsTableModel::NameColumn),
              "Cybernator, chosen: Cybernator (U).sfc");
    const QString game = "Game: Contra III - The Alien Wars (USA)";
    const QString why =
        "Outranked by Contra III - The Alien Wars (U).sfc: the same game as Contra Spirits "
        "(J).sfc by the Nintendo - Super Nintendo Entertainment System (No-Intro) clone "
        "list, 19 points against 13 (more region points)\n" +
        game + ", by the Nintendo - Super Nintendo Entertainment System (No-Intro) clone list";
    SelectFile(results, "Contra Spirits (J).sfc");
    EXPECT_EQ(Find<QLabel>(results, "reasonLabel")->text(), why);
    // A file's tooltip: its whole name and why it got its mark.
    const std::vector<QModelIndex> files = ShownFileRows(*view);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].data(Qt::ToolTipRole).toString(), "Contra Spirits (J).sfc\n" + why);
    EXPECT_TRUE(files[0].data(Qt::ToolTipRole).toString().contains(game));
    EXPECT_FALSE(files[2].data(Qt::ToolTipRole).toString().contains("Game:"));
    SelectFile(results, "Cybernator (U).sfc");
    EXPECT_EQ(Find<QLabel>(results, "reasonLabel")->text(),
              "Chosen: the only file of its game that is not excluded or below the cutoff");
}

// A long name gives up its middle, not its tags at the end, and is whole
// in its tooltip; the table needs no sideways scrolling for it.
TEST_F(ResultsDialogTest, ALongFileNameElidesInTheMiddle) {
    const std::string longName = "Alpha - " + std::string(180, 'x') + " (U).zip";
    WithResults({"Alpha (J).zip", longName}, [&](QDialog& results) {
        auto* view = Find<QTreeView>(results, "reportView");
        EXPECT_EQ(view->textElideMode(), Qt::ElideMiddle);
        const std::vector<QModelIndex> files = ShownFileRows(*view);
        ASSERT_EQ(files.size(), 2u);
        const QModelIndex name = files[1].siblingAtColumn(ResultsTableModel::NameColumn);
        EXPECT_EQ(name.data().toString(), QString::fromStdString(longName));
        EXPECT_TRUE(name.data(Qt::ToolTipRole)
                        .toString()
                        .startsWith(QString::fromStdString(longName) + "\n"));
        const QRect cell = view->visualRect(name);
        EXPECT_LT(cell.width(), QFontMetrics(view->font()).horizontalAdvance(longName.c_str()));
        EXPECT_LE(cell.right(), view->viewport()->width());
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    });
}

TEST_F(ResultsDialogTest, SelectedLineShowsTheArtworkThatGaveItsPoints) {
    const fs::path boxes = ArtDirectory(0, 5);
    const fs::path titles = ArtDirectory(2, 7);
    const fs::path disabled = ArtDirectory(1, 100, false);
    SavePicture(boxes / "alpha (u) [!].PNG", {300, 150}, Qt::red);   // case does not matter
    SavePicture(boxes / "Alpha (U) [!]x.png", {10, 10}, Qt::green);  // another base name
    SavePicture(titles / "Alpha (U) [!].title.png", {80, 120}, Qt::blue);
    SavePicture(disabled / "Alpha (U) [!].png", {10, 10}, Qt::yellow);
    WriteFile(boxes / "Beta (4).nfo", "not a picture");

    WithResults({"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (4).zip"}, [&](QDialog& results) {
        auto* image = Find<QLabel>(results, "artImageLabel");
        auto* caption = Find<QLabel>(results, "artCaptionLabel");
        auto* choice = Find<QComboBox>(results, "artChoiceCombo");

        SelectFile(results, "Alpha (U) [!].zip");
        // Both art directories that gave points, the box art first.
        ASSERT_EQ(choice->count(), 2);
        EXPECT_TRUE(choice->isVisible());
        EXPECT_EQ(ShownColour(results), QColor(Qt::red));
        EXPECT_TRUE(caption->text().contains(
            QString::fromStdString((boxes / "alpha (u) [!].PNG").string())));
        EXPECT_TRUE(caption->text().startsWith("Art directory #1 gives 5 points"));
        // Scaled into the label, the shape kept.
        const QSize shown = image->pixmap().deviceIndependentSize().toSize();
        EXPECT_LE(shown.width(), image->contentsRect().width());
        EXPECT_LE(shown.height(), image->contentsRect().height());
        EXPECT_NEAR(double(shown.width()) / shown.height(), 2.0, 0.05);

        choice->setCurrentIndex(1);
        EXPECT_EQ(ShownColour(results), QColor(Qt::blue));
        EXPECT_TRUE(caption->text().startsWith("Art directory #3 gives 7 points"));

        // A file without art, and art that is not a picture.
        SelectFile(results, "Alpha (J).zip");
        EXPECT_TRUE(image->pixmap().isNull());
        EXPECT_EQ(image->text(), "No artwork");
        EXPECT_FALSE(choice->isVisible());
        SelectFile(results, "Beta (4).zip");
        EXPECT_TRUE(image->pixmap().isNull());
        EXPECT_EQ(image->text(), "Not a picture");
        EXPECT_TRUE(caption->text().contains("Beta (4).nfo"));
    });
}

QString PathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// Files of a run whose reports are saved: a name with a comma (quoted in
// CSV) wins its own game, as does Alpha (U).
const std::vector<std::string> kReportNames = {"Alpha (U) [!].zip", "Alpha (J).zip",
                                               "Comma, Name (U).zip"};

struct SaveCase {
    const char* button;
    QString kind;  // "JSON" or "CSV"
    QKeySequence mnemonic;
};

const SaveCase kSaveCases[] = {
    {"saveJsonButton", "JSON", QKeySequence(Qt::ALT | Qt::Key_J)},
    {"saveCsvButton", "CSV", QKeySequence(Qt::ALT | Qt::Key_S)},
};

// Checks a saved report: every file of the run, each chosen one not copied
// yet.
void ExpectReport(const SaveCase& c, const std::string& text) {
    if (c.kind == "JSON") {
        const nlohmann::json report = nlohmann::json::parse(text);  // throws unless valid JSON
        EXPECT_EQ(report.at("dry_run"), false);
        EXPECT_EQ(report.at("totals").at("chosen"), 2);
        EXPECT_EQ(report.at("totals").at("not_copied"), 2);
        ASSERT_EQ(report.at("candidates").size(), kReportNames.size());
        for (const nlohmann::json& candidate : report.at("candidates")) {
            const bool chosen = candidate.at("name") != "Alpha (J).zip";
            EXPECT_EQ(candidate.at("result"), chosen ? "will_copy" : "outranked")
                << candidate.at("name");
            EXPECT_EQ(candidate.at("action"),
                      chosen ? nlohmann::json("not_copied") : nlohmann::json());
            EXPECT_EQ(candidate.at("reason"),
                      chosen ? nlohmann::json("not copied yet") : nlohmann::json());
        }
        return;
    }
    const QStringList lines = QString::fromStdString(text).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + static_cast<int>(kReportNames.size())) << text;
    EXPECT_EQ(lines[0],
              "name,set,region,option,text,art,total,result,action,reason,art_slots,"
              "art_directories,directory,archive,member");
    const QStringList comma = lines.filter("\"Comma, Name (U).zip\",");
    ASSERT_EQ(comma.size(), 1) << text;
    EXPECT_TRUE(comma[0].startsWith("\"Comma, Name (U).zip\",")) << comma[0].toStdString();
    // No art, the file is in the source directory itself and in no archive.
    EXPECT_TRUE(comma[0].endsWith(",will_copy,not_copied,not copied yet,,,,,"))
        << comma[0].toStdString();
}

TEST_F(ResultsDialogTest, SaveButtonsWriteTheReportsOfTheRunBeforeTheCopy) {
    const fs::path reports = folder.Make("reports");
    WithResults(kReportNames, [&](QDialog& results) {
        for (const SaveCase& c : kSaveCases) {
            SCOPED_TRACE(c.button);
            auto* button = Find<QPushButton>(results, c.button);
            ASSERT_NE(button, nullptr);
            // Its own key, used by nothing else on the panel.
            EXPECT_EQ(QKeySequence::mnemonic(button->text()), c.mnemonic);
            for (QPushButton* other : results.findChildren<QPushButton*>()) {
                if (other != button) {
                    EXPECT_NE(QKeySequence::mnemonic(other->text()), c.mnemonic);
                }
            }
            EXPECT_NE(QKeySequence::mnemonic(Find<QLabel>(results, "filterLabel")->text()),
                      c.mnemonic);

            const fs::path target = reports / ("run." + c.kind.toLower().toStdString());
            saveFileAnswer = PathText(target);
            saveFileRequests.clear();
            Click(button);

            ASSERT_EQ(saveFileRequests.size(), 1u);
            EXPECT_EQ(saveFileRequests[0].first, "Save " + c.kind + " Report");
            EXPECT_TRUE(saveFileRequests[0].second.endsWith("/varevor-results." + c.kind.toLower()))
                << saveFileRequests[0].second.toStdString();
            ASSERT_TRUE(fs::exists(target));
            ExpectReport(c, ReadFile(target));
            EXPECT_EQ(Find<QLabel>(results, "saveStatusLabel")->text(),
                      c.kind + " report saved: " + PathText(target.filename()));
        }
        // The next report is suggested where the last one went.
        Click(Find<QPushButton>(results, "saveJsonButton"));
        EXPECT_EQ(saveFileRequests.back().second, PathText(reports / "varevor-results.json"));
        EXPECT_TRUE(messages.empty());
    });
    // Only the two reports: nothing half-written beside them.
    EXPECT_EQ(EntriesOf(reports), std::set<std::string>({"run.json", "run.csv"}));
}

TEST_F(ResultsDialogTest, CancelledFileDialogWritesNothing) {
    saveFileAnswer = std::nullopt;
    WithResults(kReportNames, [&](QDialog& results) {
        const std::set<std::string> before = EntriesOf(folder.path());
        for (const SaveCase& c : kSaveCases) Click(Find<QPushButton>(results, c.button));
        EXPECT_EQ(saveFileRequests.size(), 2u);
        EXPECT_EQ(EntriesOf(folder.path()), before);
        EXPECT_TRUE(Find<QLabel>(results, "saveStatusLabel")->text().isEmpty());
        EXPECT_TRUE(messages.empty());
    });
}

TEST_F(ResultsDialogTest, UnwritableTargetIsAnErrorAndLeavesNothing) {
    const fs::path taken = folder.Make("taken");  // a directory where the file would go
    const fs::path realSource = fs::canonical(source);
    const fs::path realData = fs::canonical(data);
    const QString onlyRegular = " - a report only ever replaces a regular file";
    const struct {
        fs::path target;
        QString reason;
    } targets[] = {
        {taken, "it is a directory" + onlyRegular},
        {folder.path() / "missing" / "run.report", "No such file or directory"},
        // Files of the run: a source file, and the log it has just written.
        {source / "Alpha (J).zip", "it is inside the source directory " + PathText(realSource)},
        {data / "varevor.log", "it is varevor.log, the log this run writes"},
        {taken / ".." / "varevor-link", "it is a symbolic link" + onlyRegular},
    };
    fs::create_symlink(source / "Alpha (J).zip", folder.path() / "varevor-link");
    WithResults(kReportNames, [&](QDialog& results) {
        const std::set<std::string> before = EntriesOf(folder.path());
        const std::string sourceBefore = ReadFile(source / "Alpha (J).zip");
        const std::string logBefore = ReadFile(data / "varevor.log");
        for (const auto& t : targets) {
            for (const SaveCase& c : kSaveCases) {
                SCOPED_TRACE(t.target.string() + " " + c.button);
                messages.clear();
                saveFileAnswer = PathText(t.target);
                Click(Find<QPushButton>(results, c.button));
                EXPECT_EQ(messages, OneError("Could not write the " + c.kind + " report " +
                                             PathText(t.target) + ": " + t.reason + "\n"));
                EXPECT_TRUE(Find<QLabel>(results, "saveStatusLabel")->text().isEmpty());
                EXPECT_EQ(EntriesOf(folder.path()), before);
                EXPECT_TRUE(EntriesOf(taken).empty());
                EXPECT_EQ(ReadFile(source / "Alpha (J).zip"), sourceBefore);
                EXPECT_EQ(ReadFile(data / "varevor.log"), logBefore);
                EXPECT_TRUE(fs::is_symlink(folder.path() / "varevor-link"));
            }
        }
        // The panel stays up after the error, ready for another name.
        EXPECT_TRUE(results.isVisible());
    });
}

TEST_F(ResultsDialogTest, RealSaveDialogAsksForANewFile) {
    realSaveFileDialogs = true;
    OpenWindow();
    const fs::path target = folder.path() / "picked.csv";
    bool asked = false;
    OnDialog("saveFileDialog", [&](QDialog& dialog) {
        auto* picker = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(picker, nullptr);
        asked = true;
        EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(picker->windowTitle(), "Save CSV Report");
        picker->selectFile(PathText(target));
        dialog.accept();  // as the Save button does
    });
    WithResults(kReportNames, [&](QDialog& results) {
        Click(Find<QPushButton>(results, "saveCsvButton"));
        EXPECT_TRUE(asked);
        ASSERT_TRUE(fs::exists(target));
        ExpectReport(kSaveCases[1], ReadFile(target));
    });
}

}  // namespace
}  // namespace varevor_gui_test
