// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "varevor.dat": its byte layout, round trips, short and
// damaged files, and saves that fail.
//
// Layout with source S and destination D bytes long, X = 6914 + S + D:
//   0 OptionSettings (6912) | source, LF | destination, LF | X ArtSettings
//   (1672) | X+1672 cutoff | X+1676 cutoff on | X+1680 panel state |
//   X+1684 TextSettings (2336) | X+4020, X+4024, X+4028 wildcard flags.
// Integers are 32-bit little-endian.

#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "engine/settings_model.h"
#include "settings/stored_settings.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using varevor::DEFAULT_ROW;

constexpr std::size_t kEmptyDirsFileSize = 10946;
const char kMissingFileText[] =
    "Could not find varevor.dat (this is normal when running for the first time) - loading "
    "defaults\n";

template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
    ASSERT_LT(text.size(), N);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

// Everything the settings file carries.
struct Snapshot {
    varevor::OptionSettings option;
    varevor::ArtSettings art;
    varevor::TextSettings text;
    std::string source;
    std::string destination;
    int32_t cutoff;
    int32_t cutoffOn;
    int32_t panelState;
    int32_t wildcards[3];
};

Snapshot Take(const varevor::StoredSettings& settings) {
    const varevor::SelectionSettings& selection = settings.selection;
    Snapshot s;
    s.option = selection.optionStruct;
    s.art = selection.artOptionStruct;
    s.text = selection.textOptionStruct;
    s.source = settings.source;
    s.destination = settings.destination;
    s.cutoff = selection.pointCutoff;
    s.cutoffOn = selection.ignorePCFlag;
    s.panelState = settings.miscState;
    s.wildcards[0] = selection.wildCardFlag;
    s.wildcards[1] = selection.wildCardFlag2;
    s.wildcards[2] = selection.wildCardFlag3;
    return s;
}

void Install(const Snapshot& s, varevor::StoredSettings& settings) {
    varevor::SelectionSettings& selection = settings.selection;
    selection.optionStruct = s.option;
    selection.artOptionStruct = s.art;
    selection.textOptionStruct = s.text;
    SetText(settings.source, s.source);
    SetText(settings.destination, s.destination);
    selection.pointCutoff = s.cutoff;
    selection.ignorePCFlag = s.cutoffOn;
    settings.miscState = s.panelState;
    selection.wildCardFlag = s.wildcards[0];
    selection.wildCardFlag2 = s.wildcards[1];
    selection.wildCardFlag3 = s.wildcards[2];
}

// The row as a load or a save leaves it: an empty tag (only its first byte
// is cleared; what lies behind a terminator carries no meaning), flags and
// points 0.
void ResetTextDefaultRow(varevor::TextSettings& text) {
    text.textTag[DEFAULT_ROW][0] = '\0';
    text.textInclude[DEFAULT_ROW] = 0;
    text.textExclude[DEFAULT_ROW] = 0;
    text.textPoints[DEFAULT_ROW] = 0;
}

template <typename T>
void AppendRaw(Bytes& out, const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

void AppendInt(Bytes& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(u >> shift));
}

void AppendLine(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

// The file image of a snapshot, put together item by item in file order.
Bytes BuildImage(const Snapshot& s) {
    Bytes out;
    AppendRaw(out, s.option);
    AppendLine(out, s.source);
    AppendLine(out, s.destination);
    AppendRaw(out, s.art);
    AppendInt(out, s.cutoff);
    AppendInt(out, s.cutoffOn);
    AppendInt(out, s.panelState);
    AppendRaw(out, s.text);
    for (int32_t flag : s.wildcards) AppendInt(out, flag);
    return out;
}

int32_t IntAt(const Bytes& bytes, std::size_t offset) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | bytes.at(offset + i);
    return static_cast<int32_t>(u);
}

std::string TextAt(const Bytes& bytes, std::size_t offset) {
    std::string text;
    while (bytes.at(offset) != 0) text.push_back(static_cast<char>(bytes[offset++]));
    return text;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> EntriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct Message {
    std::string title;
    std::string text;
};

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = varevor::DefaultStoredSettings();
        dir_ = folder_.path();
        context_.dataDirectory = dir_;
        context_.message = [this](std::string_view title, std::string_view text) {
            messages_.push_back({std::string(title), std::string(text)});
        };
    }

    fs::path FilePath() const { return dir_ / "varevor.dat"; }

    void Save() {
        ASSERT_TRUE(varevor::SaveOptionInfo(context_, settings_));
        ASSERT_TRUE(messages_.empty()) << messages_[0].title << ": " << messages_[0].text;
    }

    // Loads the file into fresh settings, every field zero; fails on any
    // message.
    void LoadIntoFreshState() {
        settings_ = varevor::StoredSettings{};
        varevor::ReadOptionInfo(context_, settings_);
        ASSERT_TRUE(messages_.empty()) << messages_[0].title << ": " << messages_[0].text;
    }

    varevor_test::TempFolder folder_;  // removed with everything in it
    fs::path dir_;
    varevor::SettingsContext context_;
    std::vector<Message> messages_;
    varevor::StoredSettings settings_;  // what is saved, and what a load fills
    // Its parts, as the tests set and check them.
    varevor::SelectionSettings& selection_ = settings_.selection;
    varevor::OptionSettings& options_ = settings_.selection.optionStruct;
    varevor::ArtSettings& art_ = settings_.selection.artOptionStruct;
    varevor::TextSettings& text_ = settings_.selection.textOptionStruct;
};

void ExpectSameSettings(const Snapshot& actual, const Snapshot& expected) {
    EXPECT_EQ(std::memcmp(&actual.option, &expected.option, sizeof actual.option), 0) << "options";
    EXPECT_EQ(std::memcmp(&actual.art, &expected.art, sizeof actual.art), 0) << "art";
    EXPECT_EQ(std::memcmp(&actual.text, &expected.text, sizeof actual.text), 0) << "text";
    EXPECT_EQ(actual.source, expected.source);
    EXPECT_EQ(actual.destination, expected.destination);
    EXPECT_EQ(actual.cutoff, expected.cutoff);
    EXPECT_EQ(actual.cutoffOn, expected.cutoffOn);
    EXPECT_EQ(actual.panelState, expected.panelState);
    EXPECT_EQ(actual.wildcards[0], expected.wildcards[0]);
    EXPECT_EQ(actual.wildcards[1], expected.wildcards[1]);
    EXPECT_EQ(actual.wildcards[2], expected.wildcards[2]);
}

TEST_F(SettingsFileTest, DefaultsWriteTheFullImageAndReadBack) {
    Save();
    const Snapshot saved = Take(settings_);
    const Bytes bytes = ReadBytes(FilePath());
    ASSERT_EQ(bytes.size(), kEmptyDirsFileSize);
    EXPECT_EQ(bytes, BuildImage(saved));

    LoadIntoFreshState();
    ExpectSameSettings(Take(settings_), saved);
}

TEST_F(SettingsFileTest, ItemsLieAtTheirOffsets) {
    options_.sumPoints = 1;
    art_.artInTotal = 1;
    art_.artDirEnabled[7] = 1;
    selection_.pointCutoff = 0x01020304;
    selection_.ignorePCFlag = 1;
    settings_.miscState = -2;
    selection_.wildCardFlag = 5;
    selection_.wildCardFlag2 = 6;
    selection_.wildCardFlag3 = 0x44332211;
    Save();
    const Bytes b = ReadBytes(FilePath());
    ASSERT_EQ(b.size(), kEmptyDirsFileSize);

    // OptionSettings from offset 0.
    EXPECT_EQ(IntAt(b, 0), 1);  // extEnabled[0]
    EXPECT_EQ(TextAt(b, 44), "zip");
    EXPECT_EQ(IntAt(b, 2244), 1);     // regionInclude[0]
    EXPECT_EQ(TextAt(b, 2332), "U");  // regionCode[0]
    EXPECT_EQ(TextAt(b, 2332 + 2 * 200), "PD");
    EXPECT_EQ(IntAt(b, 4532), 10);  // regionPoints[0]
    EXPECT_EQ(IntAt(b, 4532 + 4), 9);
    EXPECT_EQ(TextAt(b, 4664), "!");  // optionCode[0]
    EXPECT_EQ(TextAt(b, 4664 + 10 * 200), "DEFAULT");
    EXPECT_EQ(IntAt(b, 6864 + 9 * 4), -100);  // optionPoints[9]
    EXPECT_EQ(b[6864 + 36], 0x9C);            // little-endian
    EXPECT_EQ(IntAt(b, 6908), 1);             // sumPoints
    // The two empty directory lines.
    EXPECT_EQ(b[6912], '\n');
    EXPECT_EQ(b[6913], '\n');
    // ArtSettings from 6914.
    const std::size_t x = 6914;
    EXPECT_EQ(IntAt(b, x + 7 * 4), 1);      // artDirEnabled[7]
    EXPECT_EQ(IntAt(b, x + 1632), 20);      // artDirPoints[0]
    EXPECT_EQ(IntAt(b, x + 1632 + 28), 1);  // artDirPoints[7]
    EXPECT_EQ(IntAt(b, x + 1668), 1);       // artInTotal
    // The single settings.
    EXPECT_EQ(b[x + 1672], 0x04);
    EXPECT_EQ(b[x + 1673], 0x03);
    EXPECT_EQ(b[x + 1674], 0x02);
    EXPECT_EQ(b[x + 1675], 0x01);
    EXPECT_EQ(IntAt(b, x + 1676), 1);
    EXPECT_EQ(IntAt(b, x + 1680), -2);
    // TextSettings from X + 1684.
    EXPECT_EQ(TextAt(b, x + 1684 + 88), "Demo");
    EXPECT_EQ(IntAt(b, x + 1684 + 2332), 1);  // caseSensitive
    // The wildcard flags close the file.
    EXPECT_EQ(IntAt(b, x + 4020), 5);
    EXPECT_EQ(IntAt(b, x + 4024), 6);
    EXPECT_EQ(b[x + 4028], 0x11);
    EXPECT_EQ(b[x + 4031], 0x44);
}

TEST_F(SettingsFileTest, SevenCharacterDirectory) {
    SetText(settings_.source, "/srv/ab");
    SetText(settings_.destination, "/d");
    Save();
    const Bytes b = ReadBytes(FilePath());
    ASSERT_EQ(b.size(), kEmptyDirsFileSize + 7 + 2);
    EXPECT_EQ(std::string(b.begin() + 6912, b.begin() + 6919), "/srv/ab");
    EXPECT_EQ(b[6919], '\n');
    EXPECT_EQ(std::string(b.begin() + 6920, b.begin() + 6922), "/d");
    EXPECT_EQ(b[6922], '\n');
    const std::size_t x = 6914 + 7 + 2;
    EXPECT_EQ(std::memcmp(b.data() + x, &art_, sizeof art_), 0);
    EXPECT_EQ(IntAt(b, x + 1632), 20);

    LoadIntoFreshState();
    EXPECT_STREQ(settings_.source, "/srv/ab");
    EXPECT_STREQ(settings_.destination, "/d");
    EXPECT_EQ(art_.artDirPoints[0], 20);
}

// Every byte of every record set, directories of several lengths: a field
// written or read at the wrong place cannot go unnoticed.
TEST_F(SettingsFileTest, EveryFieldRoundTrips) {
    const auto fill = [](auto& record, unsigned seed) {
        auto* p = reinterpret_cast<unsigned char*>(&record);
        for (std::size_t i = 0; i < sizeof record; ++i)
            p[i] = static_cast<unsigned char>(i * 31 + seed);
    };
    fill(options_, 1);
    fill(art_, 2);
    fill(text_, 3);
    // Texts carry whatever lies behind their terminator, but they must hold one.
    for (auto* fields :
         {options_.extension, options_.regionCode, options_.optionCode, text_.textTag}) {
        for (int row = 0; row < varevor::SETTINGS_ROWS; ++row)
            fields[row][varevor::NAME_FIELD_LEN - 1] = 0;
    }
    for (auto& field : art_.artDirectory) field[varevor::NAME_FIELD_LEN - 1] = 0;
    ResetTextDefaultRow(text_);
    SetText(settings_.source, std::string(998, 's'));
    SetText(settings_.destination, "/mnt/roms out");
    selection_.pointCutoff = -123456;
    selection_.ignorePCFlag = 7;
    settings_.miscState = 1;
    selection_.wildCardFlag = 1;
    selection_.wildCardFlag2 = 0;
    selection_.wildCardFlag3 = -1;

    Save();
    const Snapshot saved = Take(settings_);
    const Bytes bytes = ReadBytes(FilePath());
    EXPECT_EQ(bytes.size(), kEmptyDirsFileSize + 998 + 13);
    EXPECT_EQ(bytes, BuildImage(saved));

    LoadIntoFreshState();
    ExpectSameSettings(Take(settings_), saved);
}

TEST_F(SettingsFileTest, TextDefaultRowIsResetOnSave) {
    SetText(text_.textTag[DEFAULT_ROW], "Junk");
    text_.textInclude[DEFAULT_ROW] = 1;
    text_.textExclude[DEFAULT_ROW] = 1;
    text_.textPoints[DEFAULT_ROW] = 50;
    SetText(text_.textTag[9], "Beta");
    text_.textExclude[9] = 1;
    Save();

    const Bytes b = ReadBytes(FilePath());
    const std::size_t text = 6914 + 1684;
    EXPECT_EQ(IntAt(b, text + 40), 0);    // textInclude[10]
    EXPECT_EQ(IntAt(b, text + 84), 0);    // textExclude[10]
    EXPECT_EQ(b[text + 2088], 0);         // textTag[10]
    EXPECT_EQ(IntAt(b, text + 2328), 0);  // textPoints[10]
    EXPECT_EQ(TextAt(b, text + 88 + 9 * 200), "Beta");
    EXPECT_EQ(IntAt(b, text + 44 + 9 * 4), 1);
    // The save cannot change the settings it is handed; what the next start
    // reads is them with the row reset.
    Snapshot expected = Take(settings_);
    ResetTextDefaultRow(expected.text);
    LoadIntoFreshState();
    EXPECT_STREQ(text_.textTag[DEFAULT_ROW], "");
    EXPECT_EQ(text_.textPoints[DEFAULT_ROW], 0);
    ExpectSameSettings(Take(settings_), expected);
}

TEST_F(SettingsFileTest, TextDefaultRowIsResetOnLoad) {
    Snapshot inFile = Take(settings_);
    SetText(inFile.text.textTag[DEFAULT_ROW], "Junk");
    inFile.text.textInclude[DEFAULT_ROW] = 1;
    inFile.text.textExclude[DEFAULT_ROW] = 1;
    inFile.text.textPoints[DEFAULT_ROW] = 50;
    SetText(inFile.text.textTag[3], "Beta");
    inFile.text.textExclude[3] = 1;
    WriteBytes(FilePath(), BuildImage(inFile));

    LoadIntoFreshState();
    EXPECT_STREQ(text_.textTag[DEFAULT_ROW], "");
    EXPECT_EQ(text_.textInclude[DEFAULT_ROW], 0);
    EXPECT_EQ(text_.textExclude[DEFAULT_ROW], 0);
    EXPECT_EQ(text_.textPoints[DEFAULT_ROW], 0);
    EXPECT_STREQ(text_.textTag[3], "Beta");
    EXPECT_EQ(text_.textExclude[3], 1);
}

TEST_F(SettingsFileTest, MissingFileKeepsTheSettings) {
    SetText(text_.textTag[DEFAULT_ROW], "Junk");
    text_.textPoints[DEFAULT_ROW] = 9;
    options_.regionPoints[0] = 77;
    SetText(settings_.source, "/kept");
    Snapshot expected = Take(settings_);
    ResetTextDefaultRow(expected.text);

    EXPECT_EQ(varevor::ReadOptionInfo(context_, settings_), varevor::SettingsFileState::Missing);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "Error");
    EXPECT_EQ(messages_[0].text, kMissingFileText);
    ExpectSameSettings(Take(settings_), expected);
    EXPECT_FALSE(fs::exists(FilePath()));
}

// Something in place of the settings file that cannot be read as one: the
// load says so with the reason, not that the file is missing, never blocks,
// reads nothing and leaves the thing as it was.
class UnreadableSettingsFileTest : public SettingsFileTest {
protected:
    void ExpectRefused(const std::string& reason) {
        options_.regionPoints[0] = 77;
        SetText(settings_.source, "/kept");
        Snapshot expected = Take(settings_);
        ResetTextDefaultRow(expected.text);

        // Loaded on a second thread, so that a load that waits for a writer
        // to the named pipe fails the test instead of hanging it.
        auto load = std::async(std::launch::async,
                               [this] { return varevor::ReadOptionInfo(context_, settings_); });
        if (load.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "the load blocked";
            const int writer = ::open(FilePath().c_str(), O_WRONLY);  // lets the reader go on
            if (writer >= 0) ::close(writer);
        }
        EXPECT_EQ(load.get(), varevor::SettingsFileState::Unreadable);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        EXPECT_EQ(messages_[0].text, "Could not read the settings file " + FilePath().string() +
                                         " (" + reason +
                                         ") - loading defaults.  The file is left as it is.\n");
        ExpectSameSettings(Take(settings_), expected);
    }
};

TEST_F(UnreadableSettingsFileTest, NamedPipeDirectoryOrDeviceInPlaceOfTheFile) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
        fs::file_type left;
    } cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is a named pipe", fs::file_type::fifo},
        {"directory", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         "it is a directory", fs::file_type::directory},
        // A link to a device full of zero bytes: read, it would set every
        // setting to 0.
        {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is a device", fs::file_type::character},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        c.make(FilePath());
        ExpectRefused(c.reason);
        EXPECT_EQ(fs::status(FilePath()).type(), c.left);
        fs::remove_all(FilePath());
    }
}

TEST_F(UnreadableSettingsFileTest, FileWithoutReadPermission) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permission bits say";
    selection_.pointCutoff = 5;
    Save();
    const Bytes stored = ReadBytes(FilePath());
    varevor::InitOptions(settings_.selection);
    fs::permissions(FilePath(), fs::perms::none);
    ExpectRefused("Permission denied");
    fs::permissions(FilePath(), fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(FilePath()), stored);
}

TEST_F(SettingsFileTest, MissingDataDirectoryReadsAsMissingFile) {
    context_.dataDirectory = dir_ / "not-there";
    varevor::ReadOptionInfo(context_, settings_);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "Error");
    EXPECT_EQ(messages_[0].text, kMissingFileText);
}

// A file that ends early: the items it holds whole come from the file, the
// rest keep what they held, and one message names the first missing item.
TEST_F(SettingsFileTest, ShortFilesKeepWhatIsMissing) {
    // What the settings hold before the load: the defaults, and directories
    // from the main panel.
    SetText(settings_.source, "keep-src");
    SetText(settings_.destination, "keep-dst");
    const Snapshot before = Take(settings_);

    // The file differs from that in the first bytes of every item, so that an
    // item copied in part would show.
    Snapshot inFile = before;
    inFile.option.extEnabled[0] = 0;
    inFile.option.extEnabled[2] = 1;
    SetText(inFile.option.extension[2], "7z");
    inFile.option.regionPoints[0] = 12345;
    inFile.option.sumPoints = 1;
    inFile.source = "src";
    inFile.destination = "dst";
    inFile.art.artDirEnabled[0] = 1;
    SetText(inFile.art.artDirectory[0], "/art");
    inFile.art.artInTotal = 1;
    inFile.cutoff = 0x11223344;
    inFile.cutoffOn = 0x01010101;
    inFile.panelState = 0x02020202;
    inFile.text.textInclude[0] = 1;
    inFile.text.textPoints[0] = 5;
    inFile.text.caseSensitive = 0;
    SetText(inFile.text.textTag[DEFAULT_ROW], "Junk");  // never survives a load
    inFile.text.textPoints[DEFAULT_ROW] = 40;
    inFile.wildcards[0] = 0x03030303;
    inFile.wildcards[1] = 0x04040404;
    inFile.wildcards[2] = 0x05050505;
    Bytes image = BuildImage(inFile);
    ASSERT_EQ(image.size(), kEmptyDirsFileSize + 6);
    Snapshot fromFile = inFile;
    ResetTextDefaultRow(fromFile.text);

    // Items after the two lines, in file order: 1 options, 2 art, 3 cutoff,
    // 4 cutoff on, 5 panel state, 6 text, 7..9 wildcard flags. With the six
    // directory bytes the art image starts at 6920.
    struct Case {
        std::size_t length;
        const char* title;  // nullptr: no message
        const char* text;
        int itemsFromFile;
        const char* source;
        const char* destination;
    };
    const char* kOption = "Error reading option data from file";
    const char* kArt = "Error reading art option data from file";
    const char* kCutoff = "Error reading point cutoff value";
    const char* kCutoffOn = "Error reading enable point cutoff option";
    const char* kPanel = "Error reading expanded option window setting";
    const char* kText = "Error reading text option data from file";
    const char* kWild1 = "Error reading country wildcard enable from file";
    const char* kWild2 = "Error reading option wildcard enable from file";
    const char* kWild3 = "Error reading string wildcard enable from file";
    const Case cases[] = {
        {0, "Error", kOption, 0, "keep-src", "keep-dst"},
        {100, "Error", kOption, 0, "keep-src", "keep-dst"},
        {6911, "Error", kOption, 0, "keep-src", "keep-dst"},
        {6912, "Error", kArt, 1, "keep-src", "keep-dst"},
        {6914, "Error", kArt, 1, "sr", "keep-dst"},
        {6916, "Error", kArt, 1, "src", "keep-dst"},
        {6918, "Error", kArt, 1, "src", "ds"},
        {6920, "Error", kArt, 1, "src", "dst"},  // options and the two lines only
        {8000, "Error", kArt, 1, "src", "dst"},
        {8591, "Error", kArt, 1, "src", "dst"},
        {8592, "ERROR", kCutoff, 2, "src", "dst"},
        {8594, "ERROR", kCutoff, 2, "src", "dst"},
        {8596, "ERROR", kCutoffOn, 3, "src", "dst"},
        {8600, "ERROR", kPanel, 4, "src", "dst"},
        {8603, "ERROR", kPanel, 4, "src", "dst"},
        {8604, "ERROR", kText, 5, "src", "dst"},
        {10000, "ERROR", kText, 5, "src", "dst"},
        {10940, "ERROR", kWild1, 6, "src", "dst"},
        {10943, "ERROR", kWild1, 6, "src", "dst"},
        {10944, "ERROR", kWild2, 7, "src", "dst"},
        {10948, "ERROR", kWild3, 8, "src", "dst"},
        {10951, "ERROR", kWild3, 8, "src", "dst"},
        {10952, nullptr, nullptr, 9, "src", "dst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.length) + " bytes");
        Install(before, settings_);
        messages_.clear();
        WriteBytes(FilePath(), Bytes(image.begin(), image.begin() + c.length));
        varevor::ReadOptionInfo(context_, settings_);

        if (c.title == nullptr) {
            EXPECT_TRUE(messages_.empty());
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].title, c.title);
            EXPECT_EQ(messages_[0].text, c.text);
        }
        const Snapshot now = Take(settings_);
        const int k = c.itemsFromFile;
        const auto pick = [k](int item, const Snapshot& file,
                              const Snapshot& kept) -> const Snapshot& {
            return item <= k ? file : kept;
        };
        EXPECT_EQ(std::memcmp(&now.option, &pick(1, fromFile, before).option, sizeof now.option), 0)
            << "options";
        EXPECT_EQ(std::memcmp(&now.art, &pick(2, fromFile, before).art, sizeof now.art), 0)
            << "art";
        EXPECT_EQ(now.cutoff, pick(3, fromFile, before).cutoff);
        EXPECT_EQ(now.cutoffOn, pick(4, fromFile, before).cutoffOn);
        EXPECT_EQ(now.panelState, pick(5, fromFile, before).panelState);
        EXPECT_EQ(std::memcmp(&now.text, &pick(6, fromFile, before).text, sizeof now.text), 0)
            << "text";
        EXPECT_EQ(now.wildcards[0], pick(7, fromFile, before).wildcards[0]);
        EXPECT_EQ(now.wildcards[1], pick(8, fromFile, before).wildcards[1]);
        EXPECT_EQ(now.wildcards[2], pick(9, fromFile, before).wildcards[2]);
        EXPECT_EQ(now.source, c.source);
        EXPECT_EQ(now.destination, c.destination);
    }
}

TEST_F(SettingsFileTest, BytesAfterTheLastFlagAreIgnored) {
    selection_.wildCardFlag3 = 1;
    options_.regionPoints[2] = 55;
    const Snapshot saved = Take(settings_);
    Bytes image = BuildImage(saved);
    for (int i = 0; i < 300; ++i) image.push_back(static_cast<unsigned char>(i));
    WriteBytes(FilePath(), image);

    LoadIntoFreshState();
    ExpectSameSettings(Take(settings_), saved);
}

TEST_F(SettingsFileTest, UnterminatedTextFieldsAreCutTo199Bytes) {
    // A damaged file: every text field is 200 bytes with no terminator.
    Snapshot damaged = Take(settings_);
    const auto fillAll = [](auto& fields) {
        for (auto& field : fields) std::memset(field, 'A', sizeof field);
    };
    fillAll(damaged.option.extension);
    fillAll(damaged.option.regionCode);
    fillAll(damaged.option.optionCode);
    fillAll(damaged.art.artDirectory);
    fillAll(damaged.text.textTag);
    const Bytes image = BuildImage(damaged);
    const std::string cut(199, 'A');

    const auto expectAllCut = [&](bool withArtAndText) {
        for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            EXPECT_EQ(std::string(options_.extension[row]), cut);
            EXPECT_EQ(std::string(options_.regionCode[row]), cut);
            EXPECT_EQ(std::string(options_.optionCode[row]), cut);
            if (withArtAndText && row != DEFAULT_ROW) {
                EXPECT_EQ(std::string(text_.textTag[row]), cut);
            }
        }
        if (withArtAndText) {
            for (auto& field : art_.artDirectory) EXPECT_EQ(std::string(field), cut);
        }
        EXPECT_STREQ(text_.textTag[DEFAULT_ROW], "");
    };

    WriteBytes(FilePath(), image);
    LoadIntoFreshState();
    expectAllCut(true);

    // Also when the load stops at the art image.
    WriteBytes(FilePath(), Bytes(image.begin(), image.begin() + 6914 + 100));
    settings_ = varevor::StoredSettings{};
    varevor::ReadOptionInfo(context_, settings_);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Error reading art option data from file");
    expectAllCut(false);
}

TEST_F(SettingsFileTest, DirectoryLinesAreReadUpTo999Bytes) {
    Snapshot inFile = Take(settings_);
    inFile.source = std::string(998, 'p');
    inFile.destination = "/dst";
    inFile.wildcards[2] = 3;
    WriteBytes(FilePath(), BuildImage(inFile));
    LoadIntoFreshState();
    EXPECT_EQ(std::string(settings_.source), inFile.source);
    EXPECT_STREQ(settings_.destination, "/dst");
    EXPECT_EQ(selection_.wildCardFlag3, 3);

    // A longer line fills the directory to its last byte and stays
    // terminated; the rest of the line is left to the next read.
    inFile.source = std::string(999, 'q');
    WriteBytes(FilePath(), BuildImage(inFile));
    settings_ = varevor::StoredSettings{};
    varevor::ReadOptionInfo(context_, settings_);
    EXPECT_EQ(std::string(settings_.source), inFile.source);
    EXPECT_STREQ(settings_.destination, "");
}

TEST_F(SettingsFileTest, StorableDirectories) {
    const struct {
        std::string text;
        bool storable;
    } cases[] = {
        {"", true},
        {"/tmp", true},
        {std::string(998, 'a'), true},
        {std::string(999, 'a'), false},
        {"a\nb", false},
        {"\n", false},
        {"C:\\roms with blanks", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("directory of " + std::to_string(c.text.size()) + " bytes");
        EXPECT_EQ(varevor::IsStorableDirectory(c.text), c.storable);
    }
}

TEST_F(SettingsFileTest, UnstorableDirectoriesAreSavedEmpty) {
    const struct {
        const char* label;
        std::string source;
        std::string destination;
        std::string savedSource;
        std::string savedDestination;
        const char* named;  // the directory the message must name
    } cases[] = {
        {"source too long", std::string(999, 's'), "/dst", "", "/dst", "source"},
        {"source with a line feed", "/a\nb", "/dst", "", "/dst", "source"},
        {"destination too long", "/src", std::string(999, 'd'), "/src", "", "destination"},
        {"destination with a line feed", "/src", "x\n", "/src", "", "destination"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        settings_ = varevor::StoredSettings{};
        varevor::InitOptions(settings_.selection);
        SetText(settings_.source, c.source);
        SetText(settings_.destination, c.destination);
        selection_.wildCardFlag3 = 9;
        messages_.clear();

        varevor::SaveOptionInfo(context_, settings_);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "ERROR");
        EXPECT_NE(messages_[0].text.find(c.named), std::string::npos) << messages_[0].text;
        const Bytes b = ReadBytes(FilePath());
        EXPECT_EQ(b.size(), kEmptyDirsFileSize + c.savedSource.size() + c.savedDestination.size());

        // The later items stay where they belong.
        messages_.clear();
        LoadIntoFreshState();
        EXPECT_EQ(std::string(settings_.source), c.savedSource);
        EXPECT_EQ(std::string(settings_.destination), c.savedDestination);
        EXPECT_EQ(selection_.wildCardFlag3, 9);
        EXPECT_EQ(options_.regionPoints[0], 10);
    }
}

TEST_F(SettingsFileTest, SaveReplacesTheOldFileAndLeavesNothingElse) {
    WriteBytes(FilePath(), Bytes(50, 'o'));
    selection_.pointCutoff = 8;
    Save();
    const Bytes b = ReadBytes(FilePath());
    ASSERT_EQ(b.size(), kEmptyDirsFileSize);
    EXPECT_EQ(IntAt(b, 6914 + 1672), 8);
    EXPECT_EQ(EntriesOf(dir_), (std::vector<std::string>{"varevor.dat"}));
}

// Lowers the largest file this process may write for the life of the object,
// so that a write past it fails (EFBIG) instead of raising SIGXFSZ.
TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFile) {
    selection_.pointCutoff = 1;
    Save();
    const Bytes old = ReadBytes(FilePath());
    ASSERT_EQ(old.size(), kEmptyDirsFileSize);

    // With empty directories: art at 6914, cutoff 8586, cutoff on 8590, panel
    // state 8594, text 8598, wildcard flags 10934, 10938, 10942.
    const struct {
        rlim_t limit;
        const char* text;  // nullptr: any text
    } cases[] = {
        {100, "Error saving option data"},
        {6913, nullptr},  // the second line feed does not fit
        {7000, "Error saving art option data"},
        {8588, "Error saving point cutoff value"},
        {8592, "Error saving enable point cutoff option"},
        {8596, "Error saving expanded option window setting"},
        {9000, "Error saving text option data"},
        {10936, "Error saving country wildcard selection"},
        {10940, "Error saving option wildcard selection"},
        {10944, "Error saving string wildcard selection"},
    };
    selection_.pointCutoff = 2;  // the settings now differ from the file
    for (const auto& c : cases) {
        SCOPED_TRACE("writes limited to " + std::to_string(c.limit) + " bytes");
        messages_.clear();
        bool saved;
        {
            varevor_test::FileSizeCap limit(c.limit);
            ASSERT_TRUE(limit.active());
            saved = varevor::SaveOptionInfo(context_, settings_);
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "ERROR");
        if (c.text != nullptr) {
            EXPECT_EQ(messages_[0].text, c.text);
        }
        EXPECT_EQ(ReadBytes(FilePath()), old);
        EXPECT_EQ(EntriesOf(dir_), (std::vector<std::string>{"varevor.dat"}));
    }
}

TEST_F(SettingsFileTest, SaveIntoADirectoryThatCannotBeWritten) {
    const fs::path regularFile = dir_ / "plain-file";
    WriteBytes(regularFile, Bytes{'x'});
    const fs::path missing = dir_ / "missing" / "deeper";
    const fs::path blocked = dir_ / "blocked";  // its varevor.dat is a directory
    fs::create_directories(blocked / "varevor.dat" / "inside");

    for (const fs::path& dataDirectory : {regularFile, missing, blocked}) {
        SCOPED_TRACE(dataDirectory.string());
        messages_.clear();
        context_.dataDirectory = dataDirectory;
        EXPECT_FALSE(varevor::SaveOptionInfo(context_, settings_));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "ERROR");
        const std::string path = (dataDirectory / "varevor.dat").string();
        EXPECT_NE(messages_[0].text.find(path), std::string::npos) << messages_[0].text;
    }
    EXPECT_EQ(ReadBytes(regularFile), Bytes{'x'});
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_TRUE(fs::is_directory(blocked / "varevor.dat" / "inside"));
    EXPECT_EQ(EntriesOf(blocked), (std::vector<std::string>{"varevor.dat"}));

    // Without a message hook the failure is still returned.
    context_.message = nullptr;
    context_.dataDirectory = regularFile;
    EXPECT_FALSE(varevor::SaveOptionInfo(context_, settings_));
}

}  // namespace
