// The main window: what it shows at start, the point cutoff switch, the
// browse buttons, and the settings it writes when it is closed.

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWindow>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

using varevor::g_destination;
using varevor::g_ignorePCFlag;
using varevor::g_pointCutoff;
using varevor::g_source;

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
        varevor::InitOptions();
        varevor::SetFieldText(g_source, source);
        varevor::SetFieldText(g_destination, destination);
        g_pointCutoff = cutoff;
        g_ignorePCFlag = cutoffOn;
        ASSERT_TRUE(varevor::SaveOptionInfo(varevor::SettingsContext{data, {}}));
        varevor::ClearAllSettings();
    }

    // Reads the settings file back into fresh settings, as the next start
    // of the program does.
    void ReadSettingsFile() {
        varevor::ClearAllSettings();
        varevor::InitOptions();
        std::vector<Popup> readMessages;
        varevor::ReadOptionInfo(varevor::SettingsContext{
            data, [&readMessages](std::string_view title, std::string_view text) {
                readMessages.push_back({varevor::ToQString(title), varevor::ToQString(text)});
            }});
        EXPECT_TRUE(readMessages.empty());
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

    Click(cutoffCheck());
    EXPECT_EQ(g_ignorePCFlag, 1);
    EXPECT_TRUE(cutoffCheck()->isChecked());
    EXPECT_TRUE(cutoffSpin()->isEnabled());

    Retype(cutoffSpin(), "-15");
    EXPECT_EQ(g_pointCutoff, -15);

    Click(cutoffCheck());
    EXPECT_EQ(g_ignorePCFlag, 0);
    EXPECT_FALSE(cutoffCheck()->isChecked());
    EXPECT_FALSE(cutoffSpin()->isEnabled());
    // Switching the cutoff off keeps its value for later.
    EXPECT_EQ(g_pointCutoff, -15);
    EXPECT_EQ(cutoffSpin()->value(), -15);
}

// What the window system sends when the user clicks the close box: a
// spontaneous close event to the native window.
void PressCloseBox(QWidget* window) {
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(handle, &event);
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
        varevor::ClearAllSettings();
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

        ReadSettingsFile();
        EXPECT_EQ(std::string(g_source), source);
        EXPECT_EQ(std::string(g_destination), destination);
        EXPECT_EQ(g_pointCutoff, 42);
        EXPECT_EQ(g_ignorePCFlag, 1);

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

}  // namespace
}  // namespace varevor_gui_test
