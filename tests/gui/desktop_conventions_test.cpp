// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user expects of every window: the keyboard walks the
// tables row by row and each dialog opens on its first field, buttons have
// mnemonics, as have the options panel's switches, none shared within the
// main window or the panel, directory pickers start where the field points
// and offer a new folder only for the destination, directory fields
// complete paths, remember the directories used and take dropped folders,
// the Help menu opens the manual, the data directory and the last log, the
// first start's notice informs, the busy pointer stays off the progress
// panel, and windows open where they were left, which the data directory
// keeps with the recent directories.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <map>

#include "app/gui/directory_field.h"
#include "app/gui/help_menu.h"
#include "app/gui/progress_dialog.h"
#include "engine/settings_model.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

// The file of the data directory that keeps window places and recent
// directories.
QString DesktopStorePath(const fs::path& data) {
    return QString::fromStdString((data / "varevor.conf").string());
}

QString CellName(int code, int row) { return QStringLiteral("cell_%1_%2").arg(code).arg(row); }

// The object names focus passes through on n presses of Tab from `from`.
QStringList TabWalk(QWidget& window, QWidget* from, int presses) {
    QStringList names;
    from->setFocus();
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        QWidget* focus = window.focusWidget();
        // A spin box's line edit stands for the spin box.
        if (focus != nullptr && qobject_cast<QSpinBox*>(focus->parentWidget()) != nullptr) {
            focus = focus->parentWidget();
        }
        names << (focus != nullptr ? focus->objectName() : QStringLiteral("<none>"));
    }
    return names;
}

class DesktopConventionsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        StartWindow();
        messages.clear();
    }
};

TEST_F(DesktopConventionsTest, TabWalksTheOptionTablesRowByRow) {
    WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
        dialog.activateWindow();
        const struct {
            QString from;
            QStringList then;
        } walks[] = {
            // Region table: Inc, Exc, Code, Points, then the next row.
            {CellName(6, 0), {CellName(3, 0), CellName(4, 0), CellName(5, 0), CellName(6, 1)}},
            // From the last region row to the first option row.
            {CellName(4, 10), {CellName(5, 10), CellName(10, 0), CellName(7, 0)}},
            // Extensions: On, Extension, next row.
            {CellName(1, 0), {CellName(2, 0), CellName(1, 1)}},
            {CellName(2, 10), {CellName(6, 0)}},
        };
        for (const auto& walk : walks) {
            SCOPED_TRACE(walk.from.toStdString());
            EXPECT_EQ(TabWalk(dialog, Find<QWidget>(dialog, walk.from), int(walk.then.size())),
                      walk.then);
        }
    });
}

TEST_F(DesktopConventionsTest, EachDialogOpensOnItsFirstField) {
    EXPECT_EQ(window->focusWidget(), MainChild<QLineEdit>("sourceDirEdit"));
    const struct {
        const char* button;
        QString dialog;
        QString first;
    } dialogs[] = {
        {"optionsButton", "OptionsDialog", CellName(1, 0)},
        {"artButton", "ArtDialog", CellName(11, 0)},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.dialog.toStdString());
        WithDialog(d.button, d.dialog, [&](QDialog& dialog) {
            QWidget* focus = dialog.focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->objectName(), d.first);
        });
    }
}

TEST_F(DesktopConventionsTest, ButtonsHaveMnemonics) {
    for (const char* name :
         {"browseSourceButton", "browseDestinationButton", "sortButton", "previewButton",
          "copyAllButton", "optionsButton", "artButton", "exitButton", "openDestinationButton"}) {
        EXPECT_TRUE(MainChild<QPushButton>(name)->text().contains('&')) << name;
    }
    // No two keys of the main window meet: its buttons, check boxes, the
    // labels of its fields and its menus each have their own.
    std::map<int, QString> mainKeys;
    const auto keep = [&mainKeys](const QString& text, const QString& owner) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty()) return;
        const auto [at, added] = mainKeys.emplace(key[0].toCombined(), owner);
        EXPECT_TRUE(added) << owner.toStdString() << " shares " << key.toString().toStdString()
                           << " with " << at->second.toStdString();
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        keep(button->text(), button->objectName());
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) keep(label->text(), label->objectName());
    }
    for (QAction* menu : window->menuBar()->actions()) keep(menu->text(), menu->text());
    EXPECT_GE(mainKeys.size(), 19u);
    WithDialog("artButton", "ArtDialog", [](QDialog& dialog) {
        for (int row = 1; row <= varevor::ART_DIRS; ++row) {
            EXPECT_EQ(
                Find<QPushButton>(dialog, QStringLiteral("browseArtButton%1").arg(row))->text(),
                QStringLiteral("Browse... (&%1)").arg(row));
        }
    });
    WithDialog("optionsButton", "OptionsDialog", [](QDialog& dialog) {
        for (const char* name :
             {"expandButton", "rankOrderButton", "restoreDefaultsButton", "acceptButton"}) {
            EXPECT_TRUE(Find<QPushButton>(dialog, name)->text().contains('&')) << name;
        }
        // Expand and Retract share their key, so Alt+E goes back and forth.
        // The switches too, each with a key of its own on the panel.
        std::set<int> keys;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->objectName().startsWith("cell_") || button->text().isEmpty()) continue;
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            if (button->objectName() == "exitButton") continue;  // Cancel: Escape
            EXPECT_FALSE(key.isEmpty()) << button->objectName().toStdString();
            EXPECT_TRUE(keys.insert(key[0].toCombined()).second)
                << button->objectName().toStdString() << " shares " << key.toString().toStdString();
        }
        const auto* expand = Find<QPushButton>(dialog, "expandButton");
        const QKeySequence expandKey = QKeySequence::mnemonic(expand->text());
        Click(Find<QPushButton>(dialog, "expandButton"));
        EXPECT_EQ(QKeySequence::mnemonic(expand->text()), expandKey);
        EXPECT_EQ(expandKey, QKeySequence(Qt::ALT | Qt::Key_E));
    });
}

TEST_F(DesktopConventionsTest, HelpMenuOpensTheManualTheDataDirectoryAndTheLastLog) {
    MainChild<QAction>("manualAction")->trigger();
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_TRUE(openedUrls[0].isLocalFile());
    // Run from its build tree, the program opens the source tree's manual.
    EXPECT_EQ(fs::path(openedUrls[0].toLocalFile().toStdString()),
              fs::path(VAREVOR_SOURCE_DIR) / "docs" / "manual.md");
    EXPECT_TRUE(fs::is_regular_file(openedUrls[0].toLocalFile().toStdString()));

    // The data directory's dialog opens the folder from its button.
    OnDialog("DataDirectoryDialog",
             [](QDialog& dialog) { Click(Find<QPushButton>(dialog, "openFolderButton")); });
    MainChild<QAction>("openDataDirectoryAction")->trigger();
    ASSERT_EQ(openedUrls.size(), 2u);
    EXPECT_EQ(fs::path(openedUrls[1].toLocalFile().toStdString()), data);

    // No run yet: no log to open, and the user is told so.
    const QString log = QString::fromStdString((data / "varevor.log").string());
    MainChild<QAction>("openLogAction")->trigger();
    EXPECT_EQ(messages, OneError("No run has written its log yet: " + log + " does not exist\n"));
    EXPECT_EQ(openedUrls.size(), 2u);
    WriteFile(data / "varevor.log", "log\n");
    MainChild<QAction>("openLogAction")->trigger();
    ASSERT_EQ(openedUrls.size(), 3u);
    EXPECT_EQ(openedUrls[2], QUrl::fromLocalFile(log));
}

// Typing a path offers the directories under it; a folder dropped from a
// file manager fills the field; the directories of a run come back from
// the field's list of recent ones, also after a restart.
// An installed program opens the manual installed beside it, also where a
// source tree is there too; without one it falls back to the source tree's.
TEST(ManualPathTest, TheInstalledManualBesideTheProgramComesFirst) {
    const TempFolder root;
    const fs::path installed = root.Make("usr/share/doc/varevor") / "manual.md";
    WriteFile(installed, "# The varevor manual\n");
    const fs::path sourceManual = fs::path(VAREVOR_SOURCE_DIR) / "docs" / "manual.md";
    const struct {
        fs::path programDirectory;
        fs::path manual;
    } cases[] = {
        {root.Make("usr/bin"), installed},
        {root.Make("build/app/gui"), sourceManual},
    };
    for (const auto& c : cases) {
        const QString found =
            varevor::ManualPath(QString::fromStdString(c.programDirectory.string()));
        EXPECT_EQ(fs::path(found.toStdString()), c.manual) << c.programDirectory;
    }
}

TEST_F(DesktopConventionsTest, DirectoryFieldsCompleteRememberAndTakeDroppedFolders) {
    const fs::path pick = folder.Make("pick");
    for (const char* name : {"alpha", "alpine", "beta"}) fs::create_directory(pick / name);
    WriteFile(pick / "almanac.txt", "a file, not a directory");
    auto* sourceEdit = MainChild<QLineEdit>("sourceDirEdit");
    QCompleter* completer = sourceEdit->completer();
    ASSERT_NE(completer, nullptr);
    // The file system model reads each directory of the path on a thread of
    // its own as the path reaches it; a user types slower than the test.
    for (const QChar c : QString::fromStdString((pick / "al").string())) {
        Type(sourceEdit, QString(c));
        if (c == '/') QTest::qWait(100);
    }
    QElapsedTimer waited;
    waited.start();
    while (completer->completionCount() != 2 && waited.elapsed() < 5000) {
        QTest::qWait(20);
        QTest::keyClick(sourceEdit, Qt::Key_Backspace);
        Type(sourceEdit, "l");
    }
    QStringList offered;
    for (int row = 0; completer->setCurrentRow(row); ++row)
        offered << completer->currentCompletion();
    EXPECT_EQ(offered, (QStringList{QString::fromStdString((pick / "alpha").string()),
                                    QString::fromStdString((pick / "alpine").string())}));

    auto* destinationEdit = MainChild<QLineEdit>("destinationDirEdit");
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(QString::fromStdString((pick / "beta").string()))});
    QDragEnterEvent enter(destinationEdit->rect().center(), Qt::CopyAction, &dragged,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(destinationEdit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(destinationEdit->rect().center()), Qt::CopyAction, &dragged,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(destinationEdit, &drop);
    EXPECT_EQ(destinationEdit->text(), QString::fromStdString((pick / "beta").string()));

    // A run remembers both directories.
    Retype(sourceEdit, QString::fromStdString((pick / "alpha").string()));
    confirmAnswer = false;
    Click(MainChild<QPushButton>("sortButton"));
    EXPECT_EQ(window->sourceField()->Recent(),
              QStringList{QString::fromStdString((pick / "alpha").string())});
    Restart();
    sourceEdit = MainChild<QLineEdit>("sourceDirEdit");
    Retype(sourceEdit, "/somewhere/else");
    QMenu* recent = window->sourceField()->recentMenu();
    ASSERT_NE(recent, nullptr);
    window->sourceField()->recentAction()->trigger();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), QString::fromStdString((pick / "alpha").string()));
    recent->actions()[0]->trigger();
    recent->hide();
    EXPECT_EQ(sourceEdit->text(), QString::fromStdString((pick / "alpha").string()));
    EXPECT_EQ(window->destinationField()->Recent(),
              QStringList{QString::fromStdString((pick / "beta").string())});
}

TEST_F(DesktopConventionsTest, RankOrderPreviewOpensAtItsFirstLine) {
    // Enough included codes for a preview longer than its window.
    varevor::OptionSettings& options = settings().selection.optionStruct;
    for (int row = 0; row < 10; ++row) {
        options.regionInclude[row] = 1;
        options.optionInclude[row] = 1;
        std::snprintf(options.regionCode[row], varevor::NAME_FIELD_LEN, "R%d", row);
        std::snprintf(options.optionCode[row], varevor::NAME_FIELD_LEN, "o%d", row);
    }
    bool shown = false;
    OnDialog("PreviewDialog", [&](QDialog& preview) {
        shown = true;
        auto* text = Find<QPlainTextEdit>(preview, "previewText");
        QScrollBar* bar = text->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the preview fits its window: nothing to scroll";
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(text->textCursor().position(), 0);
    });
    WithDialog("optionsButton", "OptionsDialog",
               [](QDialog& dialog) { Click(Find<QPushButton>(dialog, "rankOrderButton")); });
    EXPECT_TRUE(shown);
}

class RealDialogsTest : public GuiTest {};

TEST_F(RealDialogsTest, DirectoryPickersStartAtTheFieldAndOnlyTheDestinationMayBeCreated) {
    realDirectoryDialogs = true;
    StartWindow();
    const fs::path source = folder.Make("roms");
    const fs::path destination = folder.Make("best");
    const fs::path art = folder.Make("boxes");
    Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Retype(MainChild<QLineEdit>("destinationDirEdit"),
           QString::fromStdString(destination.string()));
    std::snprintf(settings().selection.artOptionStruct.artDirectory[2], varevor::NAME_FIELD_LEN,
                  "%s", art.c_str());

    struct Seen {
        QString start;
        bool readOnly = false;
    };
    std::vector<Seen> seen;
    OnDialog("directoryDialog", [&](QDialog& dialog) {
        auto* picker = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(picker, nullptr);
        seen.push_back(
            {picker->directory().absolutePath(), picker->testOption(QFileDialog::ReadOnly)});
        picker->reject();
    });
    Click(MainChild<QPushButton>("browseSourceButton"));
    Click(MainChild<QPushButton>("browseDestinationButton"));
    WithDialog("artButton", "ArtDialog",
               [](QDialog& dialog) { Click(Find<QPushButton>(dialog, "browseArtButton3")); });

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].start, QString::fromStdString(source.string()));
    EXPECT_TRUE(seen[0].readOnly);
    EXPECT_EQ(seen[1].start, QString::fromStdString(destination.string()));
    EXPECT_FALSE(seen[1].readOnly);
    EXPECT_EQ(seen[2].start, QString::fromStdString(art.string()));
    EXPECT_TRUE(seen[2].readOnly);
    // Cancelled pickers leave the fields as they were.
    EXPECT_EQ(MainChild<QLineEdit>("sourceDirEdit")->text(),
              QString::fromStdString(source.string()));
}

TEST_F(RealDialogsTest, FirstStartNoticeInformsAndARealErrorAlarms) {
    realMessageBoxes = true;
    std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
    OnDialog("messageBox", [&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        boxes.emplace_back(box->text(), box->icon());
        box->accept();
    });
    StartWindow();  // no settings file yet
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].first.startsWith("Could not find varevor.dat (this is normal"));
    EXPECT_EQ(boxes[0].second, QMessageBox::Information);

    // A run without directories is refused with a real error.
    boxes.clear();
    Retype(MainChild<QLineEdit>("sourceDirEdit"), "");
    Click(MainChild<QPushButton>("sortButton"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, QMessageBox::Critical);
}

TEST_F(DesktopConventionsTest, BusyPointerCoversTheMainWindowButNotTheProgressPanel) {
    const fs::path source = folder.Make("source");
    for (int game = 0; game < 30; ++game)
        WriteFile(source / ("Game " + std::to_string(game) + " (U).zip"), "x");
    Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Retype(MainChild<QLineEdit>("destinationDirEdit"),
           QString::fromStdString(folder.Make("dst").string()));
    confirmAnswer = false;
    Qt::CursorShape overWindow = Qt::ArrowCursor;
    Qt::CursorShape overCancel = Qt::WaitCursor;
    bool looked = false;
    atEventPoint = [&] {
        varevor::ProgressDialog* progress = ui->progressDialog();
        if (progress == nullptr || looked) return;
        looked = true;
        overWindow = window->cursor().shape();
        const QWidget* cancel = progress->findChild<QPushButton*>("cancelButton");
        overCancel =
            (QApplication::overrideCursor() != nullptr ? QApplication::overrideCursor()->shape()
                                                       : cancel->cursor().shape());
    };
    Click(MainChild<QPushButton>("sortButton"));
    atEventPoint = nullptr;
    ASSERT_TRUE(looked);
    EXPECT_EQ(overWindow, Qt::WaitCursor);
    EXPECT_EQ(overCancel, Qt::ArrowCursor);
    // And the pointer is back to normal after the run.
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DesktopConventionsTest, WindowsOpenWhereTheyWereLeft) {
    const QRect artPlace(120, 90, 760, 470);
    WithDialog("artButton", "ArtDialog", [&](QDialog& dialog) {
        dialog.move(artPlace.topLeft());
        dialog.resize(artPlace.size());
        Click(Find<QPushButton>(dialog, "cancelButton"));
    });
    window->move(200, 150);
    window->resize(820, 300);
    window->close();

    Restart();
    EXPECT_EQ(window->pos(), QPoint(200, 150));
    EXPECT_EQ(window->size(), QSize(820, 300));
    WithDialog("artButton", "ArtDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.pos(), artPlace.topLeft());
        EXPECT_EQ(dialog.size(), artPlace.size());
    });
    // Kept in the data directory's desktop store, not in the settings file.
    const QSettings store(DesktopStorePath(data), QSettings::IniFormat);
    EXPECT_TRUE(store.contains("windows/ArtDialog"));
    EXPECT_TRUE(store.contains("windows/MainWindow"));
    EXPECT_EQ(ReadFile(data / "varevor.dat").find("ArtDialog"), std::string::npos);
}

// Window places and recent directories belong to the data directory: a
// window on another one starts afresh, and nothing is kept in the desktop's
// settings store under XDG_CONFIG_HOME.
TEST_F(DesktopConventionsTest, WindowPlacesAndRecentDirectoriesStayInTheirDataDirectory) {
    const QString picked = QString::fromStdString(folder.Make("picked").string());
    Retype(MainChild<QLineEdit>("sourceDirEdit"), picked);
    Retype(MainChild<QLineEdit>("destinationDirEdit"), picked);
    confirmAnswer = false;
    Click(MainChild<QPushButton>("sortButton"));
    window->move(210, 160);
    window->close();
    const QSettings store(DesktopStorePath(data), QSettings::IniFormat);
    EXPECT_EQ(store.value("recent/source").toStringList(), QStringList{picked});
    EXPECT_TRUE(store.contains("windows/MainWindow"));

    data = folder.Make("other-data");
    Restart();
    EXPECT_TRUE(window->sourceField()->Recent().isEmpty());
    EXPECT_TRUE(window->destinationField()->Recent().isEmpty());
    EXPECT_NE(window->pos(), QPoint(210, 160));
    const fs::path configHome = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    ASSERT_FALSE(configHome.empty());
    EXPECT_FALSE(fs::exists(configHome / "varevor")) << configHome;
}

// What older versions kept in the desktop's settings store,
// $XDG_CONFIG_HOME/varevor/varevor.conf, is found when the data directory
// is $XDG_CONFIG_HOME/varevor: it is the same file.
TEST_F(DesktopConventionsTest, WhatTheDesktopStoreKeptIsFoundInTheDefaultDataDirectory) {
    const fs::path configHome = folder.Make("config");
    const auto storeAt = [](const fs::path& directory) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(directory.string()));
    };
    storeAt(configHome);
    {
        QSettings older(QStringLiteral("varevor"), QStringLiteral("varevor"));
        older.setValue("recent/source", QStringList{"/roms/incoming"});
        older.setValue("windows/MainWindow", QRect(230, 170, 800, 320));
    }
    storeAt(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString());
    data = configHome / "varevor";
    Restart();
    EXPECT_EQ(window->sourceField()->Recent(), QStringList{"/roms/incoming"});
    EXPECT_EQ(window->pos(), QPoint(230, 170));
}

TEST_F(DesktopConventionsTest, AWindowLeftOffTheScreenComesBackOnIt) {
    QSettings(DesktopStorePath(data), QSettings::IniFormat)
        .setValue("windows/ArtDialog", QRect(5000, 4000, 700, 420));
    WithDialog("artButton", "ArtDialog", [](QDialog& dialog) {
        const QRect room = dialog.screen()->availableGeometry();
        EXPECT_TRUE(room.contains(dialog.frameGeometry()));
    });
}

}  // namespace
}  // namespace varevor_gui_test
