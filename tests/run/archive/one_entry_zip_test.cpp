// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of a one-file zip from its last bytes: for the zips people
// make it gives what libarchive's listing gives; for every other zip it
// leaves the answer to libarchive; and no change of a byte or cut of the
// file makes it answer where libarchive would say something else.

#include "run/archive/one_entry_zip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/archive/archive_contents.h"
#include "tests/support/archive_fixtures.h"

namespace varevor_test {
namespace {

using varevor::ArchiveContents;
using varevor::ArchiveMember;

const char* const kInfoZip = "/usr/bin/zip";

std::string Describe(const ArchiveContents& contents) {
    std::string text = contents.readable ? "readable" : "unreadable: " + contents.reason;
    for (const ArchiveMember& member : contents.roms) {
        text += " | " + member.name + " size " +
                (member.size ? std::to_string(*member.size) : "-") + " time " +
                (member.modified ? std::to_string(*member.modified) : "-") +
                (member.regularFile ? " file" : " other") + (member.encrypted ? " encrypted" : "");
    }
    text += " | others " + std::to_string(contents.otherMembers) +
            (contents.holdsListFile ? " list" : "");
    return text;
}

// What libarchive's listing of the bytes gives, sorted as a scan sorts it.
std::string LibarchiveOf(const std::string& bytes) {
    varevor::ArchiveListing listing = varevor::ListArchiveBytes(bytes, "x.zip");
    if (!listing.ok()) return "unreadable: " + listing.error;
    return Describe(varevor::SortMembers(std::move(listing.members)));
}

std::string QuickOf(const ArchiveMember& member) {
    return Describe(varevor::SortMembers({member}));
}

struct ZipCase {
    const char* label;
    std::vector<MemberSpec> members;
    ArchiveMaker maker = ArchiveMaker::LibarchiveZip;
    std::vector<std::string> infoZipSwitches;  // made by Info-ZIP's zip with these, when set
    bool settled = false;                      // read from its last bytes
    std::function<void(std::string&)> patch;   // changes the bytes made, when set
};

void SetLe(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int k = 0; k < width; ++k) bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xff);
}

// A zip comment (the zip's own end record not having one yet).
std::function<void(std::string&)> Comment(const std::string& comment) {
    return [comment](std::string& bytes) {
        SetLe(bytes, bytes.size() - 2, static_cast<std::uint32_t>(comment.size()), 2);
        bytes += comment;
    };
}

// The one entry as made on MS-DOS, with only the archive attribute set.
void MadeOnMsDos(std::string& bytes) {
    const std::size_t end = bytes.rfind("PK\x05\x06");
    const std::size_t entry = static_cast<unsigned char>(bytes[end + 16]) |
                              static_cast<std::size_t>(static_cast<unsigned char>(bytes[end + 17]))
                                  << 8;
    SetLe(bytes, entry + 4, 0x0014, 2);
    SetLe(bytes, entry + 38, 0x20, 4);
}

void MakeZip(const fs::path& path, const ZipCase& zip) {
    if (zip.infoZipSwitches.empty()) return MakeArchive(path, zip.maker, zip.members);
    const fs::path staging = path.parent_path() / "staging";
    fs::create_directories(staging);
    std::vector<std::string> arguments{kInfoZip, "-q"};
    arguments.insert(arguments.end(), zip.infoZipSwitches.begin(), zip.infoZipSwitches.end());
    arguments.push_back(fs::absolute(path).string());
    for (const MemberSpec& member : zip.members) {
        WriteFile(staging / member.name, member.contents);
        arguments.push_back(member.name);
    }
    ASSERT_TRUE(RunIn(staging, arguments));
    fs::remove_all(staging);
}

void MakePatchedZip(const fs::path& path, const ZipCase& zip) {
    MakeZip(path, zip);
    if (!zip.patch) return;
    std::string bytes = ReadFile(path);
    zip.patch(bytes);
    WriteFile(path, bytes);
}

std::vector<ZipCase> ZipCases() {
    const std::string dump = "Alex Kidd in Miracle World (UE) [!].sms";
    const std::string bytes = DistinctContents(dump, 700);
    return {
        {"libarchive deflate", {{dump, bytes}}, ArchiveMaker::LibarchiveZip, {}, true, {}},
        {"libarchive stored", {{dump, bytes}}, ArchiveMaker::LibarchiveZipStored, {}, true, {}},
        {"libarchive, a note", {{"readme.txt", bytes}}, ArchiveMaker::LibarchiveZip, {}, true, {}},
        {"libarchive, a sheet",
         {{"Game (U).cue", bytes}},
         ArchiveMaker::LibarchiveZip,
         {},
         true,
         {}},
        {"with a comment, as TorrentZip writes one",
         {{dump, bytes}},
         ArchiveMaker::LibarchiveZip,
         {},
         true,
         Comment("TORRENTZIPPED-1A2B3C4D")},
        {"with a comment holding an end record",
         {{dump, bytes}},
         ArchiveMaker::LibarchiveZip,
         {},
         false,
         Comment(std::string("PK\x05\x06", 4) + std::string(18, '\0'))},
        {"made on MS-DOS", {{dump, bytes}}, ArchiveMaker::LibarchiveZip, {}, true, MadeOnMsDos},
        {"libarchive, 9000 bytes",
         {{dump, DistinctContents(dump, 9000)}},
         ArchiveMaker::LibarchiveZipStored,
         {},
         true,
         {}},
        {"Info-ZIP", {{dump, bytes}}, ArchiveMaker::LibarchiveZip, {"-9"}, true, {}},
        {"Info-ZIP without extra fields",
         {{dump, bytes}},
         ArchiveMaker::LibarchiveZip,
         {"-X"},
         true,
         {}},
        {"Info-ZIP, encrypted",
         {{dump, bytes}},
         ArchiveMaker::LibarchiveZip,
         {"-P", "secret"},
         false,
         {}},
        {"two files",
         {{dump, bytes}, {"Alex Kidd (J).sms", bytes}},
         ArchiveMaker::LibarchiveZip,
         {},
         false,
         {}},
        {"a name beyond ASCII",
         {{"Pok\xc3\xa9mon (E).gb", bytes}},
         ArchiveMaker::LibarchiveZip,
         {},
         false,
         {}},
        {"a name with a folder",
         {{"USA/Game (U).sms", bytes}},
         ArchiveMaker::LibarchiveZip,
         {},
         false,
         {}},
        {"a folder",
         {{"Game", "", MemberSpec::Kind::Directory}},
         ArchiveMaker::LibarchiveZip,
         {},
         false,
         {}},
        {"a link",
         {{"Game (U).sms", "", MemberSpec::Kind::SymbolicLink, "x.sms"}},
         ArchiveMaker::LibarchiveZip,
         {},
         false,
         {}},
    };
}

bool Available(const ZipCase& zip) {
    return zip.infoZipSwitches.empty() || ::access(kInfoZip, X_OK) == 0;
}

// Each zip's contents are the same whichever way it is read, and the plain
// one-file zips are read from their last bytes.
TEST(OneEntryZip, ReadsAsLibarchiveListsAndLeavesTheRestToIt) {
    for (const ZipCase& zip : ZipCases()) {
        SCOPED_TRACE(zip.label);
        if (!Available(zip)) continue;
        const TempFolder folder;
        const fs::path path = folder.path() / "Game.zip";
        MakePatchedZip(path, zip);
        const std::optional<ArchiveMember> quick = varevor::ReadOneEntryZipFile(path.string());
        EXPECT_EQ(quick.has_value(), zip.settled);
        EXPECT_EQ(Describe(varevor::ReadArchiveContents(path.string())),
                  Describe(varevor::ListArchiveContents(path.string())));
        EXPECT_EQ(varevor::ReadOneEntryZipBytes(ReadFile(path)).has_value(), zip.settled);
    }
}

// Whatever one changed byte or a cut does to a plain one-file zip, an
// answer from its last bytes is libarchive's answer; most changes of its
// headers make the bytes be left to libarchive.
TEST(OneEntryZip, NoChangedByteOrCutGivesAnAnswerLibarchiveWouldNotGive) {
    int settled = 0;
    int left = 0;
    for (const ZipCase& zip : ZipCases()) {
        if (!zip.settled || !Available(zip) || zip.members[0].contents.size() > 1000) continue;
        SCOPED_TRACE(zip.label);
        const TempFolder folder;
        MakePatchedZip(folder.path() / "Game.zip", zip);
        const std::string original = ReadFile(folder.path() / "Game.zip");
        std::vector<std::string> variants;
        for (std::size_t at = 0; at < original.size(); ++at) {
            for (const unsigned char value : {0x00, 0x01, 0x7f, 0xff}) {
                std::string changed = original;
                if (static_cast<unsigned char>(changed[at]) == value) continue;
                changed[at] = static_cast<char>(value);
                variants.push_back(std::move(changed));
            }
            variants.push_back(original.substr(0, at));
        }
        for (const std::string& variant : variants) {
            const std::optional<ArchiveMember> quick = varevor::ReadOneEntryZipBytes(variant);
            if (!quick) {
                ++left;
                continue;
            }
            ++settled;
            ASSERT_EQ(QuickOf(*quick), LibarchiveOf(variant));
        }
    }
    EXPECT_GT(settled, 100);
    EXPECT_GT(left, 100);
}

}  // namespace
}  // namespace varevor_test
