// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's popups: message boxes and questions open over the
// middle of their window, Copy All's question defaults to No, a folder or
// the manual that cannot be opened is said with the reason and its path
// offered to the clipboard, and the status line's time leaves out the time
// the user took.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

#include "app/gui/help_menu.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

class DialogsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        source = folder.Make("source");
        destination = folder.Make("destination");
        for (const char* name : {"Alpha (U) [!].zip", "Alpha (J).zip", "Beta (U).zip"})
            WriteFile(source / name, name);
    }

    void StartWithDirectories() {
        StartWindow();
        messages.clear();
        Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
        Retype(MainChild<QLineEdit>("destinationDirEdit"),
               QString::fromStdString(destination.string()));
        confirms.clear();
    }

    // How far the middle of a popup is from the middle of the main window,
    // frame to frame, in pixels along either axis.
    int OffCentre(const QWidget& popup) const {
        const QPoint off = popup.frameGeometry().center() - window->frameGeometry().center();
        return std::max(std::abs(off.x()), std::abs(off.y()));
    }

    fs::path source;
    fs::path destination;
};

TEST_F(DialogsTest, MessageBoxesAndQuestionsOpenOverTheMiddleOfTheirWindow) {
    realMessageBoxes = true;
    std::vector<int> offsets;
    OnDialog("messageBox", [&](QDialog& box) {
        offsets.push_back(OffCentre(box));
        box.accept();
    });
    questionHandler = [&](QMessageBox& box) {
        offsets.push_back(OffCentre(box));
        Click(box.button(QMessageBox::No));
    };
    StartWithDirectories();  // a first start: its notice is a message box too
    const struct {
        const char* what;
        QPoint place;
        std::function<void()> popup;
    } cases[] = {
        {"an error",
         {12, 100},
         [this] {
             Retype(MainChild<QLineEdit>("sourceDirEdit"), "");
             Click(MainChild<QPushButton>("sortButton"));
         }},
        {"a question", {25, 240}, [this] { Click(MainChild<QPushButton>("copyAllButton")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the box, over the middle of the window, fits the screen.
        window->move(c.place);
        offsets.clear();
        c.popup();
        ASSERT_EQ(offsets.size(), 1u);
        EXPECT_LE(offsets[0], 2) << offsets[0];
        Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    }
}

TEST_F(DialogsTest, CopyAllAsksWithNoAsTheDefaultAnswer) {
    StartWithDirectories();
    QAbstractButton* preferred = nullptr;
    questionHandler = [&](QMessageBox& box) {
        preferred = box.defaultButton();
        EXPECT_EQ(preferred, box.button(QMessageBox::No));
        // Enter alone answers with the default button.
        QTest::keyClick(&box, Qt::Key_Return);
    };
    Click(MainChild<QPushButton>("copyAllButton"));
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].title, "Copy All");
    EXPECT_NE(preferred, nullptr);
    EXPECT_TRUE(EntriesOf(destination).empty());
}

TEST_F(DialogsTest, AFolderOrManualThatCannotBeOpenedSaysWhyAndOffersItsPath) {
    StartWithDirectories();
    const QString path = QString::fromStdString(destination.string());
    const QString manual = varevor::ManualPath();
    ASSERT_FALSE(manual.isEmpty());
    const struct {
        const char* what;
        std::function<void()> breakIt;  // what is wrong with the place
        bool desktopOpens;
        const char* open;  // "destination" or "manual"
        QString place;
        QString reason;
    } cases[] = {
        {"missing destination", [&] { fs::remove_all(destination); }, true, "destination", path,
         "it does not exist"},
        {"destination made a file",
         [&] {
             fs::remove_all(destination);
             WriteFile(destination, "x");
         },
         true, "destination", path, "it is not a directory"},
        {"no program for the folder", [] {}, false, "destination", path,
         "no program is set up to open it on this desktop"},
        {"no program for the manual", [] {}, false, "manual", manual,
         "no program is set up to open it on this desktop"},
    };
    for (const bool copy : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (copy ? ", path copied" : ", not copied"));
            fs::remove_all(destination);
            fs::create_directories(destination);
            Retype(MainChild<QLineEdit>("destinationDirEdit"), path);
            QApplication::clipboard()->setText("before");
            confirms.clear();
            confirmAnswer = copy;
            desktopOpens = c.desktopOpens;
            c.breakIt();
            if (std::string(c.open) == "manual") {
                window->findChild<QAction*>("manualAction")->trigger();
            } else {
                Click(MainChild<QPushButton>("openDestinationButton"));
            }
            EXPECT_EQ(confirms,
                      (std::vector<Popup>{{"Error", "Could not open " + c.place + ": " + c.reason +
                                                        ".\n\nCopy the path to the clipboard?"}}));
            EXPECT_EQ(QApplication::clipboard()->text(), copy ? c.place : "before");
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogsTest, TheStatusLineTimeLeavesOutTheTimeTheResultsWereRead) {
    StartWithDirectories();
    OnDialog("ResultsDialog", [](QDialog& results) {
        QTest::qWait(2500);  // the user reads the results
        Click(Find<QPushButton>(results, "cancelButton"));
    });
    Click(MainChild<QPushButton>("previewButton"));
    const QString summary = MainChild<QLabel>("lastRunLabel")->text();
    const QRegularExpressionMatch seconds =
        QRegularExpression(QStringLiteral("^Preview \\(([0-9.,]+) s\\)")).match(summary);
    ASSERT_TRUE(seconds.hasMatch()) << summary.toStdString();
    // The run's own work over three files takes a fraction of the wait.
    EXPECT_LT(seconds.captured(1).replace(',', '.').toDouble(), 2.0) << summary.toStdString();
}

}  // namespace
}  // namespace varevor_gui_test
