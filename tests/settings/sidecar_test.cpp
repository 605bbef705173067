// SPDX-License-Identifier: GPL-3.0-or-later
// The sidecar file "varevor.toml": defaults when it is missing, round trips,
// keys it does not know, damaged and wrongly typed contents, and saves that
// cannot be done.

#include "settings/sidecar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"

namespace {

namespace fs = std::filesystem;

struct Message {
    std::string title;
    std::string text;
};

class SidecarTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varevor-sidecar-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        context_.dataDirectory = dir_;
        context_.message = [this](std::string_view title, std::string_view text) {
            messages_.push_back({std::string(title), std::string(text)});
        };
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path FilePath() const { return dir_ / "varevor.toml"; }

    void Write(const std::string& text) const {
        std::ofstream out(FilePath(), std::ios::binary);
        out << text;
    }
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    varevor::SettingsContext context_;
    std::vector<Message> messages_;
};

varevor::SidecarSettings Changed() {
    varevor::SidecarSettings settings;
    settings.releases.wholeDiscReleases = false;
    settings.releases.keepGamesApart = true;
    settings.releases.gameTags = {"C", "32X", "S*", "with \"quotes\" and \\"};
    settings.releases.preferPlainRelease = true;
    return settings;
}

TEST_F(SidecarTest, MissingFileGivesTodaysBehaviourWithWholeDiscReleases) {
    const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(settings.releases.wholeDiscReleases);
    EXPECT_FALSE(settings.releases.keepGamesApart);
    EXPECT_TRUE(settings.releases.gameTags.empty());
    EXPECT_FALSE(settings.releases.preferPlainRelease);
    EXPECT_TRUE(Entries().empty()) << "reading writes nothing";
}

TEST_F(SidecarTest, SettingsRoundTripThroughTheFile) {
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
    EXPECT_TRUE(messages_.empty()) << messages_[0].text;
    EXPECT_EQ(back.releases, Changed().releases);
    EXPECT_EQ(Entries(), std::vector<std::string>{"varevor.toml"}) << "no temporary file left";
}

TEST_F(SidecarTest, UnknownKeysSurviveASave) {
    Write(
        "future_number = 7\n"
        "[copy]\nmode = \"link\"\n"
        "[releases]\nkeep_games_apart = false\nsomething_new = [1, 2]\n");
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    EXPECT_TRUE(messages_.empty());

    const std::string text = Read(FilePath());
    EXPECT_NE(text.find("future_number = 7"), std::string::npos) << text;
    EXPECT_NE(text.find("mode = 'link'"), std::string::npos) << text;
    EXPECT_NE(text.find("something_new = [ 1, 2 ]"), std::string::npos) << text;
    varevor::SidecarSettings back;
    std::string error;
    ASSERT_TRUE(varevor::ParseSidecar(text, back, error)) << error;
    EXPECT_EQ(back.releases, Changed().releases);
}

TEST_F(SidecarTest, DamagedContentsAreReportedAndKeepDefaults) {
    const struct {
        const char* name;
        const char* text;
        bool wholeDisc;   // what the reader ends with
        bool keepApart;
    } cases[] = {
        {"not TOML", "[releases\nkeep_games_apart = true\n", true, false},
        {"releases not a table", "releases = 3\n", true, false},
        {"flag of the wrong type", "[releases]\nwhole_disc_releases = \"no\"\nkeep_games_apart = true\n",
         true, true},
        {"tags not texts", "[releases]\ngame_tags = [\"C\", 3]\nwhole_disc_releases = false\n", false,
         false},
        {"binary junk", "\x01\x02\xff\xfe=", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        EXPECT_NE(messages_[0].text.find(FilePath().string()), std::string::npos);
        EXPECT_EQ(settings.releases.wholeDiscReleases, c.wholeDisc);
        EXPECT_EQ(settings.releases.keepGamesApart, c.keepApart);
        EXPECT_TRUE(settings.releases.gameTags.empty());
    }
}

TEST_F(SidecarTest, TransferChoiceRoundTripsAndBadValuesKeepTheDefault) {
    using varevor::TransferMode;
    for (TransferMode mode : {TransferMode::Copy, TransferMode::HardLink, TransferMode::SymbolicLink,
                              TransferMode::Reflink}) {
        for (bool skip : {false, true}) {
            varevor::SidecarSettings settings = Changed();
            settings.transfer = {mode, skip};
            ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
            const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(back.transfer.mode, mode) << varevor::TransferModeName(mode);
            EXPECT_EQ(back.transfer.skipIdentical, skip);
            EXPECT_EQ(back.releases, Changed().releases);
        }
    }

    const struct {
        const char* name;
        const char* text;
        TransferMode mode;  // what the reader ends with
        bool skip;
    } cases[] = {
        {"unknown mode", "[transfer]\nmode = \"move\"\nskip_identical = true\n", TransferMode::Copy, true},
        {"mode not a text", "[transfer]\nmode = 2\n", TransferMode::Copy, false},
        {"skip not a flag", "[transfer]\nmode = \"symlink\"\nskip_identical = \"yes\"\n",
         TransferMode::SymbolicLink, false},
        {"transfer not a table", "transfer = \"hardlink\"\n", TransferMode::Copy, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        EXPECT_EQ(settings.transfer.mode, c.mode);
        EXPECT_EQ(settings.transfer.skipIdentical, c.skip);
    }
}

TEST_F(SidecarTest, HowIdenticalFilesAreFoundRoundTripsAndOlderFilesMeanTheQuickCheck) {
    using varevor::IdenticalCheck;
    for (IdenticalCheck check : {IdenticalCheck::Content, IdenticalCheck::Quick}) {
        varevor::SidecarSettings settings = Changed();
        settings.transfer = {varevor::TransferMode::Reflink, true, check};
        ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
        // The key is written in words a person can edit.
        const std::string text = Read(FilePath());
        const std::size_t line = text.find("\ncompare = ");
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_EQ(text.substr(line + 12, std::strlen(varevor::IdenticalCheckName(check))),
                  varevor::IdenticalCheckName(check))
            << text;
        const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(back.transfer.identicalCheck, check);
        EXPECT_EQ(back.transfer.mode, varevor::TransferMode::Reflink);
        EXPECT_TRUE(back.transfer.skipIdentical);
    }

    const struct {
        const char* name;
        const char* text;
        bool error;
        IdenticalCheck check;  // what the reader ends with
    } cases[] = {
        {"written before the choice existed",
         "[transfer]\nmode = \"copy\"\nskip_identical = true\n", false, IdenticalCheck::Quick},
        {"content", "[transfer]\nskip_identical = true\ncompare = \"content\"\n", false,
         IdenticalCheck::Content},
        {"unknown word", "[transfer]\nskip_identical = true\ncompare = \"bytes\"\n", true,
         IdenticalCheck::Quick},
        {"not a text", "[transfer]\nskip_identical = true\ncompare = true\n", true,
         IdenticalCheck::Quick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        EXPECT_EQ(messages_.size(), c.error ? 1u : 0u);
        if (c.error && !messages_.empty()) {
            EXPECT_NE(messages_[0].text.find("transfer.compare must be \"quick\" or \"content\""),
                      std::string::npos)
                << messages_[0].text;
        }
        EXPECT_EQ(settings.transfer.identicalCheck, c.check);
        EXPECT_TRUE(settings.transfer.skipIdentical);
    }
}

TEST_F(SidecarTest, SavingOverADamagedFileMovesItAside) {
    Write("[releases\nhand-edited but broken\n");
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text.find("varevor.toml.damaged"), std::string::npos);
    EXPECT_EQ(Read(dir_ / "varevor.toml.damaged"), "[releases\nhand-edited but broken\n");
    messages_.clear();
    EXPECT_EQ(varevor::ReadSidecar(context_).releases, Changed().releases);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SidecarTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    ASSERT_TRUE(varevor::SaveSidecar(context_, varevor::SidecarSettings{}));
    const std::string old = Read(FilePath());
    bool saved;
    {
        FileSizeLimit limit(20);  // the temporary file cannot be written whole
        ASSERT_TRUE(limit.ok());
        saved = varevor::SaveSidecar(context_, Changed());
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "ERROR");
    EXPECT_NE(messages_[0].text.find(FilePath().string()), std::string::npos);
    EXPECT_EQ(Read(FilePath()), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"varevor.toml"});
}

}  // namespace
