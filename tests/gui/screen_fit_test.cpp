// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program fits the screen it opens on: run on a
// 1366x768 and a 1920x1080 screen, each without scaling and at 150% scaling
// (see VAREVOR_TEST_SCREEN in gui_test_main.cpp), each window and dialog
// lies inside the screen's available area with all its buttons, and every
// cell of the options panel can be scrolled into view.

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/options_dialog.h"
#include "app/gui/progress_dialog.h"
#include "app/gui/results_table_model.h"
#include "app/panels/options_rules.h"
#include "engine/settings_model.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

QRect Room() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// With VAREVOR_SCREENSHOT_DIR set, saves a picture of the screen with the
// window where it stands and its frame outlined, for a person to look at
// (scripts/take-screenshots.sh).
void SaveScreenshot(QWidget& window, const QString& name) {
    const QString directory = qEnvironmentVariable("VAREVOR_SCREENSHOT_DIR");
    if (directory.isEmpty()) return;
    QCoreApplication::processEvents();
    const QString screen =
        qEnvironmentVariable("VAREVOR_TEST_SCREEN", "default").replace('@', "-at-");
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    QPixmap shot(screenRect.size());
    shot.fill(QColor(0x40, 0x50, 0x60));
    QPainter painter(&shot);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(
        window.frameGeometry().translated(-screenRect.topLeft()).adjusted(-1, -1, 0, 0));
    painter.drawPixmap(window.geometry().topLeft() - screenRect.topLeft(), window.grab());
    painter.end();
    EXPECT_TRUE(shot.save(directory + "/" + screen + "-" + name + ".png")) << name.toStdString();
}

// The window with its frame and each of its visible push buttons lie inside
// the screen's available area.
void ExpectOnScreen(QWidget& window, const QString& shotName = {}) {
    SCOPED_TRACE(window.objectName().toStdString());
    SaveScreenshot(window, shotName.isEmpty() ? window.objectName() : shotName);
    const QRect room = Room();
    EXPECT_TRUE(room.contains(window.frameGeometry()))
        << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    int buttons = 0;
    std::vector<std::pair<QString, QRect>> placed;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&window)) continue;
        ++buttons;
        // No button covers another.
        const QRect mine(button->mapTo(&window, QPoint(0, 0)), button->size());
        for (const auto& [name, other] : placed) {
            EXPECT_FALSE(mine.intersects(other))
                << button->objectName().toStdString() << " covers " << name.toStdString();
        }
        placed.emplace_back(button->objectName(), mine);
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(room.contains(onScreen)) << button->objectName().toStdString();
        const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << button->objectName().toStdString();
    }
    EXPECT_GT(buttons, 0);
}

// Every cell of the options panel can be brought into view in its scroll
// area, as a user scrolling or tabbing through the panel would.
void ExpectEveryCellReachable(QDialog& dialog) {
    auto* scroll = Find<QScrollArea>(dialog, "tablesScrollArea");
    ASSERT_NE(scroll, nullptr);
    for (int code : varevor::kOptionsColumns) {
        for (int row : {0, varevor::SETTINGS_ROWS - 1}) {
            QWidget* cell = Find<QWidget>(dialog, QStringLiteral("cell_%1_%2").arg(code).arg(row));
            ASSERT_NE(cell, nullptr);
            if (!cell->isVisibleTo(&dialog)) continue;  // the text table of a retracted panel
            // The whole cell, not only its text cursor, which is all that
            // ensureWidgetVisible brings into view of a text field.
            const QRect inContent(cell->mapTo(scroll->widget(), QPoint(0, 0)), cell->size());
            scroll->ensureVisible(inContent.center().x(), inContent.center().y(),
                                  inContent.width() / 2 + 1, inContent.height() / 2 + 1);
            const QRect inViewport(cell->mapTo(scroll->viewport(), QPoint(0, 0)), cell->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
                << code << "/" << row << " at " << inViewport.x() << "," << inViewport.y() << " "
                << inViewport.width() << "x" << inViewport.height() << " in "
                << scroll->viewport()->width() << "x" << scroll->viewport()->height();
        }
    }
}

class ScreenFitTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        StartWindow();
        messages.clear();
    }
};

TEST_F(ScreenFitTest, TheScreenIsTheOneAskedFor) {
    const QString wanted = qEnvironmentVariableIsEmpty("VAREVOR_TEST_SCREEN")
                               ? QStringLiteral("1920x1080")
                               : qEnvironmentVariable("VAREVOR_TEST_SCREEN");
    const QStringList parts = wanted.split(QLatin1Char('@'));
    const QStringList size = parts[0].split(QLatin1Char('x'));
    const double scale = parts.size() > 1 ? parts[1].toDouble() : 1.0;
    const QSize logical(qRound(size[0].toInt() / scale), qRound(size[1].toInt() / scale));
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), logical);
}

TEST_F(ScreenFitTest, MainWindowFits) {
    ExpectOnScreen(*window);
    // The cutoff is a number: its box does not stretch like a path's.
    EXPECT_LT(MainChild<QSpinBox>("cutoffSpin")->width(),
              MainChild<QLineEdit>("sourceDirEdit")->width() / 2);
}

// The row numbers of the text table's right half keep clear of the points
// of its left half.
void ExpectRowNumbersClearOfTheCells(QDialog& dialog) {
    auto* text = Find<QWidget>(dialog, "textGroup");
    ASSERT_NE(text, nullptr);
    if (!text->isVisibleTo(&dialog)) return;
    QWidget* points =
        Find<QWidget>(dialog, QStringLiteral("cell_%1_0").arg(varevor::COL_TEXT_POINTS));
    ASSERT_NE(points, nullptr);
    const int pointsRight = points->mapTo(text, QPoint(points->width(), 0)).x();
    for (QLabel* label : text->findChildren<QLabel*>()) {
        if (label->text() != "7") continue;
        EXPECT_GE(label->mapTo(text, QPoint(0, 0)).x() - pointsRight, 12);
        return;
    }
    ADD_FAILURE() << "no row number 7";
}

// The switches lie above the Accept and Cancel row; on a screen of 768
// pixels or more they show without scrolling, expanded or not.
void ExpectSwitchesInView(QDialog& dialog) {
    auto* scroll = Find<QScrollArea>(dialog, "tablesScrollArea");
    auto* accept = Find<QPushButton>(dialog, "acceptButton");
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(accept, nullptr);
    scroll->ensureVisible(0, 0);
    const bool roomy = Room().height() >= 768;
    for (QCheckBox* check : dialog.findChildren<QCheckBox*>()) {
        if (check->objectName().startsWith("cell_") || !check->isVisibleTo(&dialog)) continue;
        SCOPED_TRACE(check->objectName().toStdString());
        EXPECT_TRUE(scroll->widget()->isAncestorOf(check));
        EXPECT_LE(scroll->geometry().bottom(), accept->geometry().top());
        if (roomy) {
            const QRect inViewport(check->mapTo(scroll->viewport(), QPoint(0, 0)), check->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
                << inViewport.x() << "," << inViewport.y() << " " << inViewport.width() << "x"
                << inViewport.height() << " in " << scroll->viewport()->width() << "x"
                << scroll->viewport()->height();
        }
    }
}

TEST_F(ScreenFitTest, OptionsPanelFitsRetractedAndExpandedWithItsPreview) {
    for (const int expanded : {0, 1}) {
        SCOPED_TRACE(expanded != 0 ? "opened expanded" : "opened retracted");
        settings().miscState = expanded;
        OnDialog("PreviewDialog", [](QDialog& preview) { ExpectOnScreen(preview); });
        WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
            // The panel's own settings say whether it is expanded now.
            const varevor::StoredSettings& shown =
                static_cast<varevor::OptionsDialog&>(dialog).settings();
            for (int toggle = 0; toggle < 3; ++toggle) {
                ExpectOnScreen(dialog, shown.miscState != 0 ? "OptionsDialog-expanded"
                                                            : "OptionsDialog-retracted");
                ExpectEveryCellReachable(dialog);
                ExpectSwitchesInView(dialog);
                ExpectRowNumbersClearOfTheCells(dialog);
                Click(Find<QPushButton>(dialog, "expandButton"));
            }
            Click(Find<QPushButton>(dialog, "rankOrderButton"));
        });
    }
}

TEST_F(ScreenFitTest, ArtPanelFits) {
    WithDialog("artButton", "ArtDialog", [](QDialog& dialog) { ExpectOnScreen(dialog); });
}

TEST_F(ScreenFitTest, AboutBoxFits) {
    bool shown = false;
    OnDialog("AboutDialog", [&](QDialog& about) {
        shown = true;
        ExpectOnScreen(about);
        // Its wrapped text is shown whole, however the dialog was sized.
        auto* text = Find<QLabel>(about, "aboutTextLabel");
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    });
    MainChild<QAction>("aboutAction")->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(ScreenFitTest, DataDirectoryDialogFits) {
    bool shown = false;
    OnDialog("DataDirectoryDialog", [&](QDialog& dialog) {
        shown = true;
        ExpectOnScreen(dialog, "DataDirectoryDialog");
    });
    MainChild<QAction>("openDataDirectoryAction")->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(ScreenFitTest, ProgressPanelFitsWithEverythingItShows) {
    ui->OpenProgressPanel([] {});
    varevor::ProgressDialog* progress = ui->progressDialog();
    ASSERT_NE(progress, nullptr);
    ui->ShowProgressFace("Searching for artwork files");
    ui->SetCurrentFile(std::string(200, 'x') + " (U).zip");
    ui->SetItemCount(12345, 50000);
    ui->ProcessEvents();
    ExpectOnScreen(*progress);
    ui->DiscardProgressPanel();
}

// The results panel of a run whose report is long and wide (a name of 250
// characters) and whose header carries a warning: the panel, its buttons,
// its artwork and the reason of the selected line all lie on the screen.
TEST_F(ScreenFitTest, ResultsPanelFitsWithALongReport) {
    const fs::path source = folder.Make("source");
    std::vector<std::string> names = {"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (E).zip",
                                      "Gamma - " + std::string(230, 'x') + " (U).zip"};
    for (int i = 0; i < 300; ++i) names.push_back("Game " + std::to_string(i) + " (E).zip");
    for (const std::string& name : names) WriteFile(source / name, name);
    const fs::path art = folder.Make("missing-art");
    fs::remove(art);
    settings().selection.artOptionStruct.artDirEnabled[0] = 1;
    std::snprintf(settings().selection.artOptionStruct.artDirectory[0], varevor::NAME_FIELD_LEN,
                  "%s", art.c_str());
    Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Retype(MainChild<QLineEdit>("destinationDirEdit"),
           QString::fromStdString(folder.Make("destination").string()));
    confirmAnswer = true;
    bool checked = false;
    OnDialog("ResultsDialog", [&](QDialog& results) {
        checked = true;
        auto* view = Find<QTreeView>(results, "reportView");
        ASSERT_NE(view, nullptr);
        view->setCurrentIndex(view->model()->index(0, 0));
        ExpectOnScreen(results);
        for (const char* name :
             {"warningLabel", "warningDetailsView", "reasonLabel", "artImageLabel"}) {
            auto* part = Find<QWidget>(results, name);
            ASSERT_NE(part, nullptr);
            EXPECT_TRUE(part->isVisible()) << name;
            const QRect inWindow(part->mapTo(&results, QPoint(0, 0)), part->size());
            EXPECT_TRUE(results.rect().contains(inWindow)) << name;
        }
        // The name column gets what the fixed columns leave, on any screen.
        const QRect name =
            view->visualRect(view->model()->index(0, varevor::ResultsTableModel::NameColumn));
        EXPECT_GT(name.width(), view->viewport()->width() / 4);
        Click(Find<QPushButton>(results, "cancelButton"));
    });
    Click(MainChild<QPushButton>("sortButton"));
    EXPECT_TRUE(checked);
}

// A run that could not read 1,020 archives, one warning each: the warnings
// take a few lines of the panel whether their list is open or not, and the
// panel with its buttons stays on the screen.
TEST_F(ScreenFitTest, ResultsPanelFitsWithAThousandWarnings) {
    std::string report = "Result    | Points(reg/opt/txt/art)| Filename\n\n";
    for (int i = 0; i < 40; ++i)
        report += "WILL COPY |    19 ( 19/  0/  0/  0)| Game " + std::to_string(i) + " (U).zip\n";
    varevor::RunReports reports;
    for (int i = 0; i < 1020; ++i) {
        reports.warnings.push_back("Could not read the archive /collection/Damaged " +
                                   std::to_string(i) +
                                   " (U).zip: Unrecognized archive format - taken whole");
    }
    bool checked = false;
    OnDialog("ResultsDialog", [&](QDialog& results) {
        checked = true;
        ExpectOnScreen(results, "ResultsDialog-warnings");
        auto* details = Find<QWidget>(results, "warningDetailsView");
        ASSERT_NE(details, nullptr);
        EXPECT_FALSE(details->isVisible());
        Click(Find<QPushButton>(results, "warningDetailsButton"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(details->isVisible());
        ExpectOnScreen(results, "ResultsDialog-warning-details");
        const QRect inWindow(details->mapTo(&results, QPoint(0, 0)), details->size());
        EXPECT_TRUE(results.rect().contains(inWindow));
    });
    ui->RunResultsPanel(report, reports);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace varevor_gui_test
