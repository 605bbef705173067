// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Set-up shared by the widget suites: fresh settings, a private folder for
// the data directory, a main window whose popups are answered by the test,
// and helpers that click and type on real widgets the way a user would.

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/main_window.h"
#include "app/gui/qt_ui.h"
#include "engine/archive_options.h"
#include "engine/transfer_mode.h"
#include "settings/stored_settings.h"

class QAbstractButton;
class QTreeView;
class QModelIndex;
class QMessageBox;
class QWidget;

// Readable failure messages for Qt's strings.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);

namespace varevor {
struct ReleaseRules;
// The switches and game tags, for failure messages.
void PrintTo(const ReleaseRules& rules, std::ostream* out);
// How archives are taken and members written, by their names in varevor.toml.
void PrintTo(ArchiveMode mode, std::ostream* out);
void PrintTo(const ArchiveOptions& archives, std::ostream* out);
void PrintTo(MemberRepack repack, std::ostream* out);
}  // namespace varevor

namespace varevor_gui_test {

namespace fs = std::filesystem;

// A directory of its own under the system's temporary directory, removed
// with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    // Creates (if needed) and returns a subdirectory.
    fs::path Make(const std::string& name) const;

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& contents);
std::string ReadFile(const fs::path& path);
// Names of the entries of a directory, hidden ones included.
std::set<std::string> EntriesOf(const fs::path& directory);
// The data directory's entries but the desktop store (varevor.conf), which
// the windows write their places to whenever they close.
std::set<std::string> SettingsEntriesOf(const fs::path& data);

// A message or question as the program put it to the user.
struct Popup {
    QString title;
    QString text;
    bool operator==(const Popup& other) const { return title == other.title && text == other.text; }
};
void PrintTo(const Popup& popup, std::ostream* out);
// What a single "Error" message with that text looks like.
std::vector<Popup> OneError(const QString& text);

// Clicks a button where a user would: a check box on its indicator, any
// other button in its middle. A click that starts a run (sort, preview,
// copy-all) returns when the run is over, as it did while runs worked on
// the window's thread; a run that takes longer than RUN_WAIT_MS fails.
void Click(QAbstractButton* button);
// Clicks without waiting for a run the click starts.
void ClickOnly(QAbstractButton* button);
// Whether a main window has a run at work.
bool RunAtWork();
// Handles events until no run is at work; false after RUN_WAIT_MS.
bool WaitForRuns();
constexpr int RUN_WAIT_MS = 60000;
// Types text into a widget one key at a time; any character can be typed,
// not only those of a keyboard layout.
void Type(QWidget* widget, const QString& text);
// Selects everything in a field (Ctrl+A) and types the replacement; an
// empty replacement deletes the field's text.
void Retype(QWidget* widget, const QString& text);

// The file rows of the results table in the order shown, game by game;
// a file as results.txt names it, put together from its folder, archive
// and name cells.
std::vector<QModelIndex> ShownFileRows(const QTreeView& view);
QString ShownFileName(const QModelIndex& file);
QStringList ShownFiles(const QTreeView& view);
// What the results panel shows of the report, as the report file holds
// it: its column heading, a blank line and a line for each file row in
// view, from the row's cells.
QString ShownReport(const QDialog& results);
// What the window system sends when the user clicks a window's close box:
// a spontaneous close event to the native window.
void PressCloseBox(QWidget* window);

template <typename T>
T* Find(const QObject& parent, const QString& name) {
    T* child = parent.findChild<T*>(name);
    if (child == nullptr) ADD_FAILURE() << "no child named " << name.toStdString();
    return child;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A fresh main window on the test's data directory that reads the
    // settings as the program does at start, shown on screen. A window left
    // from before is dropped without saving anything.
    void StartWindow();
    // A second start of the program: new process state, same data directory.
    void Restart();

    // Registers what the test does with the modal dialog of that object
    // name ("OptionsDialog", "ArtDialog", "PreviewDialog", "ResultsDialog")
    // when the program shows it. A dialog without a handler fails the test.
    void OnDialog(const QString& name, std::function<void(QDialog&)> handler);
    // Clicks a button of the main window that opens a modal dialog and runs
    // the handler on it; fails when that dialog is not shown.
    void WithDialog(const char* mainButton, const QString& dialogName,
                    std::function<void(QDialog&)> handler);

    template <typename T>
    T* MainChild(const char* name) {
        return Find<T>(*window, name);
    }

    // The settings the window holds: what the panels open with and what
    // their Accept hands back.
    varevor::StoredSettings& settings() { return window->settings(); }

    // Popups the program showed, in order.
    std::vector<Popup> messages;
    std::vector<Popup> confirms;
    std::vector<QString> directoryTitles;
    // Save-file requests: (title, suggested path).
    std::vector<std::pair<QString, QString>> saveFileRequests;
    std::vector<QString> dialogsShown;
    // Folders, files and pages the program asked the desktop to open, and
    // whether the desktop had a program for them.
    std::vector<QUrl> openedUrls;
    bool desktopOpens = true;

    // How the popups are answered. A question is answered Yes or No by
    // clicking that button on the real question box, or by the handler
    // when one is set.
    bool confirmAnswer = false;
    // Set before StartWindow: messages, directory and save-file requests
    // come as real dialogs ("messageBox", "directoryDialog",
    // "saveFileDialog") to the OnDialog handlers.
    bool realMessageBoxes = false;
    bool realDirectoryDialogs = false;
    bool realSaveFileDialogs = false;
    std::function<void(QMessageBox&)> questionHandler;
    // Called on the window's thread at each event point of a run, with the
    // run waiting (PopupHooks::eventPoint); empty for none.
    std::function<void()> atEventPoint;
    std::optional<QString> directoryAnswer;
    std::optional<QString> saveFileAnswer;  // nullopt: the user cancels

    TempFolder folder;
    fs::path data;
    std::unique_ptr<varevor::QtUi> ui;
    std::unique_ptr<varevor::MainWindow> window;

private:
    void AnswerQuestion(QMessageBox& question);

    std::map<QString, std::function<void(QDialog&)>> dialogHandlers_;
};

// Whether two settings values agree in every part: the three records byte
// for byte, the directories, the cutoff and its switch, the options panel's
// expanded state, the wildcard switches and the release rules. A failure
// names the parts that differ.
::testing::AssertionResult SameSettings(const varevor::StoredSettings& actual,
                                        const varevor::StoredSettings& expected);

}  // namespace varevor_gui_test
