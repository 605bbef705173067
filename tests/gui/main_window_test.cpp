// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: what it shows at start, the point cutoff switch, the
// browse buttons, and the settings it writes when it is closed.

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWindow>
#include <cstdint>
#include <limits>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

const Popup kMissingSettingsFile{
    "Error",
    "Could not find varevor.dat (this is normal when running for the first time) - loading "
    "defaults\n"};

class MainWindowTest : public GuiTest {
protected:
    QLineEdit* sourceField() { return MainChild<QLineEdit>("sourceDirEdit"); }
    QLineEdit* destinationField() { return MainChild<QLineEdit>("destinationDirEdit"); }
    QCheckBox* cutoffCheck() { return MainChild<QCheckBox>("cutoffEnableCheck"); }
    QSpinBox* cutoffSpin() { return MainChild<QSpinBox>("cutoffSpin"); }

    // Writes a settings file into the data directory as a previous run of
    // the program would have left it.
    void WriteSettingsFile(const std::string& source, const std::string& destination, int cutoff,
                           int cutoffOn) {
        varevor::StoredSettings stored = varevor::DefaultStoredSettings();
        varevor::SetFieldText(stored.source, source);
        varevor::SetFieldText(stored.destination, destination);
        stored.selection.pointCutoff = cutoff;
        stored.selection.ignorePCFlag = cutoffOn;
        ASSERT_TRUE(varevor::SaveOptionInfo(varevor::SettingsContext{data, {}}, stored));
    }

    // Reads the settings file back into fresh settings, as the next start
    // of the program does.
    varevor::StoredSettings ReadSettingsFile() {
        varevor::StoredSettings stored = varevor::DefaultStoredSettings();
        std::vector<Popup> readMessages;
        varevor::ReadOptionInfo(
            varevor::SettingsContext{
                data,
                [&readMessages](std::string_view title, std::string_view text) {
                    readMessages.push_back({varevor::ToQString(title), varevor::ToQString(text)});
                }},
            stored);
        EXPECT_TRUE(readMessages.empty());
        return stored;
    }
};

TEST_F(MainWindowTest, FirstStartWithoutSettingsFileShowsTheDefaults) {
    StartWindow();

    EXPECT_EQ(messages, std::vector<Popup>{kMissingSettingsFile});
    EXPECT_EQ(sourceField()->text(), "");
    EXPECT_EQ(destinationField()->text(), "");
    EXPECT_EQ(cutoffSpin()->value(), 0);
    EXPECT_FALSE(cutoffCheck()->isChecked());
    EXPECT_FALSE(cutoffSpin()->isEnabled());
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(MainWindowTest, StartWithSettingsFileFillsTheWindow) {
    const std::string source = "/srv/roms/Jeux vidéo – source";
    const std::string destination = "/srv/roms/best";
    for (const int cutoffOn : {0, 1}) {
        SCOPED_TRACE(cutoffOn);
        WriteSettingsFile(source, destination, -25, cutoffOn);
        messages.clear();
        StartWindow();

        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(sourceField()->text(), QString::fromStdString(source));
        EXPECT_EQ(destinationField()->text(), QString::fromStdString(destination));
        EXPECT_EQ(cutoffSpin()->value(), -25);
        EXPECT_EQ(cutoffCheck()->isChecked(), cutoffOn != 0);
        // The cutoff value can be edited exactly while the cutoff is on.
        EXPECT_EQ(cutoffSpin()->isEnabled(), cutoffOn != 0);
    }
}

TEST_F(MainWindowTest, CutoffCheckboxSwitchesTheFlagAndTheValueControl) {
    StartWindow();

    const varevor::SelectionSettings& selection = settings().selection;
    Click(cutoffCheck());
    EXPECT_EQ(selection.ignorePCFlag, 1);
    EXPECT_TRUE(cutoffCheck()->isChecked());
    EXPECT_TRUE(cutoffSpin()->isEnabled());

    Retype(cutoffSpin(), "-15");
    EXPECT_EQ(selection.pointCutoff, -15);

    Click(cutoffCheck());
    EXPECT_EQ(selection.ignorePCFlag, 0);
    EXPECT_FALSE(cutoffCheck()->isChecked());
    EXPECT_FALSE(cutoffSpin()->isEnabled());
    // Switching the cutoff off keeps its value for later.
    EXPECT_EQ(selection.pointCutoff, -15);
    EXPECT_EQ(cutoffSpin()->value(), -15);
}

TEST_F(MainWindowTest, ExitButtonAndCloseBoxBothSaveTheSettingsForTheNextStart) {
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Exit button", [this] { Click(MainChild<QPushButton>("exitButton")); }},
        {"close box", [this] { PressCloseBox(window.get()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fs::remove(data / varevor::SETTINGS_FILE_NAME);
        StartWindow();

        const std::string source = (folder.path() / "typed source é").string();
        const std::string destination = (folder.path() / "typed destination").string();
        Type(sourceField(), QString::fromStdString(source));
        Type(destinationField(), QString::fromStdString(destination));
        Click(cutoffCheck());
        Retype(cutoffSpin(), "42");
        messages.clear();

        way.close();

        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(messages.empty());
        const fs::path file = data / varevor::SETTINGS_FILE_NAME;
        ASSERT_TRUE(fs::exists(file));
        // The records and single settings, plus the two directory lines.
        EXPECT_EQ(fs::file_size(file), 10946u + source.size() + destination.size());

        const varevor::StoredSettings stored = ReadSettingsFile();
        EXPECT_EQ(std::string(stored.source), source);
        EXPECT_EQ(std::string(stored.destination), destination);
        EXPECT_EQ(stored.selection.pointCutoff, 42);
        EXPECT_EQ(stored.selection.ignorePCFlag, 1);

        // The next start shows them again.
        Restart();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(sourceField()->text(), QString::fromStdString(source));
        EXPECT_EQ(destinationField()->text(), QString::fromStdString(destination));
        EXPECT_EQ(cutoffSpin()->value(), 42);
        EXPECT_TRUE(cutoffSpin()->isEnabled());
    }
}

TEST_F(MainWindowTest, BrowseButtonsFillTheirOwnFieldOrLeaveItOnCancel) {
    const struct {
        const char* button;
        const char* field;
        const char* otherField;
        QString title;
    } browsers[] = {
        {"browseSourceButton", "sourceDirEdit", "destinationDirEdit", "Source directory"},
        {"browseDestinationButton", "destinationDirEdit", "sourceDirEdit", "Destination directory"},
    };
    StartWindow();
    for (const auto& browser : browsers) {
        SCOPED_TRACE(browser.button);
        QLineEdit* field = MainChild<QLineEdit>(browser.field);
        QLineEdit* other = MainChild<QLineEdit>(browser.otherField);
        Retype(field, "/typed/before");
        Retype(other, "/other/field");
        directoryTitles.clear();

        directoryAnswer = std::nullopt;
        Click(MainChild<QPushButton>(browser.button));
        EXPECT_EQ(field->text(), "/typed/before");

        directoryAnswer = QStringLiteral("/chosen/répertoire");
        Click(MainChild<QPushButton>(browser.button));
        EXPECT_EQ(field->text(), "/chosen/répertoire");
        EXPECT_EQ(other->text(), "/other/field");
        EXPECT_EQ(directoryTitles, (std::vector<QString>{browser.title, browser.title}));
    }
}

TEST_F(MainWindowTest, DirectoryFieldsHoldAtMost998Bytes) {
    StartWindow();
    QLineEdit* field = sourceField();
    const QString fits = "/" + QString(996, 'd');  // 997 bytes

    Type(field, fits + QStringLiteral("é"));  // a two-byte character does not fit
    EXPECT_EQ(field->text(), fits);
    Type(field, "xy");  // one more byte fits, then nothing
    EXPECT_EQ(field->text(), fits + "x");
    EXPECT_EQ(field->text().toUtf8().size(), 998);
}

TEST_F(MainWindowTest, BrowsedDirectoryOver998BytesIsRefused) {
    // Two-byte characters: both paths are 500 characters long, but only the
    // second one fits the 998 bytes a stored directory may take.
    const QString tooLong = "/" + QStringLiteral("é").repeated(499);     // 999 bytes
    const QString fits = "/" + QStringLiteral("é").repeated(498) + "d";  // 998 bytes
    StartWindow();
    for (const char* button : {"browseSourceButton", "browseDestinationButton"}) {
        SCOPED_TRACE(button);
        QLineEdit* field = MainChild<QLineEdit>(
            std::string(button) == "browseSourceButton" ? "sourceDirEdit" : "destinationDirEdit");
        Retype(field, "/typed/before");
        messages.clear();

        directoryAnswer = tooLong;
        Click(MainChild<QPushButton>(button));
        EXPECT_EQ(messages, OneError("The directory " + tooLong +
                                     " is longer than 998 bytes and cannot be used.\n"));
        EXPECT_EQ(field->text(), "/typed/before");

        messages.clear();
        directoryAnswer = fits;
        Click(MainChild<QPushButton>(button));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(field->text(), fits);
    }
}

// Settings the desktop program shows but cannot represent exactly: bytes
// that are not UTF-8 in every kind of text, switches stored as numbers
// other than 1, points beyond any range a spin box would choose.
varevor::StoredSettings SettingsNoWidgetMakesUp(const fs::path& folder) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    auto& o = stored.selection.optionStruct;
    auto& t = stored.selection.textOptionStruct;
    auto& a = stored.selection.artOptionStruct;
    varevor::SetFieldText(stored.source, (folder / "source caf\xe9").string());
    varevor::SetFieldText(stored.destination, (folder / "destination \xff\xfe").string());
    stored.selection.pointCutoff = 2000000000;
    stored.selection.ignorePCFlag = 1;
    o.sumPoints = 2;  // "highest counts", not "add"
    o.extEnabled[0] = 3;
    varevor::SetFieldText(o.extension[5], "z\xe9p");
    o.regionInclude[1] = 7;
    varevor::SetFieldText(o.regionCode[2], "caf\xe9");
    o.regionPoints[0] = 5000000;
    o.regionPoints[3] = kLowest;
    varevor::SetFieldText(o.optionCode[9], "\xb5");
    o.optionPoints[3] = -1000000;
    varevor::SetFieldText(t.textTag[2], "D\xe9mo");
    t.textPoints[1] = kHighest;
    t.caseSensitive = 5;
    stored.selection.wildCardFlag2 = -1;
    a.artDirEnabled[0] = 2;
    // Switched on, so it must exist: Accept warns of one that cannot be read.
    fs::create_directories(folder / "art caf\xe9");
    varevor::SetFieldText(a.artDirectory[0], (folder / "art caf\xe9").string());
    a.artDirPoints[0] = -3000000;
    varevor::SetFieldText(a.artDirectory[1], "/art/\xff\xfe");
    a.artDirPoints[1] = kHighest;
    a.artClearsExclusion = 9;
    a.artInTotal = 4;
    return stored;
}

TEST_F(MainWindowTest, SettingsTheUserNeverEditedAreStoredBackByteForByte) {
    ASSERT_TRUE(varevor::SaveOptionInfo(varevor::SettingsContext{data, {}},
                                        SettingsNoWidgetMakesUp(folder.path())));
    const fs::path file = data / varevor::SETTINGS_FILE_NAME;
    const std::string stored = ReadFile(file);
    StartWindow();
    EXPECT_EQ(cutoffSpin()->value(), 2000000000);

    // Both settings dialogs opened and accepted without an edit, then Exit.
    for (const auto& [button, dialogName] :
         {std::pair{"optionsButton", "OptionsDialog"}, std::pair{"artButton", "ArtDialog"}}) {
        WithDialog(button, dialogName, [](QDialog& dialog) {
            Click(Find<QPushButton>(dialog, "acceptButton"));
            EXPECT_FALSE(dialog.isVisible());
        });
    }
    Click(MainChild<QPushButton>("exitButton"));

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(file), stored);
}

// Something that cannot be read in place of the settings file: the start
// says so and runs on the defaults; the exit says that it kept the file
// and writes nothing over it.
class MainWindowUnreadableSettingsTest : public MainWindowTest {
protected:
    fs::path File() const { return data / varevor::SETTINGS_FILE_NAME; }

    void StartAndExit(const std::string& reason) {
        messages.clear();
        StartWindow();
        const QString path = QString::fromStdString(File().string());
        EXPECT_EQ(messages, OneError("Could not read the settings file " + path + " (" +
                                     QString::fromStdString(reason) +
                                     ") - loading defaults.  The file is left as it is.\n"));
        EXPECT_EQ(sourceField()->text(), "");
        EXPECT_EQ(cutoffSpin()->value(), 0);

        Type(sourceField(), "/typed/source");
        messages.clear();
        Click(MainChild<QPushButton>("exitButton"));
        EXPECT_EQ(
            messages,
            (std::vector<Popup>{{"ERROR", "The settings file " + path +
                                              " could not be read at start and is left as it is: "
                                              "the settings were not saved.\n"}}));
        EXPECT_EQ(SettingsEntriesOf(data), std::set<std::string>{varevor::SETTINGS_FILE_NAME});
    }
};

TEST_F(MainWindowUnreadableSettingsTest, DirectoryOrDeviceInPlaceOfTheFileIsKept) {
    // A directory, and a link to a device full of zero bytes, which read
    // would set every setting to 0.
    fs::create_directories(File() / "inside");
    StartAndExit("it is a directory");
    EXPECT_TRUE(fs::is_directory(File() / "inside"));

    fs::remove_all(File());
    fs::create_symlink("/dev/zero", File());
    StartAndExit("it is a device");
    EXPECT_EQ(fs::read_symlink(File()), "/dev/zero");
}

TEST_F(MainWindowUnreadableSettingsTest, FileWithoutReadPermissionIsKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permission bits say";
    WriteSettingsFile("/stored/source", "/stored/destination", 12, 1);
    const std::string stored = ReadFile(File());
    fs::permissions(File(), fs::perms::none);
    StartAndExit("Permission denied");
    fs::permissions(File(), fs::perms::owner_read);
    EXPECT_EQ(ReadFile(File()), stored);
}

}  // namespace
}  // namespace varevor_gui_test
