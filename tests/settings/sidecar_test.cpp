// SPDX-License-Identifier: GPL-3.0-or-later
// The sidecar file "varevor.toml": defaults when it is missing, round trips,
// keys it does not know, damaged and wrongly typed contents, things that are
// no regular file in its place, bounded lists, damaged files kept aside
// under their own names, and saves that cannot be done.

#include "settings/sidecar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "settings/file_limit_choice.h"
#include "settings/release_rules_toml.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;

// One call of the message callback. The callback gets string views, which need not outlive the
// call, so both texts are held as copies.
struct Message {
    std::string title;
    std::string text;
};

// GoogleTest builds a new fixture object for each test, so a test begins with an empty folder and
// no messages. What one test saves or damages cannot reach another.
class SidecarTest : public ::testing::Test {
protected:
    // Points reads and saves at the temporary folder and gathers the messages they send, so a test
    // can check both what was stored and what the user would be told.
    void SetUp() override {
        dir_ = folder_.path();
        context_.dataDirectory = dir_;
        // The callback captures this and appends to messages_ without a lock. WithoutWaiting runs
        // it on another thread, which works because the test looks at messages_ only after that
        // thread's result has been fetched.
        context_.message = [this](std::string_view title, std::string_view text) {
            messages_.push_back({std::string(title), std::string(text)});
        };
    }

    // Built from dir_, not from context_.dataDirectory. A test that points the context at another
    // folder must build its own path, as the test of unreadable sidecars does.
    fs::path FilePath() const { return dir_ / "varevor.toml"; }

    // Replaces the whole file, since an output stream opened this way truncates. The stream closes
    // on return, so the text is on file before the next read or save. Binary mode keeps the bytes
    // as given.
    void Write(const std::string& text) const {
        std::ofstream out(FilePath(), std::ios::binary);
        out << text;
    }
    // A file that cannot be opened gives an empty text, not a failure. A check that some key is
    // absent therefore proves something only after the save before it was asserted to have worked.
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Names directly inside the folder, without descending into subfolders. Comparing the whole
    // list shows leftover temporary files as well as missing ones.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives entries in no fixed order, so they are sorted to be compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    varevor_test::TempFolder folder_;  // removed with everything in it
    fs::path dir_;
    varevor::SettingsContext context_;
    // Grows with each message and is not emptied by a read or a save. Loops over several cases
    // clear it first, or the count of one case would include those before it.
    std::vector<Message> messages_;
};

// Sets each checked release option to something other than its default, so a key that is not saved
// or not read back shows up as a difference. All other groups of settings stay at their defaults.
varevor::SidecarSettings Changed() {
    varevor::SidecarSettings settings;
    settings.releases.wholeDiscReleases = false;
    settings.releases.keepGamesApart = true;
    // The last tag holds quotes and a backslash, which must be escaped in the file and unescaped
    // on reading to come back unchanged.
    settings.releases.gameTags = {"C", "32X", "S*", "with \"quotes\" and \\"};
    settings.releases.preferPlainRelease = true;
    settings.releases.namesAsText = true;
    return settings;
}

// A missing file is a normal start and not an error: no message is sent, and whole disc releases
// are the one option here that is on.
TEST_F(SidecarTest, MissingFileGivesTodaysBehaviourWithWholeDiscReleases) {
    const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(settings.releases.wholeDiscReleases);
    EXPECT_FALSE(settings.releases.keepGamesApart);
    EXPECT_TRUE(settings.releases.gameTags.empty());
    EXPECT_FALSE(settings.releases.preferPlainRelease);
    EXPECT_FALSE(settings.releases.namesAsText) << "names compare as bytes, as before";
    EXPECT_TRUE(Entries().empty()) << "reading writes nothing";
}

TEST_F(SidecarTest, SettingsRoundTripThroughTheFile) {
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
    // The streamed text is evaluated only when the expectation fails, that is when messages_ holds
    // something, so index 0 is valid there.
    EXPECT_TRUE(messages_.empty()) << messages_[0].text;
    EXPECT_EQ(back.releases, Changed().releases);
    EXPECT_EQ(Entries(), std::vector<std::string>{"varevor.toml"}) << "no temporary file left";
}

// A save merges the settings into what the file already holds. The file starts with
// keep_games_apart = false, which the save must replace, while the keys beside it that it does not
// know must stay.
TEST_F(SidecarTest, UnknownKeysSurviveASave) {
    Write(
        "future_number = 7\n"
        "[copy]\nmode = \"link\"\n"
        "[releases]\nkeep_games_apart = false\nsomething_new = [1, 2]\n");
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    EXPECT_TRUE(messages_.empty());

    const std::string text = Read(FilePath());
    EXPECT_NE(text.find("future_number = 7"), std::string::npos) << text;
    // The file is written anew from its parsed values, so the layout changes while the values
    // stay: "link" comes back in single quotes and [1, 2] as [ 1, 2 ].
    EXPECT_NE(text.find("mode = 'link'"), std::string::npos) << text;
    EXPECT_NE(text.find("something_new = [ 1, 2 ]"), std::string::npos) << text;
    varevor::SidecarSettings back;
    std::string error;
    // Parses the text directly, without the context, so a fault in the contents is shown through
    // error and not through the message callback.
    ASSERT_TRUE(varevor::ParseSidecar(text, back, error)) << error;
    EXPECT_EQ(back.releases, Changed().releases);
}

// Names compared as text are saved as "names_as_text = true"; with the
// switch off the key is left out, as in a sidecar from before the switch,
// also where an earlier save had it on.
TEST_F(SidecarTest, NamesAsTextIsSavedOnlyWhenOn) {
    varevor::SidecarSettings settings = Changed();
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    EXPECT_NE(Read(FilePath()).find("names_as_text = true"), std::string::npos) << Read(FilePath());
    EXPECT_TRUE(varevor::ReadSidecar(context_).releases.namesAsText);

    settings.releases.namesAsText = false;
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    // Searches for the key alone, so a line "names_as_text = false" would fail the test too.
    EXPECT_EQ(Read(FilePath()).find("names_as_text"), std::string::npos) << Read(FilePath());
    EXPECT_EQ(varevor::ReadSidecar(context_).releases, settings.releases);
    EXPECT_TRUE(messages_.empty());
}

// Two kinds of damage behave differently. Text that is not TOML loses everything, so
// keep_games_apart = true below the broken header still reads as false. A value of the wrong type
// loses only its own key: whole_disc_releases = "no" stays at true while keep_games_apart = true
// after it counts.
TEST_F(SidecarTest, DamagedContentsAreReportedAndKeepDefaults) {
    const struct {
        const char* name;
        // The tag list is taken whole or not at all: ["C", 3] gives no tags, not just "C", while
        // whole_disc_releases = false in the same table is still read.
        const char* text;
        bool wholeDisc;  // what the reader ends with
        bool keepApart;
    } cases[] = {
        {"not TOML", "[releases\nkeep_games_apart = true\n", true, false},
        {"releases not a table", "releases = 3\n", true, false},
        {"flag of the wrong type",
         "[releases]\nwhole_disc_releases = \"no\"\nkeep_games_apart = true\n", true, true},
        {"tags not texts", "[releases]\ngame_tags = [\"C\", 3]\nwhole_disc_releases = false\n",
         false, false},
        {"names as text of the wrong type",
         "[releases]\nnames_as_text = 1\nkeep_games_apart = true\n", true, true},
        {"binary junk", "\x01\x02\xff\xfe=", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        // One read sends one message. This has to be an ASSERT, because the lines below index
        // messages_[0].
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        EXPECT_NE(messages_[0].text.find(FilePath().string()), std::string::npos);
        EXPECT_EQ(settings.releases.wholeDiscReleases, c.wholeDisc);
        EXPECT_EQ(settings.releases.keepGamesApart, c.keepApart);
        EXPECT_TRUE(settings.releases.gameTags.empty());
        EXPECT_FALSE(settings.releases.namesAsText);
    }
}

TEST_F(SidecarTest, TransferChoiceRoundTripsAndBadValuesKeepTheDefault) {
    using varevor::TransferMode;
    // Four modes with two flags make eight saves over the same file, so each save must also
    // replace the values left by the one before.
    for (TransferMode mode : {TransferMode::Copy, TransferMode::HardLink,
                              TransferMode::SymbolicLink, TransferMode::Reflink}) {
        for (bool skip : {false, true}) {
            varevor::SidecarSettings settings = Changed();
            // Only the mode and the skip flag are given; the remaining members of the transfer
            // options take their defaults.
            settings.transfer = {mode, skip};
            ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
            const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(back.transfer.mode, mode) << varevor::TransferModeName(mode);
            EXPECT_EQ(back.transfer.skipIdentical, skip);
            // The release rules are compared again to show that saving the transfer table leaves
            // the releases table intact.
            EXPECT_EQ(back.releases, Changed().releases);
        }
    }

    // Each key falls back on its own. With mode = "move" the mode becomes Copy but skip_identical
    // = true is kept; with skip_identical = "yes" the flag stays false but the symbolic link mode
    // is kept. Only when transfer is no table at all do both fall back.
    const struct {
        const char* name;
        const char* text;
        TransferMode mode;  // what the reader ends with
        bool skip;
    } cases[] = {
        {"unknown mode", "[transfer]\nmode = \"move\"\nskip_identical = true\n", TransferMode::Copy,
         true},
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

// How archive members are written: "zip" round trips; a file that never
// had the key gets none for the default, one that had it keeps it; a bad
// value keeps members written as files and is named.
TEST_F(SidecarTest, MemberRepackRoundTripsAndBadValuesKeepFiles) {
    using varevor::MemberRepack;
    EXPECT_EQ(varevor::ReadSidecar(context_).transfer.repack, MemberRepack::None);

    varevor::SidecarSettings settings = Changed();
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    // The save before this created the file, so there was no older repack key that it had to keep
    // up to date.
    EXPECT_EQ(Read(FilePath()).find("repack"), std::string::npos) << Read(FilePath());
    settings.transfer.repack = MemberRepack::Zip;
    settings.transfer.mode = varevor::TransferMode::HardLink;
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    EXPECT_NE(Read(FilePath()).find("repack = 'zip'"), std::string::npos) << Read(FilePath());
    varevor::SidecarSettings back = varevor::ReadSidecar(context_);
    EXPECT_EQ(back.transfer.repack, MemberRepack::Zip);
    EXPECT_EQ(back.transfer.mode, varevor::TransferMode::HardLink);
    settings.transfer.repack = MemberRepack::None;
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    // The key now holds 'zip' from the save before. Leaving it untouched because None is the
    // default would let the old value win at the next read, so 'none' is written out.
    EXPECT_NE(Read(FilePath()).find("repack = 'none'"), std::string::npos) << Read(FilePath());
    EXPECT_EQ(varevor::ReadSidecar(context_).transfer.repack, MemberRepack::None);
    EXPECT_TRUE(messages_.empty());

    // One value is an unknown word and the other no text at all, and both give the same message.
    // The mode that follows shows that reading goes on after the bad key.
    for (const char* text : {"[transfer]\nrepack = \"7z\"\nmode = \"symlink\"\n",
                             "[transfer]\nrepack = true\nmode = \"symlink\"\n"}) {
        SCOPED_TRACE(text);
        messages_.clear();
        Write(text);
        back = varevor::ReadSidecar(context_);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].text.find("transfer.repack must be \"none\" or \"zip\""),
                  std::string::npos)
            << messages_[0].text;
        EXPECT_EQ(back.transfer.repack, MemberRepack::None);
        EXPECT_EQ(back.transfer.mode, varevor::TransferMode::SymbolicLink);
    }
}

TEST_F(SidecarTest, ArchiveChoiceRoundTripsAndBadValuesKeepTheDefault) {
    using varevor::ArchiveMode;
    const varevor::SidecarSettings missing = varevor::ReadSidecar(context_);
    EXPECT_EQ(missing.archives.mode, ArchiveMode::Whole) << "no sidecar: archives as before";
    EXPECT_TRUE(missing.archives.containers.empty()) << "no sidecar: no container order";

    // The three choices are saved over one file in turn. The last has no containers, so it also
    // shows that an empty list replaces the three names saved just before it.
    for (const varevor::ArchiveOptions& archives :
         {varevor::ArchiveOptions{ArchiveMode::Merged, {"zip", "7z", ""}},
          varevor::ArchiveOptions{ArchiveMode::Whole, {"", "tar.gz", "RAR"}},
          varevor::ArchiveOptions{ArchiveMode::Merged, {}}}) {
        varevor::SidecarSettings settings = Changed();
        settings.archives = archives;
        ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
        const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(back.archives, archives) << varevor::ArchiveModeName(archives.mode);
        EXPECT_EQ(back.releases, Changed().releases);
    }
    // Back to the defaults: the table that is there says so; a new file
    // needs no keys for them, so its text stays what it was before.
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    EXPECT_EQ(varevor::ReadSidecar(context_).archives, varevor::ArchiveOptions{});
    // Removing the file makes the next save start without a [scan] table, which is the only way to
    // see that defaults add no keys of their own.
    fs::remove(FilePath());
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    const std::string fresh = Read(FilePath());
    EXPECT_EQ(fresh.find("archives"), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("containers"), std::string::npos) << fresh;

    // One bad container drops the whole list: ["zip", "gz"] ends as no containers, not as "zip"
    // alone. The archive mode is judged apart from it, so "merged" still counts there, and an
    // unknown mode still leaves the list ["7z"] in use.
    const struct {
        const char* name;
        const char* text;
        ArchiveMode mode;  // what the reader ends with
        std::vector<std::string> containers;
    } cases[] = {
        {"unknown mode",
         "[scan]\narchives = \"split\"\ncontainers = [\"7z\"]\n",
         ArchiveMode::Whole,
         {"7z"}},
        {"mode not a text", "[scan]\narchives = true\n", ArchiveMode::Whole, {}},
        {"no container",
         "[scan]\narchives = \"merged\"\ncontainers = [\"zip\", \"gz\"]\n",
         ArchiveMode::Merged,
         {}},
        {"a dotted container", "[scan]\ncontainers = [\".zip\"]\n", ArchiveMode::Whole, {}},
        {"containers not a list",
         "[scan]\narchives = \"merged\"\ncontainers = \"zip\"\n",
         ArchiveMode::Merged,
         {}},
        {"a container not a text", "[scan]\ncontainers = [\"zip\", 7]\n", ArchiveMode::Whole, {}},
        {"scan not a table", "scan = \"merged\"\n", ArchiveMode::Whole, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        // The message must name the table, so that the user can find the bad key in the file.
        EXPECT_NE(messages_[0].text.find("scan"), std::string::npos) << messages_[0].text;
        EXPECT_EQ(settings.archives.mode, c.mode);
        EXPECT_EQ(settings.archives.containers, c.containers);
    }
}

TEST_F(SidecarTest, GroupsRoundTripAndANewFileWithoutThemHasNoGroupsTable) {
    using Mode = varevor::CloneListSetting::Mode;
    EXPECT_EQ(varevor::ReadSidecar(context_).groups.mode, Mode::None) << "no sidecar: no list";
    ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
    EXPECT_EQ(Read(FilePath()).find("[groups]"), std::string::npos) << Read(FilePath());

    varevor::SidecarSettings settings = Changed();
    // Set once before the loop, so the user's own groups are saved along with each kind of list
    // and must not depend on which one is chosen.
    settings.groups.user.same = {{"Pocket Monsters Aka", "Pokemon - Red Version"}};
    settings.groups.user.apart = {{"Contra", "Probotector", "Gryzor"}};
    // None comes last on purpose of the check: it is saved over a file that holds a list file's
    // path, and that earlier choice must not come back.
    for (const auto& [mode, value] :
         std::vector<std::pair<Mode, std::string>>{{Mode::Auto, ""},
                                                   {Mode::Named, "Sega - Saturn (Redump)"},
                                                   {Mode::File, "/lists/my snes.json"},
                                                   {Mode::None, ""}}) {
        settings.groups.mode = mode;
        settings.groups.value = value;
        ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
        const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
        EXPECT_TRUE(messages_.empty()) << messages_[0].text;
        EXPECT_EQ(back.groups.mode, mode) << value;
        EXPECT_EQ(back.groups.value, value);
        EXPECT_EQ(back.groups.user.same, settings.groups.user.same);
        EXPECT_EQ(back.groups.user.apart, settings.groups.user.apart);
    }
}

// Entries are checked one by one and numbered from 1. Entry 2 has a single name, entry 3 is no
// list and entry 4 holds a number, so 1 and 5 remain. All the complaints, with the one about
// apart, arrive in a single message.
TEST_F(SidecarTest, BadGroupsAreNamedAndLeftOutAndTheRestLoads) {
    Write(
        "[groups]\n"
        "clone_list = \"auto\"\n"
        "same = [[\"A\", \"B\"], [\"lonely\"], \"C\", [\"D\", 4], [\"E\", \"F\", \"G\"]]\n"
        "apart = \"H\"\n");
    const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
    ASSERT_EQ(messages_.size(), 1u);
    for (const char* named : {"groups.same entry 2", "groups.same entry 3", "groups.same entry 4",
                              "groups.apart must be a list"}) {
        EXPECT_NE(messages_[0].text.find(named), std::string::npos) << messages_[0].text;
    }
    // A good entry must not be blamed. The space after the digit ties the search to entry 1 and no
    // higher number that begins with it.
    EXPECT_EQ(messages_[0].text.find("entry 1 "), std::string::npos) << messages_[0].text;
    EXPECT_EQ(settings.groups.mode, varevor::CloneListSetting::Mode::Auto);
    EXPECT_EQ(settings.groups.user.same,
              (std::vector<std::vector<std::string>>{{"A", "B"}, {"E", "F", "G"}}));
    EXPECT_TRUE(settings.groups.user.apart.empty());

    // A save keeps the entries it could not read for the user to mend.
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    const std::string text = Read(FilePath());
    EXPECT_NE(text.find("lonely"), std::string::npos) << text;
    EXPECT_NE(text.find("apart = 'H'"), std::string::npos) << text;

    messages_.clear();
    Write("[groups]\nclone_list = 3\n");
    // A clone_list that is no text means no list, as if the key were absent.
    EXPECT_EQ(varevor::ReadSidecar(context_).groups.mode, varevor::CloneListSetting::Mode::None);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text.find("groups.clone_list must be"), std::string::npos);
}

// Values are not converted: the number 1, the float 1.0 and the text "true" are all refused,
// although each could be taken for a flag.
TEST_F(SidecarTest, SkipIdenticalTakesOnlyTrueOrFalse) {
    for (const char* value : {"1", "0", "\"true\"", "1.0"}) {
        SCOPED_TRACE(value);
        messages_.clear();
        // The bad key stands between good ones, the mode before it and the releases table after
        // it, so the checks below catch a reader that stops at the first fault.
        Write(std::string("[transfer]\nmode = \"symlink\"\nskip_identical = ") + value +
              "\n[releases]\nkeep_games_apart = true\n");
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        EXPECT_NE(messages_[0].text.find("skip_identical must be true or false"), std::string::npos)
            << messages_[0].text;
        EXPECT_FALSE(settings.transfer.skipIdentical);
        // The rest of the file still counts.
        EXPECT_EQ(settings.transfer.mode, varevor::TransferMode::SymbolicLink);
        EXPECT_TRUE(settings.releases.keepGamesApart);
    }
}

// The list has two limits, on the number of entries and on the bytes of one tag. Passing either
// costs only the entries concerned, and both are reported in one message.
TEST_F(SidecarTest, GameTagsBeyondTheBoundsAreLeftOutAndNamed) {
    const std::string longest(varevor::MAX_GAME_TAG_BYTES, 'L');
    // The first tag has exactly the permitted length and must be kept. The third is one byte
    // longer and must go; it is the "number 3" of the message, counted from 1.
    std::string tags = "\"" + longest + "\", \"C\", \"" + longest + "X\"";
    // Adds T3 to T1004, which is 1002 tags. With the three before them the list has 1005 entries,
    // and the digits of a tag are its index counted from 0.
    for (int i = 3; i < 1005; ++i) tags += ", \"T" + std::to_string(i) + "\"";
    Write("[transfer]\nmode = \"hardlink\"\n[releases]\ngame_tags = [" + tags +
          "]\nkeep_games_apart = true\n");

    const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
    ASSERT_EQ(messages_.size(), 1u);
    const std::string& text = messages_[0].text;
    EXPECT_NE(text.find("game_tags holds 1005 entries; only the first 1000 are used"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("longer than 100 bytes are left out (number 3)"), std::string::npos)
        << text;
    const std::vector<std::string>& read = settings.releases.gameTags;
    // The cut to 1000 comes first and counts the entries of the file, not those that survive.
    // Indexes 0 to 999 are looked at and the one at index 2 is dropped, which leaves 999 tags.
    ASSERT_EQ(read.size(), 999u) << "1000 entries read, one of them too long";
    EXPECT_EQ(read[0], longest);
    EXPECT_EQ(read[1], "C");
    EXPECT_EQ(read[2], "T3");
    // T999 is the entry at index 999. Had the overlong tag not counted towards the limit, the last
    // one would be T1000.
    EXPECT_EQ(read.back(), "T999");
    EXPECT_TRUE(settings.releases.keepGamesApart);
    EXPECT_EQ(settings.transfer.mode, varevor::TransferMode::HardLink);
}

// Which preset the options came from is kept as [preset] name and changed;
// a file without it knows none, and a wrong value keeps that.
TEST_F(SidecarTest, PresetOriginRoundTripsAndBadValuesKeepNone) {
    // The default origin comes last and is saved over "no-intro, changed", so it must replace both
    // values and not leave the old preset in the file.
    for (const varevor::PresetOrigin& origin :
         {varevor::PresetOrigin{"goodtools", false}, varevor::PresetOrigin{"no-intro", true},
          varevor::PresetOrigin{}}) {
        varevor::SidecarSettings settings = Changed();
        settings.preset = origin;
        ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
        const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(back.preset, origin) << origin.name;
        EXPECT_EQ(back.releases, Changed().releases);
    }
    // The table remains after the default origin was saved, since it was already there from the
    // rounds before.
    EXPECT_NE(Read(FilePath()).find("[preset]"), std::string::npos);

    // The name and the flag fall back separately: name = 3 leaves no name but keeps changed =
    // true, and changed = "yes" keeps the name with the flag off.
    const struct {
        const char* name;
        const char* text;
        varevor::PresetOrigin expected;
    } cases[] = {
        {"name not a text", "[preset]\nname = 3\nchanged = true\n", {"", true}},
        {"changed not a flag",
         "[preset]\nname = \"goodtools\"\nchanged = \"yes\"\n",
         {"goodtools", false}},
        {"preset not a table", "preset = \"goodtools\"\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        EXPECT_EQ(varevor::ReadSidecar(context_).preset, c.expected);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
    }
}

// The name stands alone when the options are untouched, gets ", changed" when they are not, and an
// origin without a name reads "none".
TEST(PresetOrigin, DescriptionSaysTheNameAndWhetherItWasChanged) {
    EXPECT_EQ(varevor::DescribePresetOrigin({"goodtools", false}), "goodtools");
    EXPECT_EQ(varevor::DescribePresetOrigin({"goodtools", true}), "goodtools, changed");
    EXPECT_EQ(varevor::DescribePresetOrigin({}), "none");
}

TEST_F(SidecarTest, HowIdenticalFilesAreFoundRoundTripsAndOlderFilesMeanTheQuickCheck) {
    using varevor::IdenticalCheck;
    // Content is saved first and Quick over it, so the default too has to be written out;
    // otherwise the older word would still be in the file.
    for (IdenticalCheck check : {IdenticalCheck::Content, IdenticalCheck::Quick}) {
        varevor::SidecarSettings settings = Changed();
        settings.transfer = {varevor::TransferMode::Reflink, true, check};
        ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
        // The key is written in words a person can edit.
        const std::string text = Read(FilePath());
        // The leading newline makes this match a key at the start of a line and not the end of a
        // longer key name.
        const std::size_t line = text.find("\ncompare = ");
        // Must stop the test when the key is missing: npos + 12 wraps round to 11, and the check
        // below would then look at unrelated text.
        ASSERT_NE(line, std::string::npos) << text;
        // The searched text is 11 characters long, newline included, and one more skips the
        // opening quote, so line + 12 is the first letter of the word.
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
        // False where the file is in order. A missing compare key is such a case: it means the
        // quick check without any message.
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
        // The count above is only an EXPECT, so the test runs on after a mismatch, and messages_
        // must be checked again before index 0 is used.
        if (c.error && !messages_.empty()) {
            EXPECT_NE(messages_[0].text.find("transfer.compare must be \"quick\" or \"content\""),
                      std::string::npos)
                << messages_[0].text;
        }
        EXPECT_EQ(settings.transfer.identicalCheck, c.check);
        EXPECT_TRUE(settings.transfer.skipIdentical);
    }
}

// How far a run looks: kept in [scan], absent in files written before it
// existed (today's behaviour), bad values named and left at the default,
// unknown keys of the section kept.
TEST_F(SidecarTest, ScanChoiceRoundTripsAndOlderFilesLookAtTheSourceAlone) {
    // Goes through all four combinations on one file. Both keys must show their current value in
    // the text each time, also when that value is the default.
    for (const bool recursive : {true, false}) {
        for (const bool games : {true, false}) {
            SCOPED_TRACE(std::string(recursive ? "recursive" : "flat") + (games ? ", games" : ""));
            varevor::SidecarSettings settings = Changed();
            settings.scan = {recursive, games};
            ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
            const std::string text = Read(FilePath());
            EXPECT_NE(text.find(std::string("recursive = ") + (recursive ? "true" : "false")),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(std::string("folders = '") + (games ? "games" : "named") + "'"),
                      std::string::npos)
                << text;
            const varevor::SidecarSettings back = varevor::ReadSidecar(context_);
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(back.scan.recursive, recursive);
            EXPECT_EQ(back.scan.foldersAreGames, games);
            EXPECT_EQ(back.releases, Changed().releases);
        }
    }

    // The two keys of [scan] are independent: either may stand alone, and a bad one leaves the
    // other in force. For example recursive = "yes" with folders = "games" gives a flat run with
    // folders as games.
    const struct {
        const char* name;
        const char* text;
        const char* error;  // nullptr: none
        bool recursive;     // what the reader ends with
        bool games;
    } cases[] = {
        {"written before the choice existed", "[transfer]\nmode = \"copy\"\n", nullptr, false,
         false},
        {"only recursive", "[scan]\nrecursive = true\n", nullptr, true, false},
        {"only folders", "[scan]\nfolders = \"games\"\n", nullptr, false, true},
        {"recursive not a flag", "[scan]\nrecursive = \"yes\"\nfolders = \"games\"\n",
         "scan.recursive must be true or false", false, true},
        {"recursive a number", "[scan]\nrecursive = 1\n", "scan.recursive must be true or false",
         false, false},
        {"unknown word for folders", "[scan]\nrecursive = true\nfolders = \"all\"\n",
         "scan.folders must be \"named\" or \"games\"", true, false},
        {"scan not a table", "scan = true\n", "scan must be a table", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        // A null error means that the file must be read without any message at all.
        ASSERT_EQ(messages_.size(), c.error != nullptr ? 1u : 0u);
        if (c.error != nullptr) {
            EXPECT_NE(messages_[0].text.find(c.error), std::string::npos) << messages_[0].text;
        }
        EXPECT_EQ(settings.scan.recursive, c.recursive);
        EXPECT_EQ(settings.scan.foldersAreGames, c.games);
    }

    // A key of the section this program does not know survives a save.
    Write("[scan]\nrecursive = true\ndepth = 3\n");
    // Reads, changes one field and saves again, as a program would. The settings have no place for
    // depth, so it can survive only if the save keeps what the file holds.
    varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
    settings.scan.recursive = false;
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    const std::string text = Read(FilePath());
    EXPECT_NE(text.find("depth = 3"), std::string::npos) << text;
    EXPECT_FALSE(varevor::ReadSidecar(context_).scan.recursive);
}

// [scan] file_limit: "none" or a positive number is read, anything else is
// named and leaves the choice to the run; a save keeps the key as written.
TEST_F(SidecarTest, FileLimitIsReadAndKeptAsWritten) {
    const struct {
        const char* text;
        bool error;
        // Tells "none" from no choice at all, because files is 0 in both: a missing key gives
        // false and 0, "none" gives true and 0.
        bool given;  // what the reader ends with
        // An int, so 3000000000 does not fit where int has 32 bits. It is refused like 0, -5 and
        // 5.5, and is neither wrapped nor rounded to something usable.
        int files;
    } cases[] = {
        {"[scan]\nrecursive = true\n", false, false, 0},
        {"[scan]\nfile_limit = \"none\"\n", false, true, 0},
        {"[scan]\nfile_limit = 120000\n", false, true, 120000},
        {"[scan]\nfile_limit = 0\n", true, false, 0},
        {"[scan]\nfile_limit = -5\n", true, false, 0},
        {"[scan]\nfile_limit = 3000000000\n", true, false, 0},
        {"[scan]\nfile_limit = \"all\"\n", true, false, 0},
        {"[scan]\nfile_limit = 5.5\n", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages_.clear();
        Write(c.text);
        const varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
        ASSERT_EQ(messages_.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_NE(messages_[0].text.find(
                          "scan.file_limit must be \"none\" or a positive number of files"),
                      std::string::npos)
                << messages_[0].text;
        }
        EXPECT_EQ(settings.fileLimit.given, c.given);
        EXPECT_EQ(settings.fileLimit.files, c.files);
    }

    Write("[scan]\nfile_limit = 120000\n");
    varevor::SidecarSettings settings = varevor::ReadSidecar(context_);
    // Changes another key of the same table, so the save has to rewrite [scan] around the limit.
    settings.scan.recursive = true;
    ASSERT_TRUE(varevor::SaveSidecar(context_, settings));
    EXPECT_NE(Read(FilePath()).find("file_limit = 120000"), std::string::npos) << Read(FilePath());
    EXPECT_EQ(varevor::ReadSidecar(context_).fileLimit.files, 120000);
}

// Only a flat run by the classic settings (or settings of no known preset)
// keeps the classic limit; the sidecar's choice goes before that.
TEST(FileLimitChoice, OnlyAFlatClassicRunIsLimitedUnlessTheSidecarSays) {
    const varevor::FileLimitChoice automatic;
    const varevor::FileLimitChoice none{true, 0};
    const varevor::FileLimitChoice number{true, 1234};
    const struct {
        // Refers to the three choices above, which live until the end of the test.
        const varevor::FileLimitChoice& choice;
        const char* preset;
        bool flat;
        // 0 stands for no limit. Without a choice in the sidecar, "classic" on a flat run gives
        // MAX_ROM_FILES, but 0 on a tree; with 1234 chosen, that number holds for any preset, flat
        // or tree.
        int limit;
    } cases[] = {
        {automatic, "classic", true, varevor::MAX_ROM_FILES},
        {automatic, "", true, varevor::MAX_ROM_FILES},
        {automatic, "classic", false, 0},
        {automatic, "no-intro", true, 0},
        {automatic, "goodtools", true, 0},
        {automatic, "no-intro", false, 0},
        {none, "classic", true, 0},
        {number, "no-intro", false, 1234},
        {number, "classic", true, 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + (c.flat ? ", flat" : ", tree"));
        EXPECT_EQ(varevor::RunFileLimit(c.choice, c.preset, c.flat), c.limit);
    }
}

// The save succeeds and still sends a message, because the user has to learn where the broken text
// went. Its bytes must be unchanged under the new name, and the new file must read without
// complaint.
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

TEST_F(SidecarTest, EveryDamagedFileIsKeptUnderItsOwnName) {
    // A name the user already holds is never taken either.
    std::ofstream(dir_ / "varevor.toml.damaged.1") << "the user's own file";
    const char* damaged[] = {"[releases\nfirst\n", "[releases\nsecond\n", "= third\n"};
    // The plain name is free in the first round. In the second it is taken by the first damaged
    // file and .1 by the user's, so .2 is next, and then .3.
    const char* movedTo[] = {"varevor.toml.damaged", "varevor.toml.damaged.2",
                             "varevor.toml.damaged.3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(damaged[i]);
        messages_.clear();
        // Overwrites the good sidecar that the round before has saved, so there is a damaged file
        // to move again.
        Write(damaged[i]);
        ASSERT_TRUE(varevor::SaveSidecar(context_, Changed()));
        ASSERT_EQ(messages_.size(), 1u);
        // The newline ends the searched path. Without it "varevor.toml.damaged" would also be
        // found inside "varevor.toml.damaged.2".
        EXPECT_NE(messages_[0].text.find((dir_ / movedTo[i]).string() + "\n"), std::string::npos)
            << messages_[0].text;
    }
    // Compared only after all three saves, so a later move that overwrites an earlier file is
    // caught.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(dir_ / movedTo[i]), damaged[i]);
    EXPECT_EQ(Read(dir_ / "varevor.toml.damaged.1"), "the user's own file");
    EXPECT_EQ(varevor::ReadSidecar(context_).releases, Changed().releases);
}

// Runs work on a second thread, so that a reader waiting for a writer to a
// named pipe at path fails the test instead of hanging it.
template <typename Work>
auto WithoutWaiting(const fs::path& path, Work work) {
    // The async policy forces a real thread. A deferred task would make wait_for return at once
    // and then run inside get() on this thread, where it could hang the test.
    auto running = std::async(std::launch::async, work);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "waited on " << path;
        // Opening the pipe for writing releases a reader blocked in its own open, and closing it
        // gives that reader the end of the file. O_NONBLOCK makes the open fail instead of wait
        // when nobody reads, hence the check of the descriptor.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    // Waits for the work to end, also after a timeout, and passes on its result or exception. Only
    // after this may the test thread look at messages_ again.
    return running.get();
}

// Only a regular file of at most 1 MiB is read. Anything else in its place
// is named with the reason, never waited on or read without end, and never
// replaced by a save; a file that is too large is kept aside on a save.
TEST_F(SidecarTest, WhatIsNoReadableSidecarIsNamedAndLeftAlone) {
    // Permission bits do not stop root from reading, so the case without read permission cannot be
    // produced when the tests run as root.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        // Puts the object under test at the given path. An ASSERT inside leaves only this function
        // and not the test.
        std::function<void(const fs::path&)> make;
        // The exact text expected in brackets in the message. It is a string of its own because a
        // later strerror call may overwrite the buffer an earlier one returned.
        std::string reason;
        // Being a regular file is not enough for this: the one without read permission stays in
        // place, and only the one that is too large is moved.
        bool movedAsideBySave;
    } cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is a named pipe", false},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is a device", false},
        {"directory", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         "it is a directory", false},
        {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         std::strerror(ELOOP), false},
        {"larger than 1 MiB",
         [](const fs::path& p) {
             // Two characters, 1048576 times x and a newline make 1048579 bytes, just over the
             // limit. It is one TOML comment, so nothing but the size can be the reason for
             // refusing it.
             std::ofstream(p) << "# " << std::string(1024 * 1024, 'x') << "\n";
         },
         "it is larger than 1 MiB", true},
        {"no read permission",
         [](const fs::path& p) {
             // Written before the read permission is taken away. The contents are valid and differ
             // from the defaults, so getting defaults back shows that they were not used.
             std::ofstream(p) << "[releases]\nkeep_games_apart = true\n";
             fs::permissions(p, fs::perms::owner_write);
         },
         std::strerror(EACCES), false},
    };
    int number = 0;
    for (const auto& c : cases) {
        if (root && c.reason == std::strerror(EACCES)) continue;  // root reads it anyway
        SCOPED_TRACE(c.name);
        // A folder for each case, so that what one leaves behind does not count in the directory
        // check of the next.
        const fs::path data = dir_ / ("case-" + std::to_string(++number));
        fs::create_directory(data);
        context_.dataDirectory = data;
        const fs::path path = data / "varevor.toml";
        c.make(path);
        // symlink_status looks at the link itself. Following it would report the device behind the
        // first link and fail on the one that points to itself.
        const fs::file_type kind = fs::symlink_status(path).type();

        messages_.clear();
        const varevor::SidecarSettings settings =
            WithoutWaiting(path, [this] { return varevor::ReadSidecar(context_); });
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, "Error");
        EXPECT_EQ(messages_[0].text, "Could not read the settings file " + path.string() + " (" +
                                         c.reason + ") - its settings keep their defaults\n");
        // Refused contents must leave no trace: the rules equal freshly built ones.
        EXPECT_EQ(settings.releases, varevor::ReleaseRules{});

        messages_.clear();
        const bool saved =
            WithoutWaiting(path, [this] { return varevor::SaveSidecar(context_, Changed()); });
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].text.find(c.reason), std::string::npos) << messages_[0].text;
        if (c.movedAsideBySave) {
            EXPECT_TRUE(saved);
            // The moved file must still be whole, so its size has to be above the limit that made
            // it unreadable.
            EXPECT_GT(fs::file_size(data / "varevor.toml.damaged"), 1024u * 1024u);
            EXPECT_EQ(varevor::ReadSidecar(context_).releases, Changed().releases);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(messages_[0].title, "ERROR");
            // A link must still be a link and a pipe a pipe. A save that renamed its new file over
            // the path would leave a regular file here.
            EXPECT_EQ(fs::symlink_status(path).type(), kind) << "left as it was";
            // Counts only direct entries, so the folder "inside" of the directory case does not
            // add to it. The one entry is the object itself.
            EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1)
                << "no temporary file left";
        }
    }
}

TEST_F(SidecarTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    // Saves the defaults first, so there is a good file whose bytes the failing save could spoil.
    ASSERT_TRUE(varevor::SaveSidecar(context_, varevor::SidecarSettings{}));
    const std::string old = Read(FilePath());
    // Declared outside the block so that the result is checked once the size cap object is gone.
    bool saved;
    {
        varevor_test::FileSizeCap limit(20);  // the temporary file cannot be written whole
        // If the cap did not take hold, the save would succeed and the test would say nothing
        // about a failed one, so it stops here.
        ASSERT_TRUE(limit.active());
        saved = varevor::SaveSidecar(context_, Changed());
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "ERROR");
    EXPECT_NE(messages_[0].text.find(FilePath().string()), std::string::npos);
    EXPECT_EQ(Read(FilePath()), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"varevor.toml"});
}

// That the first-start note was told is kept without touching the user's
// text: its bytes stay, with the note's table added at the end; a file
// that does not read as TOML is left alone.
TEST_F(SidecarTest, RememberingTheFirstStartNoteKeepsTheUsersText) {
    const struct {
        const char* label;
        // The second text ends without a newline, so a table added at the end must first begin a
        // new line. The third already has [notes]; TOML does not allow a table to be defined
        // twice, so the note has to go into the one that is there.
        const char* before;  // nullptr: no file
        bool remembered;
    } cases[] = {
        {"no file", nullptr, true},
        {"the user's own layout",
         "# my settings\n[transfer]\nmode   =   \"hardlink\"   # links\n\n[later]\nkept = 1", true},
        {"notes already there", "[notes]\nother = \"x\"\n", true},
        {"damaged", "[transfer\nmode = ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removing a file that does not exist is no error, so the first round passes here as well.
        fs::remove(FilePath());
        if (c.before != nullptr) Write(c.before);

        // Takes only the folder and not the context, so it has no way to reach the message
        // callback; its result is the only sign of a refusal.
        EXPECT_EQ(varevor::RememberFirstStartTold(dir_), c.remembered);

        const std::string after = Read(FilePath());
        // A string must not be built from a null pointer, so the case without a file is turned
        // into an empty text first.
        const std::string before = c.before != nullptr ? c.before : "";
        if (!c.remembered) {
            EXPECT_EQ(after, before);
            // Stops before the sidecar is read, because reading the damaged text would send a
            // message and break the check that there were none.
            continue;
        }
        EXPECT_TRUE(varevor::ReadSidecar(context_).firstStartTold) << after;
        // Only a text without [notes] can be expected to stay whole at the front, since otherwise
        // the note goes into the existing table.
        if (c.before != nullptr && std::string(c.before).find("[notes]") == std::string::npos) {
            // rfind with position 0 can match only at the very start, so this asks whether the
            // user's text is still an unchanged prefix of the file.
            EXPECT_EQ(after.rfind(before, 0), 0u) << after;
        }
        EXPECT_TRUE(messages_.empty());
    }
}

}  // namespace
