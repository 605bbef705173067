// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program fits the screen it opens on: run on a
// 1366x768 screen and on a 1920x1080 screen at 150% scaling (see
// VAREVOR_TEST_SCREEN in gui_test_main.cpp), each window and dialog lies
// inside the screen's available area with all its buttons, and every cell
// of the options panel can be scrolled into view.

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <utility>
#include <vector>

#include "app/gui/progress_dialog.h"
#include "engine/settings_model.h"
#include "settings/options_rules.h"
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
    const QString screen = qEnvironmentVariable("VAREVOR_TEST_SCREEN", "default").replace('@', "-at-");
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    QPixmap shot(screenRect.size());
    shot.fill(QColor(0x40, 0x50, 0x60));
    QPainter painter(&shot);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(window.frameGeometry().translated(-screenRect.topLeft()).adjusted(-1, -1, 0, 0));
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
            EXPECT_FALSE(mine.intersects(other)) << button->objectName().toStdString() << " covers " << name.toStdString();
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
            scroll->ensureWidgetVisible(cell, 0, 0);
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

TEST_F(ScreenFitTest, MainWindowFits) { ExpectOnScreen(*window); }

TEST_F(ScreenFitTest, OptionsPanelFitsRetractedAndExpandedWithItsPreview) {
    for (const int expanded : {0, 1}) {
        SCOPED_TRACE(expanded != 0 ? "opened expanded" : "opened retracted");
        varevor::g_MiscState = expanded;
        OnDialog("PreviewDialog", [](QDialog& preview) { ExpectOnScreen(preview); });
        WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
            for (int toggle = 0; toggle < 3; ++toggle) {
                ExpectOnScreen(dialog, varevor::g_MiscState != 0 ? "OptionsDialog-expanded"
                                                                 : "OptionsDialog-retracted");
                ExpectEveryCellReachable(dialog);
                Click(Find<QPushButton>(dialog, "expandButton"));
            }
            Click(Find<QPushButton>(dialog, "rankOrderButton"));
        });
    }
}

TEST_F(ScreenFitTest, ArtPanelFits) {
    WithDialog("artButton", "ArtDialog", [](QDialog& dialog) { ExpectOnScreen(dialog); });
}

TEST_F(ScreenFitTest, ProgressAndResultsPanelsFit) {
    const fs::path source = folder.Make("source");
    for (const char* name : {"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (E).zip"}) {
        WriteFile(source / name, name);
    }
    Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Retype(MainChild<QLineEdit>("destinationDirEdit"),
           QString::fromStdString(folder.Make("destination").string()));
    confirmAnswer = true;
    bool checked = false;
    OnDialog("ResultsDialog", [&](QDialog& results) {
        ExpectOnScreen(results);
        varevor::ProgressDialog* progress = ui->progressDialog();
        ASSERT_NE(progress, nullptr);
        ExpectOnScreen(*progress);
        checked = true;
        Click(Find<QPushButton>(results, "cancelButton"));
    });
    Click(MainChild<QPushButton>("sortButton"));
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace varevor_gui_test
