// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sorting runs started from the main window's sort button, with the
// results question, the results dialog's Continue and Cancel, and the
// progress dialog's Cancel pressed during the art pass and during the copy;
// the copy-all button; runs refused before they start.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/gui/progress_dialog.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/report/debug_log.h"
#include "run/report/results_report.h"
#include "run/run_lock.h"
#include "settings/settings_file.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

const Popup kResultsQuestion{
    "Results Option", "Would you like to display the point assignment results before copying?"};

// Four games in several dumps, scored with the default settings, and a file
// of an extension that is not enabled.
const std::vector<std::string> kCollection = {
    "Alpha (U) [!].zip", "Alpha (J).zip",     "Alpha (U) [b].zip", "Beta (4).zip",
    "Beta (J) [a].zip",  "Beta (PD).zip",     "Delta (U) [x].zip", "Delta (1) [t].zip",
    "Gamma (J) [h].zip", "Alpha (U) [!].txt",
};
const std::set<std::string> kChosen = {"Alpha (U) [!].zip", "Beta (4).zip", "Delta (1) [t].zip",
                                       "Gamma (J) [h].zip"};
// The report of that collection: the candidates in sorted order with their
// mark, total and points by region, option, text and art.
const char kReport[] =
    "Result    | Points(reg/opt/txt/art)| Filename\n"
    "\n"
    "Outranked |    13 (  4/  9/  0/  0)| Alpha (J).zip\n"
    "WILL COPY |    20 ( 10/ 10/  0/  0)| Alpha (U) [!].zip\n"
    "Outranked |   -90 ( 10/-100/  0/  0)| Alpha (U) [b].zip\n"
    "WILL COPY |    18 (  9/  9/  0/  0)| Beta (4).zip\n"
    "Outranked |    12 (  4/  8/  0/  0)| Beta (J) [a].zip\n"
    "Outranked |    14 (  5/  9/  0/  0)| Beta (PD).zip\n"
    "WILL COPY |     8 (  4/  4/  0/  0)| Delta (1) [t].zip\n"
    "Outranked |   -10 ( 10/-20/  0/  0)| Delta (U) [x].zip\n"
    "WILL COPY |    -6 (  4/-10/  0/  0)| Gamma (J) [h].zip\n";

// What the report says of the collection's ".txt" file after its lines.
const char kPassedOverLine[] = "Passed over: 1 file whose extension is not enabled (1 .txt)";

// Thirty games in two dumps each; the (U) [!] dump of each is chosen.
std::vector<std::string> LargeCollection() {
    std::vector<std::string> names;
    for (int game = 1; game <= 30; ++game) {
        char title[32];
        std::snprintf(title, sizeof title, "Game %02d", game);
        names.push_back(std::string(title) + " (U) [!].zip");
        names.push_back(std::string(title) + " (J).zip");
    }
    return names;
}

// How the user cancels on the progress dialog.
enum class CancelBy { Button, EscapeKey };

// Cancels the run on the progress dialog at the first of the run's event
// points where the dialog shows the given stage caption; that is while the
// run works on the first file of that stage.
class CancelDuringStage {
public:
    CancelDuringStage(varevor::QtUi& ui, std::function<void()>& eventPoint, const QString& caption,
                      CancelBy by = CancelBy::Button)
        : ui_(ui), eventPoint_(eventPoint), caption_(caption), by_(by) {
        eventPoint_ = [this] {
            if (!pressed_) Check();
        };
    }
    ~CancelDuringStage() { eventPoint_ = nullptr; }

    bool pressed() const { return pressed_; }
    // What the progress dialog showed when Cancel was pressed.
    const QString& titleWhenPressed() const { return title_; }
    const QString& fileWhenPressed() const { return file_; }

private:
    void Check() {
        varevor::ProgressDialog* progress = ui_.progressDialog();
        if (progress == nullptr) return;
        const auto* caption = progress->findChild<QLabel*>("stageCaptionLabel");
        if (caption == nullptr || caption->text() != caption_) return;
        pressed_ = true;
        title_ = progress->windowTitle();
        file_ = progress->findChild<QLabel*>("currentFileLabel")->text();
        if (by_ == CancelBy::Button) {
            Click(progress->findChild<QPushButton*>("cancelButton"));
        } else {
            QTest::keyClick(progress, Qt::Key_Escape);
        }
    }

    varevor::QtUi& ui_;
    std::function<void()>& eventPoint_;
    QString caption_;
    CancelBy by_;
    bool pressed_ = false;
    QString title_;
    QString file_;
};

class RunFromGuiTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        source = folder.Make("source");
        destination = folder.Make("destination");
        StartWithDirectories();
    }

    void StartWithDirectories() {
        StartWindow();
        messages.clear();
        // The directories are typed by hand, as a user may do.
        Type(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
        Type(MainChild<QLineEdit>("destinationDirEdit"),
             QString::fromStdString(destination.string()));
    }

    void AddFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names) WriteFile(source / name, "contents of " + name);
    }

    void Sort() { Click(MainChild<QPushButton>("sortButton")); }

    Popup CopyComplete(int files) const {
        return {"Copy Complete", QStringLiteral("%1 files copied have been copied to %2\n")
                                     .arg(files)
                                     .arg(QString::fromStdString(destination.string()))};
    }

    // The question Copy All asks first.
    Popup CopyAllQuestion(int files) const {
        return {"Copy All", QStringLiteral("Copy all %1 %2 of the source directory\n%3\ninto the "
                                           "destination directory\n%4?")
                                .arg(files)
                                .arg(files == 1 ? "file" : "files")
                                .arg(QString::fromStdString(source.string()),
                                     QString::fromStdString(destination.string()))};
    }

    // The destination holds exactly these files, each a whole copy.
    void ExpectCopied(const std::set<std::string>& names) {
        EXPECT_EQ(EntriesOf(destination), names);
        for (const std::string& name : names) {
            EXPECT_EQ(ReadFile(destination / name), "contents of " + name) << name;
        }
    }

    // After a run the progress dialog is gone and the cursor is back.
    void ExpectIdle() {
        EXPECT_EQ(ui->progressDialog(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    fs::path source;
    fs::path destination;
};

TEST_F(RunFromGuiTest, SortRunCopiesTheBestFileOfEveryGame) {
    const struct {
        const char* name;
        bool showResults;
    } ways[] = {{"results report, then Continue", true}, {"copy at once", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fs::remove_all(destination);
        fs::create_directory(destination);
        fs::remove(data / varevor::RESULTS_FILE_NAME);
        AddFiles(kCollection);
        messages.clear();
        confirms.clear();
        dialogsShown.clear();
        confirmAnswer = way.showResults;

        QString shownReport;
        OnDialog("ResultsDialog", [&](QDialog& results) {
            auto* report = Find<QTreeView>(results, "reportView");
            ASSERT_NE(report, nullptr);
            shownReport = ShownReport(results);
            // The points and their parts stand in columns of their own.
            QStringList headings;
            for (int column = 0; column < report->model()->columnCount(); ++column)
                headings << report->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_EQ(headings, QStringList({"Name", "Result", "Points", "Region", "Option", "Text",
                                             "Art", "Folder", "Archive"}));
            // Nothing is copied before the user decides.
            EXPECT_TRUE(EntriesOf(destination).empty());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            Click(Find<QPushButton>(results, "continueButton"));
        });
        Sort();

        EXPECT_EQ(confirms, std::vector<Popup>{kResultsQuestion});
        EXPECT_EQ(messages, std::vector<Popup>{CopyComplete(4)});
        ExpectCopied(kChosen);
        ExpectIdle();
        EXPECT_FALSE(window->lastRun().outcome.cancelled);
        // The debug log and the report go to the data directory.
        EXPECT_TRUE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
        if (way.showResults) {
            EXPECT_EQ(dialogsShown, std::vector<QString>{"ResultsDialog"});
            // The panel lists the candidates; the file ends with what was
            // passed over, which the panel shows apart.
            EXPECT_EQ(shownReport, kReport);
            EXPECT_EQ(ReadFile(data / varevor::RESULTS_FILE_NAME),
                      std::string(kReport) + "\n" + kPassedOverLine + "\n");
        } else {
            EXPECT_TRUE(dialogsShown.empty());
            EXPECT_FALSE(fs::exists(data / varevor::RESULTS_FILE_NAME));
        }
    }
    // The source directory is only read.
    EXPECT_EQ(EntriesOf(source), std::set<std::string>(kCollection.begin(), kCollection.end()));
}

TEST_F(RunFromGuiTest, CancelOnTheResultsDialogCopiesNothing) {
    AddFiles(kCollection);
    confirmAnswer = true;
    OnDialog("ResultsDialog",
             [](QDialog& results) { Click(Find<QPushButton>(results, "cancelButton")); });

    Sort();

    EXPECT_EQ(dialogsShown, std::vector<QString>{"ResultsDialog"});
    EXPECT_EQ(messages,
              (std::vector<Popup>{{"Copy Cancelled", "File copy cancelled - no files copied"}}));
    ExpectCopied({});
    ExpectIdle();
    EXPECT_TRUE(window->lastRun().outcome.cancelled);
}

TEST_F(RunFromGuiTest, CancelDuringTheArtPassEndsTheRunSilently) {
    const std::vector<std::string> names = LargeCollection();
    AddFiles(names);
    const fs::path art = folder.Make("art");
    for (int game = 1; game <= 30; game += 3) {
        char name[32];
        std::snprintf(name, sizeof name, "Game %02d (J).png", game);
        WriteFile(art / name, "art");
    }
    settings().selection.artOptionStruct.artDirEnabled[0] = 1;
    std::snprintf(settings().selection.artOptionStruct.artDirectory[0], varevor::NAME_FIELD_LEN,
                  "%s", art.c_str());
    confirmAnswer = false;  // the run would copy at once

    CancelDuringStage cancel(*ui, atEventPoint, "Searching for artwork files");
    Sort();

    ASSERT_TRUE(cancel.pressed());
    EXPECT_TRUE(window->lastRun().outcome.cancelled);
    // No selection, no log, no report, no copy and no message.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialogsShown.empty());
    EXPECT_FALSE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
    EXPECT_FALSE(fs::exists(data / varevor::RESULTS_FILE_NAME));
    ExpectCopied({});
    ExpectIdle();
}

TEST_F(RunFromGuiTest, CancelDuringTheCopyLeavesOnlyWholeFiles) {
    const std::vector<std::string> names = LargeCollection();
    AddFiles(names);
    std::set<std::string> chosen;
    for (const std::string& name : names) {
        if (name.find("(U) [!]") != std::string::npos) chosen.insert(name);
    }
    confirmAnswer = false;

    const struct {
        const char* name;
        CancelBy by;
    } ways[] = {{"Cancel button", CancelBy::Button}, {"Escape key", CancelBy::EscapeKey}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fs::remove_all(destination);
        fs::create_directory(destination);
        messages.clear();
        {
            CancelDuringStage cancel(*ui, atEventPoint, "Copying files to destination", way.by);
            Sort();
            ASSERT_TRUE(cancel.pressed());
        }

        // Cancelled while the first of the thirty chosen files was copied.
        EXPECT_EQ(messages, (std::vector<Popup>{{"Copy Cancelled",
                                                 "File copy cancelled - 1 of 30 files copied\n"}}));
        EXPECT_TRUE(window->lastRun().outcome.cancelled);
        ExpectCopied({"Game 01 (U) [!].zip"});
        ExpectIdle();

        // The next run starts afresh and copies everything.
        messages.clear();
        Sort();
        EXPECT_EQ(messages, std::vector<Popup>{CopyComplete(30)});
        EXPECT_FALSE(window->lastRun().outcome.cancelled);
        ExpectCopied(chosen);
        ExpectIdle();
    }
}

// What the progress panel shows while a run works through its files: the
// window title names the stage, and an "n of N" count stands beside the
// percent text; while files are copied, the bytes written so far.
TEST_F(RunFromGuiTest, ProgressPanelNamesTheStageAndCountsTheFiles) {
    const std::vector<std::string> names = LargeCollection();
    AddFiles(names);
    confirmAnswer = false;

    std::set<std::pair<QString, QString>> seen;       // (title, count) pairs
    std::set<std::pair<QString, QString>> transfers;  // (title, bytes and rate) pairs
    atEventPoint = [&] {
        varevor::ProgressDialog* progress = ui->progressDialog();
        if (progress == nullptr) return;
        const QString count = progress->itemCount();
        if (!count.isEmpty()) seen.insert({progress->windowTitle(), count});
        if (!progress->transfer().isEmpty())
            transfers.insert({progress->windowTitle(), progress->transfer()});
    };
    Sort();
    atEventPoint = nullptr;

    // The copy stage's first event point comes after its first file; the
    // title there is no longer "Sorting".
    EXPECT_TRUE(seen.count({"Copying files to destination", "1 of 30"})) << seen.size();
    EXPECT_TRUE(
        seen.count({"Searching for artwork files", QStringLiteral("1 of %1").arg(names.size())}));
    for (const auto& [title, count] : seen) EXPECT_NE(title, "Sorting") << count.toStdString();
    // Only the copy writes bytes; each text counts them ("20 B", "1.2 KiB").
    ASSERT_FALSE(transfers.empty());
    for (const auto& [title, text] : transfers) {
        EXPECT_EQ(title, "Copying files to destination") << text.toStdString();
        EXPECT_TRUE(text.front().isDigit() && text.contains(QLatin1String("B")))
            << text.toStdString();
    }
}

// Counts the paint events the Cancel button of a progress panel receives.
class CancelPaints : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == "cancelButton" &&
            qobject_cast<varevor::ProgressDialog*>(static_cast<QWidget*>(watched)->window()) !=
                nullptr) {
            ++count;
        }
        return false;
    }
};

// The panel is on the screen when opening it returns on the run's thread,
// and painted with its Cancel button at once: the run's first stage may be
// long before its first event point. While the results are shown it waits
// out of sight, and comes back for the copy.
TEST_F(RunFromGuiTest, ProgressPanelShowsAtOnceAndWaitsHiddenBehindTheResults) {
    CancelPaints paints;
    qApp->installEventFilter(&paints);
    std::atomic<bool> opened{false};
    bool visibleWhenOpened = false;
    std::thread run([&] {
        ui->OpenProgressPanel([] {});
        opened = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.load(); }, 5000));
    visibleWhenOpened = ui->progressDialog() != nullptr && ui->progressDialog()->isVisible();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 200));
    run.join();
    qApp->removeEventFilter(&paints);
    EXPECT_TRUE(visibleWhenOpened);
    ui->DiscardProgressPanel();

    AddFiles(kCollection);
    confirmAnswer = true;
    bool hidden = false;
    OnDialog("ResultsDialog", [&](QDialog& results) {
        varevor::ProgressDialog* progress = ui->progressDialog();
        ASSERT_NE(progress, nullptr);
        hidden = !progress->isVisible();
        Click(Find<QPushButton>(results, "continueButton"));
    });
    bool shownForTheCopy = false;
    atEventPoint = [&] {
        varevor::ProgressDialog* progress = ui->progressDialog();
        if (progress != nullptr && progress->windowTitle() == "Copying files to destination") {
            shownForTheCopy |= progress->isVisible();
        }
    };
    Sort();
    atEventPoint = nullptr;
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownForTheCopy);
    ExpectCopied(kChosen);
}

TEST_F(RunFromGuiTest, QuestionLeftWithoutAnAnswerCancelsTheRun) {
    AddFiles(kCollection);
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> leave;
    } ways[] = {
        {"Escape key", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"close box", [](QMessageBox& box) { PressCloseBox(&box); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        confirms.clear();
        bool left = false;
        questionHandler = [&](QMessageBox& box) {
            way.leave(box);
            left = !box.isVisible();
        };

        Sort();

        EXPECT_TRUE(left);
        EXPECT_EQ(confirms, std::vector<Popup>{kResultsQuestion});
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(dialogsShown.empty());
        EXPECT_TRUE(window->lastRun().outcome.cancelled);
        EXPECT_FALSE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
        ExpectCopied({});
        ExpectIdle();
    }
}

// While another run holds the data directory, both commands are refused
// with a message naming it, and nothing is written or copied.
TEST_F(RunFromGuiTest, CommandsAreRefusedWhileAnotherRunHoldsTheDataDirectory) {
    AddFiles(kCollection);
    std::string error;
    const std::optional<varevor::DataDirectoryLock> otherRun =
        varevor::DataDirectoryLock::TryAcquire(data, error);
    ASSERT_TRUE(otherRun.has_value()) << error;
    for (const char* button : {"sortButton", "copyAllButton"}) {
        SCOPED_TRACE(button);
        messages.clear();
        confirms.clear();

        Click(MainChild<QPushButton>(button));

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Error");
        EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(data.string())))
            << messages[0].text.toStdString();
        EXPECT_TRUE(confirms.empty());
        EXPECT_TRUE(EntriesOf(destination).empty());
        EXPECT_FALSE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
        ExpectIdle();
    }
}

TEST_F(RunFromGuiTest, CopyAllButtonCopiesEveryRegularFileAfterItsQuestion) {
    AddFiles(kCollection);
    fs::create_directory(source / "a directory.zip");
    confirmAnswer = true;

    Click(MainChild<QPushButton>("copyAllButton"));

    EXPECT_EQ(confirms, std::vector<Popup>{CopyAllQuestion(10)});
    EXPECT_TRUE(dialogsShown.empty());
    EXPECT_EQ(messages, std::vector<Popup>{CopyComplete(10)});
    ExpectCopied(std::set<std::string>(kCollection.begin(), kCollection.end()));
    ExpectIdle();
}

TEST_F(RunFromGuiTest, StoredDirectoriesThatAreNotUtf8AreTheOnesARunUses) {
    // Names in a single-byte encoding, as an older system may have left them.
    source = folder.Make("source caf\xe9");
    destination = folder.Make("destination \xff");
    AddFiles({"Alpha (U) [!].zip", "Beta (4).zip"});
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    varevor::SetFieldText(stored.source, source.string());
    varevor::SetFieldText(stored.destination, destination.string());
    ASSERT_TRUE(varevor::SaveOptionInfo(varevor::SettingsContext{data, {}}, stored));
    StartWindow();
    messages.clear();
    confirmAnswer = true;  // the copy's question

    Click(MainChild<QPushButton>("copyAllButton"));

    EXPECT_EQ(confirms.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Copy Complete");
    ExpectCopied({"Alpha (U) [!].zip", "Beta (4).zip"});
}

// Changes the working directory for the life of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& directory) : previous_(fs::current_path()) {
        fs::current_path(directory);
    }
    ~WorkingDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST_F(RunFromGuiTest, EmptyDirectoryFieldIsRefusedBeforeTheRun) {
    const QString noSource = "No source directory is given.  Choose the directory to copy from.\n";
    const QString noDestination =
        "No destination directory is given.  Choose the directory to copy to.\n";
    const struct {
        const char* name;
        bool emptySource;
        bool emptyDestination;
        QString expected;
    } fields[] = {
        {"no source", true, false, noSource},
        {"no destination", false, true, noDestination},
        {"neither", true, true, noSource + noDestination},
    };
    AddFiles(kCollection);
    // An empty directory must not be taken as the working directory.
    const fs::path working = folder.Make("working");
    const WorkingDirectory inWorking(working);
    confirmAnswer = false;
    for (const char* button : {"sortButton", "copyAllButton"}) {
        for (const auto& field : fields) {
            SCOPED_TRACE(std::string(button) + ", " + field.name);
            Retype(MainChild<QLineEdit>("sourceDirEdit"),
                   field.emptySource ? QString() : QString::fromStdString(source.string()));
            Retype(
                MainChild<QLineEdit>("destinationDirEdit"),
                field.emptyDestination ? QString() : QString::fromStdString(destination.string()));
            messages.clear();
            confirms.clear();

            Click(MainChild<QPushButton>(button));

            EXPECT_EQ(messages, OneError(field.expected));
            EXPECT_TRUE(confirms.empty());
            EXPECT_TRUE(EntriesOf(working).empty());
            EXPECT_FALSE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
            ExpectCopied({});
            ExpectIdle();
        }
    }
}

// A destination that is missing, or that hard links cannot reach, is said
// at once, in one line, before the question and before any file is read.
TEST_F(RunFromGuiTest, UnusableDestinationIsSaidBeforeTheQuestion) {
    AddFiles(kCollection);
    const fs::path missing = folder.path() / "missing";
    const QString missingText = QString::fromStdString(missing.string());
    for (const char* button : {"sortButton", "previewButton", "copyAllButton"}) {
        SCOPED_TRACE(button);
        Retype(MainChild<QLineEdit>("destinationDirEdit"), missingText);
        messages.clear();
        confirms.clear();
        Click(MainChild<QPushButton>(button));
        EXPECT_EQ(messages, OneError("The destination directory " + missingText +
                                     " does not exist - no files copied\n"));
        EXPECT_TRUE(confirms.empty());
        EXPECT_TRUE(dialogsShown.empty());
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_FALSE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
        ExpectIdle();
    }
}

// Overlapping directories are refused by the same preflight as on the
// command line: said in one "Error" before the question, nothing scanned
// and no file of the source touched.
TEST_F(RunFromGuiTest, OverlappingDirectoriesAreRefusedBeforeTheQuestion) {
    AddFiles({"A (U).zip", "B (U).zip"});
    fs::create_directories(source / "A (U)");
    WriteFile(source / "A (U)" / "A (U).zip", "the folder's own dump");
    const fs::path outer = folder.Make("outer");
    const fs::path inner = folder.Make("outer/inner");
    WriteFile(inner / "A (U).zip", "contents of A (U).zip");
    struct Overlap {
        fs::path from;
        fs::path to;
        std::string reason;
    };
    const std::vector<Overlap> overlaps = {
        {source, source / "A (U)",
         "it is the game folder \"A (U)\" of the source directory " + source.string() +
             ", which the run would copy into itself"},
        {inner, outer,
         "the source directory " + inner.string() +
             " lies inside it, and the copies would be written over the source"},
    };
    for (const Overlap& overlap : overlaps) {
        for (const char* button : {"sortButton", "previewButton"}) {
            SCOPED_TRACE(std::string(button) + " " + overlap.to.string());
            Retype(MainChild<QLineEdit>("sourceDirEdit"),
                   QString::fromStdString(overlap.from.string()));
            Retype(MainChild<QLineEdit>("destinationDirEdit"),
                   QString::fromStdString(overlap.to.string()));
            messages.clear();
            confirms.clear();
            Click(MainChild<QPushButton>(button));
            EXPECT_EQ(messages,
                      OneError(QString::fromStdString("Could not use the destination directory " +
                                                      overlap.to.string() + ": " + overlap.reason +
                                                      " - nothing was scored or copied\n")));
            EXPECT_TRUE(confirms.empty());
            EXPECT_TRUE(dialogsShown.empty());
            EXPECT_FALSE(fs::exists(data / varevor::DEBUG_LOG_FILE_NAME));
            ExpectIdle();
        }
    }
    EXPECT_EQ(ReadFile(source / "A (U)" / "A (U).zip"), "the folder's own dump");
    EXPECT_EQ(EntriesOf(source / "A (U)"), std::set<std::string>{"A (U).zip"});
    EXPECT_EQ(ReadFile(inner / "A (U).zip"), "contents of A (U).zip");
    EXPECT_EQ(EntriesOf(outer), std::set<std::string>{"inner"});
}

// Preview: the results at once, without the question, and nothing copied;
// closing the panel ends it without a word. The main window then says what
// the run did, and offers the destination folder.
TEST_F(RunFromGuiTest, PreviewShowsTheResultsAndCopiesNothing) {
    AddFiles(kCollection);
    OnDialog("ResultsDialog", [&](QDialog& results) {
        EXPECT_FALSE(Find<QPushButton>(results, "continueButton")->isVisible());
        auto* close = Find<QPushButton>(results, "cancelButton");
        EXPECT_EQ(close->text(), "C&lose");
        EXPECT_EQ(ShownReport(results), kReport);
        auto* passedOver = Find<QLabel>(results, "passedOverLabel");
        EXPECT_TRUE(passedOver->isVisible());
        EXPECT_EQ(passedOver->text(), kPassedOverLine);
        Click(close);
    });
    Click(MainChild<QPushButton>("previewButton"));
    EXPECT_TRUE(confirms.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialogsShown, std::vector<QString>{"ResultsDialog"});
    ExpectCopied({});
    ExpectIdle();
    const QString summary = MainChild<QLabel>("lastRunLabel")->text();
    EXPECT_TRUE(summary.startsWith("Preview (")) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith("): 9 files scored, 4 chosen, nothing copied"))
        << summary.toStdString();

    // A sort run after it copies as before.
    confirmAnswer = false;
    messages.clear();
    Sort();
    EXPECT_EQ(messages, std::vector<Popup>{CopyComplete(4)});
    ExpectCopied(kChosen);
    const QString afterSort = MainChild<QLabel>("lastRunLabel")->text();
    EXPECT_TRUE(afterSort.endsWith("): 9 files scored, 4 chosen, 4 copied, 0 skipped, 0 failed"))
        << afterSort.toStdString();
    Click(MainChild<QPushButton>("openDestinationButton"));
    EXPECT_EQ(openedUrls,
              std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(destination.string()))});
}

// Many files that fail for one reason are said once, with their number;
// their names are under the message box's details, all of them.
TEST_F(RunFromGuiTest, ManyFailuresForOneReasonAreSaidOnceWithTheNamesUnderDetails) {
    realMessageBoxes = true;
    QString text;
    QString details;
    OnDialog("messageBox", [&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        if (box.text().contains("could not be copied")) {
            text = box.text();
            details = box.detailedText();
        }
        box.accept();
    });
    StartWithDirectories();
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("Game " + std::to_string(100 + i) + " (U).zip");
    AddFiles(names);
    // A directory of the same name stands in each file's place.
    for (const std::string& name : names) fs::create_directory(destination / name);
    confirmAnswer = false;
    Sort();
    const QStringList detailLines = details.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(detailLines.size(), 30) << details.toStdString();
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(detailLines[i].startsWith(
            QString::fromStdString(names[static_cast<std::size_t>(i)]) + ": "))
            << detailLines[i].toStdString();
    }
    const QString reason = detailLines[0].section(": ", -1);
    EXPECT_EQ(text,
              QStringLiteral(
                  "0 of 30 files copied to %1\nThese files could not be copied:\n  30 files: %2\n"
                  "The names are under Show Details.")
                  .arg(QString::fromStdString(destination.string()), reason));
}

// Lowers the limit on the size of files this process writes, for the life
// of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit lowered{bytes, previous_.rlim_max};
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    bool ok_ = false;
};

TEST_F(RunFromGuiTest, CopyOverTheFileSizeLimitFailsAsAnError) {
    // A fresh process: the signal of a write over the limit ends it, unless
    // the program says otherwise when its window starts.
    std::signal(SIGXFSZ, SIG_DFL);
    StartWithDirectories();
    AddFiles(kCollection);
    const std::string large = "Alpha (U) [!].zip";  // one of the chosen files
    WriteFile(source / large, std::string(256 * 1024, 'x'));
    confirmAnswer = false;
    {
        const FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        Sort();
    }

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Error");
    const QString head =
        QStringLiteral("3 of 4 files copied to %1\nThis file could not be copied:\n  %2: ")
            .arg(QString::fromStdString(destination.string()), QString::fromStdString(large));
    EXPECT_TRUE(messages[0].text.startsWith(head)) << messages[0].text.toStdString();
    // The other chosen files are whole, and nothing is left of the large one.
    ExpectCopied({"Beta (4).zip", "Delta (1) [t].zip", "Gamma (J) [h].zip"});
    ExpectIdle();
}

}  // namespace
}  // namespace varevor_gui_test

namespace varevor_gui_test {
namespace {

class CopyAllFromGuiTest : public RunFromGuiTest {
protected:
    void CopyAll() { Click(MainChild<QPushButton>("copyAllButton")); }
};

TEST_F(CopyAllFromGuiTest, AsksFirstAndCopiesOnlyOnYes) {
    const struct {
        std::vector<std::string> files;
        bool yes;
    } cases[] = {
        {{"Alpha (U).zip", "notes.txt", "Beta (J).7z"}, false},
        {{"Alpha (U).zip", "notes.txt", "Beta (J).7z"}, true},
        {{"only.bin"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files.size()) + (c.yes ? " files, yes" : " files, no"));
        fs::remove_all(source);
        fs::remove_all(destination);
        fs::create_directory(source);
        fs::create_directory(destination);
        AddFiles(c.files);
        fs::create_directory(source / "a directory");  // not a file: neither counted nor copied
        confirms.clear();
        messages.clear();
        confirmAnswer = c.yes;

        CopyAll();

        const int count = static_cast<int>(c.files.size());
        EXPECT_EQ(confirms, std::vector<Popup>{CopyAllQuestion(count)});
        if (c.yes) {
            EXPECT_EQ(messages, std::vector<Popup>{CopyComplete(count)});
            ExpectCopied(std::set<std::string>(c.files.begin(), c.files.end()));
        } else {
            EXPECT_TRUE(messages.empty());
            ExpectCopied({});
        }
        ExpectIdle();
    }
}

TEST_F(CopyAllFromGuiTest, UnreadableSourceIsReportedWithoutAQuestion) {
    Retype(MainChild<QLineEdit>("sourceDirEdit"),
           QString::fromStdString((source / "missing").string()));
    confirmAnswer = true;
    CopyAll();
    EXPECT_TRUE(confirms.empty());
    EXPECT_EQ(messages, (std::vector<Popup>{{"ERROR", "Could not find valid file."}}));
    ExpectCopied({});
    ExpectIdle();
}

TEST_F(CopyAllFromGuiTest, ProgressShowsTheFilesAndCancelStopsBetweenTwoFiles) {
    const std::vector<std::string> names = LargeCollection();
    AddFiles(names);
    confirmAnswer = true;
    QString shownWhenPressed;
    const struct {
        const char* name;
        CancelBy by;
    } ways[] = {{"Cancel button", CancelBy::Button}, {"Escape key", CancelBy::EscapeKey}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fs::remove_all(destination);
        fs::create_directory(destination);
        messages.clear();
        {
            CancelDuringStage cancel(*ui, atEventPoint, "Copying all files", way.by);
            CopyAll();
            ASSERT_TRUE(cancel.pressed());
            EXPECT_EQ(cancel.titleWhenPressed(), "Copy All");
            EXPECT_EQ(cancel.fileWhenPressed(), QStringLiteral("0 of %1 files").arg(names.size()));
        }
        // Pressed before the first file was done: the copy stops after it,
        // and that file is whole.
        EXPECT_EQ(messages, (std::vector<Popup>{{"Copy Cancelled",
                                                 "File copy cancelled - 1 of 60 files copied\n"}}));
        EXPECT_TRUE(window->lastRun().outcome.cancelled);
        const std::set<std::string> copied = EntriesOf(destination);
        ASSERT_EQ(copied.size(), 1u);
        ExpectCopied(copied);
        ExpectIdle();
    }
}

}  // namespace
}  // namespace varevor_gui_test
