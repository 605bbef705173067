// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a run waits on the disk: held in the listing of the
// source directory or in the copy of one file, the window still handles a
// timer and paints, its run inputs are dimmed, its Cancel ends the run as
// soon as the held call returns, and its close box cancels the run and
// closes the window once the run has stopped.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/gui/progress_dialog.h"
#include "settings/settings_file.h"
#include "tests/gui/blocking_calls.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

namespace holds = blocking_calls;

// How soon the window must answer while a run is held.
constexpr int ANSWER_MS = 200;

// Counts the paint events of a window and its children.
class WindowPaints : public QObject {
public:
    explicit WindowPaints(const QWidget* window) : window_(window) {}
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            ++count;
        }
        return false;
    }

private:
    const QWidget* window_;
};

class ResponsiveRunTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        source = folder.Make("source");
        destination = folder.Make("destination");
        for (const std::string& name : kFiles) WriteFile(source / name, "contents of " + name);
        // Listed only by a scan that walks the subfolders: no check before
        // the run lists it.
        subfolder = folder.Make("source/More");
        WriteFile(subfolder / "Delta (U) [!].zip", "contents of Delta (U) [!].zip");
        StartWindow();
        messages.clear();
        Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
        Retype(MainChild<QLineEdit>("destinationDirEdit"),
               QString::fromStdString(destination.string()));
    }

    // Milliseconds the window takes to handle a timer and to paint the
    // progress panel (the main window when there is none), asked for now.
    qint64 TimeToAnswer() {
        QWidget* painted = ui->progressDialog();
        if (painted == nullptr) painted = window.get();
        WindowPaints paints(painted);
        qApp->installEventFilter(&paints);
        QElapsedTimer clock;
        clock.start();
        qint64 timerAt = -1;
        qint64 paintAt = -1;
        QTimer::singleShot(0, [&] { timerAt = clock.elapsed(); });
        painted->update();
        // Either both arrive or the figure below says they did not.
        (void)QTest::qWaitFor(
            [&] {
                if (paintAt < 0 && paints.count > 0) paintAt = clock.elapsed();
                return timerAt >= 0 && paintAt >= 0;
            },
            5000);
        qApp->removeEventFilter(&paints);
        return timerAt < 0 || paintAt < 0 ? 5000 : std::max(timerAt, paintAt);
    }

    // The window's controls that start a run or change what it runs on.
    std::vector<QWidget*> RunInputs() {
        std::vector<QWidget*> inputs;
        for (const char* name :
             {"sourceDirEdit", "destinationDirEdit", "browseSourceButton", "sortButton",
              "previewButton", "copyAllButton", "optionsButton", "artButton", "transferModeCombo",
              "includeSubfoldersCheck", "cutoffEnableCheck", "presetChoiceCombo"}) {
            inputs.push_back(MainChild<QWidget>(name));
        }
        return inputs;
    }

    const std::vector<std::string> kFiles = {"Alpha (U) [!].zip", "Beta (U) [!].zip",
                                             "Gamma (U) [!].zip"};
    // Holds the listing of the subfolder, with "Include subfolders" on.
    void HoldScan() {
        auto* subfolders = MainChild<QAbstractButton>("includeSubfoldersCheck");
        if (!subfolders->isChecked()) Click(subfolders);
        holds::HoldOpening(subfolder.string());
    }

    fs::path source;
    fs::path subfolder;
    fs::path destination;
};

TEST_F(ResponsiveRunTest, WindowAnswersAndCancelsWhileTheRunIsHeld) {
    const struct {
        const char* name;
        const char* button;
        bool holdListing;  // else the copy of the first file
        std::vector<Popup> said;
    } cases[] = {
        {"sort held listing a folder", "sortButton", true, {}},
        {"sort held copying a file",
         "sortButton",
         false,
         {{"Copy Cancelled", "File copy cancelled - 1 of 3 files copied\n"}}},
        {"copy-all held copying a file",
         "copyAllButton",
         false,
         {{"Copy Cancelled", "File copy cancelled - 1 of 3 files copied\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const holds::Scope releaseAtEnd;
        fs::remove_all(destination);
        fs::create_directory(destination);
        messages.clear();
        confirmAnswer = std::string(c.button) == "copyAllButton";  // sort: copy at once
        if (c.holdListing) {
            HoldScan();
        } else {
            holds::HoldNextCopy();
        }

        ClickOnly(MainChild<QPushButton>(c.button));
        if (!QTest::qWaitFor([] { return holds::Held(); }, 2000) || !RunAtWork()) {
            ADD_FAILURE() << "the run was not held while the window went on";
            WaitForRuns();
            continue;
        }
        varevor::ProgressDialog* progress = ui->progressDialog();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_LT(TimeToAnswer(), ANSWER_MS);
        for (QWidget* input : RunInputs()) {
            EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
        }
        EXPECT_TRUE(MainChild<QWidget>("exitButton")->isEnabled());

        ClickOnly(progress->findChild<QPushButton*>("cancelButton"));
        EXPECT_LT(TimeToAnswer(), ANSWER_MS);
        QElapsedTimer released;
        released.start();
        holds::Release();
        EXPECT_TRUE(QTest::qWaitFor([] { return !RunAtWork(); }, 5000));
        EXPECT_LT(released.elapsed(), ANSWER_MS);

        EXPECT_TRUE(window->lastRun().outcome.cancelled);
        EXPECT_EQ(messages, c.said);
        // What was copied is whole; the file held was the first one.
        const std::set<std::string> copied = EntriesOf(destination);
        EXPECT_EQ(copied.size(), c.holdListing ? 0u : 1u);
        for (const std::string& name : copied) {
            EXPECT_EQ(ReadFile(destination / name), "contents of " + name) << name;
        }
        EXPECT_EQ(ui->progressDialog(), nullptr);
        for (QWidget* input : RunInputs()) {
            EXPECT_TRUE(input->isEnabled()) << input->objectName().toStdString();
        }
        if (c.holdListing) Click(MainChild<QAbstractButton>("includeSubfoldersCheck"));
    }
}

// The run works on the window's settings and fields: closing the window
// cancels the run, and the window closes, saving the settings, once the
// run has stopped.
TEST_F(ResponsiveRunTest, ClosingTheWindowDuringARunCancelsItAndClosesAfterIt) {
    const holds::Scope releaseAtEnd;
    confirmAnswer = false;
    fs::remove(data / varevor::SETTINGS_FILE_NAME);
    HoldScan();
    ClickOnly(MainChild<QPushButton>("sortButton"));
    ASSERT_TRUE(QTest::qWaitFor([] { return holds::Held(); }, 2000));

    PressCloseBox(window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(RunAtWork());
    EXPECT_FALSE(fs::exists(data / varevor::SETTINGS_FILE_NAME));
    holds::Release();
    EXPECT_TRUE(QTest::qWaitFor([] { return !RunAtWork(); }, 5000));

    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->lastRun().outcome.cancelled);
    EXPECT_TRUE(EntriesOf(destination).empty());
    EXPECT_TRUE(fs::exists(data / varevor::SETTINGS_FILE_NAME));
}

}  // namespace
}  // namespace varevor_gui_test
