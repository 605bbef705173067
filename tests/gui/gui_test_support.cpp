// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/gui/desktop_store.h"
#include "app/gui/results_table_model.h"
#include "engine/candidates.h"
#include "engine/release_rules.h"
#include "engine/settings_model.h"
#include "run/report/results_report.h"

// Drives the program's real widgets for the tests and records what it asks of the user.
// StartWindow builds a QtUi whose hooks log popups in the fixture's lists and answer from its
// fields, then a MainWindow on top of it. The modal hook passes question boxes to AnswerQuestion
// and other dialogs to the handler that OnDialog stored under their object name. Click, Type and
// Retype send input through QTest, and Click also waits out a run it starts. The Shown functions
// rebuild file names and report lines from table cells, while PrintTo and SameSettings explain
// failures.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The size reveals differences the text may hide, such as a trailing null byte.
void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << "\" (" << bytes.size() << " bytes)";
}

// Defined in the namespace of its argument type, because GoogleTest finds PrintTo by
// argument-dependent lookup.
void varevor::PrintTo(const ReleaseRules& rules, std::ostream* out) {
    *out << "{whole discs " << rules.wholeDiscReleases << ", games apart " << rules.keepGamesApart
         << ", plain release " << rules.preferPlainRelease << ", tags";
    for (const std::string& tag : rules.gameTags) *out << " " << tag;
    *out << "}";
}

void varevor::PrintTo(ArchiveMode mode, std::ostream* out) { *out << ArchiveModeName(mode); }

void varevor::PrintTo(const ArchiveOptions& archives, std::ostream* out) {
    *out << "{" << ArchiveModeName(archives.mode) << ", containers [";
    for (std::size_t k = 0; k < archives.containers.size(); ++k) {
        *out << (k == 0 ? "\"" : ", \"") << archives.containers[k] << "\"";
    }
    *out << "]}";
}

void varevor::PrintTo(MemberRepack repack, std::ostream* out) { *out << MemberRepackName(repack); }

namespace varevor_gui_test {

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the new directory's name.
    std::string pattern = (fs::temp_directory_path() / "varevor-gui-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory";
        return;
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // An empty path means the constructor failed and there is nothing to remove. The error_code
    // overload reports failure without throwing a filesystem error out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

fs::path TempFolder::Make(const std::string& name) const {
    const fs::path directory = path_ / name;
    fs::create_directories(directory);
    return directory;
}

// The parent directory must exist already: opening the stream does not create it, and the failed
// stream is then reported below.
void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> EntriesOf(const fs::path& directory) {
    std::set<std::string> names;
    std::error_code error;
    // With the error_code, a directory that cannot be opened yields an end iterator, so a missing
    // directory gives an empty set.
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> SettingsEntriesOf(const fs::path& data) {
    std::set<std::string> names = EntriesOf(data);
    names.erase(varevor::DESKTOP_STORE_FILE_NAME);
    return names;
}

void PrintTo(const Popup& popup, std::ostream* out) {
    *out << "{\"" << popup.title.toStdString() << "\", \"" << popup.text.toStdString() << "\"}";
}

std::vector<Popup> OneError(const QString& text) { return {Popup{"Error", text}}; }

void Click(QAbstractButton* button) {
    // Taken before the click, because afterwards a run started here looks like one already going.
    // Waiting inside a popup for the run that waits on that popup would last until RUN_WAIT_MS.
    const bool before = RunAtWork();
    ClickOnly(button);
    // A click made while a run works (on one of its popups) is part of it.
    if (!before && RunAtWork()) {
        EXPECT_TRUE(WaitForRuns()) << "the run did not end";
    }
}

bool RunAtWork() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* window = qobject_cast<varevor::MainWindow*>(widget);
        if (window != nullptr && window->running()) return true;
    }
    return false;
}

bool WaitForRuns() {
    return QTest::qWaitFor([] { return !RunAtWork(); }, RUN_WAIT_MS);
}

void ClickOnly(QAbstractButton* button) {
    // Find returns null after recording its failure; the fatal check leaves this function before
    // the pointer is used, though the caller carries on.
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is dimmed";
    QPoint at = button->rect().center();
    // A check box stretched by its layout can be wider than its label, so its middle may lie
    // outside the part that reacts to a click.
    if (auto* check = qobject_cast<QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        at = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void Type(QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Plain ASCII goes as an ordinary key click; é (0xE9) and above take the path below, which
        // carries the character as the event's text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // One key press for the whole character, surrogate pairs included.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        // A surrogate pair has length 2, so this skips its second half and the loop's own step
        // moves past the pair; for length 1 it adds nothing.
        i += length - 1;
    }
}

void Retype(QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    // Typing replaces the selection with the first key, but an empty text sends no key, so the
    // selection has to be deleted explicitly.
    if (text.isEmpty()) {
        QTest::keyClick(widget, Qt::Key_Delete);
    } else {
        Type(widget, text);
    }
}

// Folder "GB", archive "set.zip" and name "a.gb" give "GB/set.zip", MEMBER_SEPARATOR, then "a.gb".
// An empty folder or archive cell drops out together with its separator. The index may be in any
// column of the row.
QString ShownFileName(const QModelIndex& file) {
    using varevor::ResultsTableModel;
    const auto cell = [&file](int column) {
        return file.siblingAtColumn(column).data().toString();
    };
    const QString folder = cell(ResultsTableModel::FolderColumn);
    const QString archive = cell(ResultsTableModel::ArchiveColumn);
    QString path = folder.isEmpty() ? QString() : folder + "/";
    if (!archive.isEmpty()) path += archive + QString::fromLatin1(varevor::MEMBER_SEPARATOR);
    return path + cell(ResultsTableModel::NameColumn);
}

// Top-level rows are games and their children are files; a view without a model gives an empty
// list. The indexes are not persistent, so use them before the model changes.
std::vector<QModelIndex> ShownFileRows(const QTreeView& view) {
    std::vector<QModelIndex> rows;
    const QAbstractItemModel* model = view.model();
    for (int game = 0; model != nullptr && game < model->rowCount(); ++game) {
        const QModelIndex parent = model->index(game, 0);
        for (int file = 0; file < model->rowCount(parent); ++file)
            rows.push_back(model->index(file, 0, parent));
    }
    return rows;
}

QStringList ShownFiles(const QTreeView& view) {
    QStringList files;
    for (const QModelIndex& row : ShownFileRows(view)) files << ShownFileName(row);
    return files;
}

QString ShownReport(const QDialog& results) {
    using varevor::ResultsTableModel;
    const auto* view = Find<QTreeView>(results, "reportView");
    if (view == nullptr) return {};
    std::string report = std::string(varevor::RESULTS_HEADER) + "\n";
    for (const QModelIndex& row : ShownFileRows(*view)) {
        // A cell that does not parse as a whole number counts as 0.
        const auto number = [&row](int column) {
            return row.siblingAtColumn(column).data().toString().toInt();
        };
        varevor::RomRecord record{};
        const QString label =
            row.siblingAtColumn(ResultsTableModel::ResultColumn).data().toString();
        // The table shows a label, not the code, so the code is found by comparing labels, trimmed
        // of padding. If none matches, resultCode keeps the zero it was initialised with.
        for (int32_t code : {varevor::RESULT_EXCLUDED, varevor::RESULT_LOW_POINTS,
                             varevor::RESULT_OUTRANKED, varevor::RESULT_WILL_COPY}) {
            if (QString::fromLatin1(varevor::ResultLabel(code)).trimmed() == label)
                record.resultCode = code;
        }
        record.totalPoints = number(ResultsTableModel::PointsColumn);
        record.regionPoints = number(ResultsTableModel::RegionColumn);
        record.optionPoints = number(ResultsTableModel::OptionColumn);
        record.textPoints = number(ResultsTableModel::TextColumn);
        record.artPoints = number(ResultsTableModel::ArtColumn);
        // Formatting goes through the program's own line writer, so a comparison with the report
        // tests the cells rather than a second copy of the layout.
        varevor::AppendResultLine(report, ShownFileName(row).toStdString(), record);
    }
    return QString::fromStdString(report);
}

void GuiTest::SetUp() {
    // A data directory of the test's own: window places and recent
    // directories from an earlier test are not in it.
    data = folder.Make("data");
}

void GuiTest::StartWindow() {
    // The window was built on *ui, so it is destroyed first. The fixture declares ui before
    // window, which gives the same order at teardown.
    window.reset();
    ui.reset();
    varevor::PopupHooks hooks;
    // The three real-dialog switches are read here, so a later change has no effect until the next
    // StartWindow. The answers are read through this at each call and can change while the window
    // is up.
    if (!realMessageBoxes) {
        hooks.message = [this](const QString& title, const QString& text) {
            messages.push_back({title, text});
        };
    }
    if (!realDirectoryDialogs) {
        hooks.directory = [this](const QString& title) {
            directoryTitles.push_back(title);
            return directoryAnswer;
        };
    }
    if (!realSaveFileDialogs) {
        hooks.saveFile = [this](const QString& title, const QString& suggested) {
            saveFileRequests.emplace_back(title, suggested);
            return saveFileAnswer;
        };
    }
    hooks.eventPoint = [this] {
        if (atEventPoint) atEventPoint();
    };
    hooks.openUrl = [this](const QUrl& url) {
        openedUrls.push_back(url);
        return desktopOpens;
    };
    hooks.modal = [this](QDialog& dialog) {
        auto* question = qobject_cast<QMessageBox*>(&dialog);
        // Told apart by object name as well as type, since a real message box may also be a
        // QMessageBox and belongs with the registered handlers.
        if (question != nullptr && question->objectName() == QLatin1String("questionBox")) {
            AnswerQuestion(*question);
            return;
        }
        // Logged before the handler runs, so a dialog opened from within another comes after it in
        // the list.
        dialogsShown.push_back(dialog.objectName());
        const auto found = dialogHandlers_.find(dialog.objectName());
        if (found == dialogHandlers_.end()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return;
        }
        // Copied because the handler may call OnDialog for the same name, which would replace the
        // stored function while it is running.
        const std::function<void(QDialog&)> handler = found->second;
        handler(dialog);
    };
    ui = std::make_unique<varevor::QtUi>(std::move(hooks));
    window = std::make_unique<varevor::MainWindow>(*ui, data);
    // The hooks are in place by now, so popups raised while loading are caught too.
    window->LoadSettings();
    window->show();
}

void GuiTest::AnswerQuestion(QMessageBox& question) {
    // Recorded before the answer, so a questionHandler can already find its question at the end of
    // confirms.
    confirms.push_back({question.windowTitle(), question.text()});
    if (questionHandler) {
        questionHandler(question);
        return;
    }
    Click(question.button(confirmAnswer ? QMessageBox::Yes : QMessageBox::No));
}

void PressCloseBox(QWidget* window) {
    // The native handle is null until the window has been created on screen, so show it first.
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // sendEvent would clear the spontaneous flag just set, so notify is called directly.
    QApplication::instance()->notify(handle, &event);
}

// Clears messages alone: confirms, dialogsShown, the registered handlers and the chosen answers
// carry over to the new window.
void GuiTest::Restart() {
    window.reset();
    ui.reset();
    messages.clear();
    StartWindow();
}

// A second handler for the same name replaces the first, and it stays registered for later
// showings.
void GuiTest::OnDialog(const QString& name, std::function<void(QDialog&)> handler) {
    dialogHandlers_[name] = std::move(handler);
}

void GuiTest::WithDialog(const char* mainButton, const QString& dialogName,
                         std::function<void(QDialog&)> handler) {
    const std::size_t before = dialogsShown.size();
    OnDialog(dialogName, std::move(handler));
    Click(MainChild<QAbstractButton>(mainButton));
    // The first dialog the click opens must be the named one; others may follow. With 2 logged
    // before and two more shown, entry 2 is checked. The size test keeps the index in range.
    const bool shown = dialogsShown.size() > before && dialogsShown[before] == dialogName;
    EXPECT_TRUE(shown) << dialogName.toStdString() << " was not shown";
}

::testing::AssertionResult SameSettings(const varevor::StoredSettings& actual,
                                        const varevor::StoredSettings& expected) {
    const varevor::SelectionSettings& a = actual.selection;
    const varevor::SelectionSettings& e = expected.selection;
    std::vector<std::string> differing;
    const auto compare = [&differing](bool same, const char* part) {
        if (!same) differing.emplace_back(part);
    };
    // Compares raw bytes, so a difference in any part of the record counts, padding included.
    compare(std::memcmp(&a.optionStruct, &e.optionStruct, sizeof a.optionStruct) == 0,
            "option record");
    compare(std::memcmp(&a.textOptionStruct, &e.textOptionStruct, sizeof a.textOptionStruct) == 0,
            "text record");
    compare(std::memcmp(&a.artOptionStruct, &e.artOptionStruct, sizeof a.artOptionStruct) == 0,
            "art record");
    // Covers the whole buffer, so bytes left after the terminator count even when both paths read
    // the same.
    compare(std::memcmp(actual.source, expected.source, sizeof actual.source) == 0, "source");
    compare(std::memcmp(actual.destination, expected.destination, sizeof actual.destination) == 0,
            "destination");
    compare(a.pointCutoff == e.pointCutoff, "point cutoff");
    compare(a.ignorePCFlag == e.ignorePCFlag, "cutoff switch");
    compare(actual.miscState == expected.miscState, "expanded state");
    compare(a.wildCardFlag == e.wildCardFlag, "region wildcard switch");
    compare(a.wildCardFlag2 == e.wildCardFlag2, "option wildcard switch");
    compare(a.wildCardFlag3 == e.wildCardFlag3, "text wildcard switch");
    compare(a.releaseRules == e.releaseRules, "release rules");
    if (differing.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the settings differ in:";
    for (const std::string& part : differing) failure << " " << part << ";";
    if (a.releaseRules != e.releaseRules) {
        std::ostringstream rules;
        // Called by hand because an AssertionResult is filled with the stream operator, which does
        // not use PrintTo.
        varevor::PrintTo(a.releaseRules, &rules);
        rules << " against ";
        varevor::PrintTo(e.releaseRules, &rules);
        failure << " release rules " << rules.str();
    }
    return failure;
}

}  // namespace varevor_gui_test
