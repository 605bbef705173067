// SPDX-License-Identifier: GPL-3.0-or-later
// Listing the members of archives: merged GoodTools archives as libarchive
// and the 7-Zip program write them, names beyond ASCII and with paths, and
// the files and archives that are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/archive/archive_reader.h"
#include "tests/support/archive_fixtures.h"

namespace varevor_test {
namespace {

using varevor::ArchiveListing;
using varevor::ArchiveMember;
using varevor::ListArchive;
using varevor::ListingProblem;

// Copies the names and sorts them by byte value, so a comparison does not depend on the order in
// which an archive maker stored the members. Repeats are kept, so a member listed twice still
// makes the comparison fail.
std::vector<std::string> SortedNames(const ArchiveListing& listing) {
    std::vector<std::string> names;
    for (const ArchiveMember& member : listing.members) names.push_back(member.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Compares names byte for byte and gives the first match, or nullptr when there is none. The
// pointer leads into listing.members, so it holds only while that listing lives unchanged.
const ArchiveMember* Find(const ArchiveListing& listing, const std::string& name) {
    for (const ArchiveMember& member : listing.members) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

void SkipWithoutTool(ArchiveMaker maker) {
    if (MadeByTool(maker) && SevenZipProgram().empty()) GTEST_SKIP() << "no 7-Zip program";
}

// Runs each TEST_P below once for every maker in the Makers suite. GoogleTest builds a new fixture
// object for each test, so each one has its own folder member and the fixed file name cannot clash
// between them.
class ArchiveFormat : public ::testing::TestWithParam<ArchiveMaker> {
protected:
    fs::path Make(const std::vector<MemberSpec>& members) {
        // Only the extension depends on the maker; the stem holds spaces and a dash, so paths with
        // such characters are covered as well.
        const fs::path path = folder.path() / ("1941 - Counter Attack" + ExtensionOf(GetParam()));
        MakeArchive(path, GetParam(), members);
        return path;
    }
    TempFolder folder;
};

TEST_P(ArchiveFormat, ListsEveryDumpOfTheGameWithSizeAndTime) {
    SkipWithoutTool(GetParam());
    const std::vector<MemberSpec> dumps = FilesNamed(k1941Dumps);
    const fs::path path = Make(dumps);

    const ArchiveListing listing = ListArchive(path.string());
    ASSERT_TRUE(listing.ok()) << listing.error;
    // Sorted as a copy, because the shared list keeps its own order and SortedNames gives sorted
    // names.
    std::vector<std::string> expected = k1941Dumps;
    std::sort(expected.begin(), expected.end());
    // Comparing the whole sorted lists catches missing, extra and repeated members; the loop below
    // looks up only the expected names and would not notice an extra one.
    EXPECT_EQ(SortedNames(listing), expected);
    for (const MemberSpec& dump : dumps) {
        const ArchiveMember* member = Find(listing, dump.name);
        // Must stop the test here, since the checks below dereference the pointer.
        ASSERT_NE(member, nullptr) << dump.name;
        EXPECT_TRUE(member->regularFile) << dump.name;
        EXPECT_FALSE(member->encrypted) << dump.name;
        // The size is optional, and an empty optional never equals a value, so a listing that
        // leaves the size out fails here too.
        EXPECT_EQ(member->size, dump.contents.size()) << dump.name;
        EXPECT_EQ(member->modified, kMemberTime) << dump.name;
    }
    // The same bytes held in memory list alike.
    const ArchiveListing fromBytes = varevor::ListArchiveBytes(ReadFile(path), "bytes");
    ASSERT_TRUE(fromBytes.ok()) << fromBytes.error;
    EXPECT_EQ(SortedNames(fromBytes), expected);
}

TEST_P(ArchiveFormat, CutArchiveIsRefusedAsDamaged) {
    SkipWithoutTool(GetParam());
    const fs::path path = Make(FilesNamed(k1941Dumps));
    const std::string whole = ReadFile(path);
    // Keeps the first half of the bytes. A zip's central directory and a 7z's header lie at the
    // end and are lost, while a halved tar.gz breaks off inside its compressed stream.
    WriteFile(path, whole.substr(0, whole.size() / 2));

    const ArchiveListing listing = ListArchive(path.string());
    EXPECT_EQ(listing.problem, ListingProblem::Damaged) << listing.error;
    // A refused archive gives no partial list, even if some members could be read before the cut.
    EXPECT_TRUE(listing.members.empty());
    EXPECT_NE(listing.error.find(path.string()), std::string::npos) << listing.error;
    EXPECT_NE(listing.error.find("damaged archive"), std::string::npos) << listing.error;
}

// Names stored as Unicode come out as UTF-8 although the test runs in the
// "C" locale (7z stores UTF-16), and composed (NFC), as libarchive gives
// them: the decomposed "e" + U+0301 is read as "\u00e9".
TEST_P(ArchiveFormat, GivesUnicodeNamesAsComposedUtf8) {
    SkipWithoutTool(GetParam());
    const fs::path path =
        Make(FilesNamed({"Pok\xC3\xA9mon Pinball (USA).gb", "Poke\xCC\x81mon Pinball (Japan).gb",
                         "POK\xC3\x89MON PINBALL (Europe).gb"}));
    const ArchiveListing listing = ListArchive(path.string());
    ASSERT_TRUE(listing.ok()) << listing.error;
    // The order is by bytes: "O" (0x4F) comes before "o" (0x6F), so the capitalised name is first,
    // and then "(J" comes before "(U". The Japan name went in as "e" CC 81 and is expected back as
    // C3 A9.
    EXPECT_EQ(SortedNames(listing), (std::vector<std::string>{"POK\xC3\x89MON PINBALL (Europe).gb",
                                                              "Pok\xC3\xA9mon Pinball (Japan).gb",
                                                              "Pok\xC3\xA9mon Pinball (USA).gb"}));
}

INSTANTIATE_TEST_SUITE_P(Makers, ArchiveFormat,
                         ::testing::Values(ArchiveMaker::LibarchiveZip, ArchiveMaker::Libarchive7z,
                                           ArchiveMaker::LibarchiveTarGz, ArchiveMaker::ToolZip,
                                           ArchiveMaker::Tool7zSolid, ArchiveMaker::Tool7zNonSolid),
                         [](const ::testing::TestParamInfo<ArchiveMaker>& info) {
                             // This becomes the end of the test's name, so it has to be unique for
                             // each maker and hold only characters GoogleTest accepts there.
                             return MakerName(info.param);
                         });

// Members a collection must never take for a file of its own are listed as
// stored, so that the caller can see and refuse them.
TEST(ArchiveListing, KeepsPathsLinksAndDirectoriesAsStored) {
    TempFolder folder;
    const fs::path path = folder.path() / "Aero Blasters.tar";
    using Kind = MemberSpec::Kind;
    WriteArchive(path, ArchiveMaker::LibarchiveTar,
                 {{"Aero Blasters (U).pce", "rom"},
                  {"../Aero Blasters (J).pce", "up"},
                  {"/Aero Blasters (J) [b1].pce", "root"},
                  {"dumps/Aero Blasters (J) [b2].pce", "inner"},
                  {"dumps\\Aero Blasters (U) [h1].pce", "backslash"},
                  {"dumps/", "", Kind::Directory},
                  {"link.pce", "", Kind::SymbolicLink, "Aero Blasters (U).pce"},
                  {"hard.pce", "", Kind::HardLink, "Aero Blasters (U).pce"}});

    const ArchiveListing listing = ListArchive(path.string());
    ASSERT_TRUE(listing.ok()) << listing.error;
    // The two flags are independent, so a caller has to check both: "link.pce" has a plain name
    // but is no regular file, while "../Aero Blasters (J).pce" is a regular file without a plain
    // name.
    struct Expected {
        std::string name;
        bool regular;
        bool plain;
    };
    // Written in the order the members are stored, because the loop below compares by index and so
    // checks the listing's order too.
    const std::vector<Expected> expected = {
        {"Aero Blasters (U).pce", true, true},
        {"../Aero Blasters (J).pce", true, false},
        {"/Aero Blasters (J) [b1].pce", true, false},
        {"dumps/Aero Blasters (J) [b2].pce", true, false},
        {"dumps\\Aero Blasters (U) [h1].pce", true, false},
        {"dumps/", false, false},
        {"link.pce", false, true},
        {"hard.pce", false, true},
    };
    // Must stop on a difference, or the loop could index past the end of the shorter list.
    ASSERT_EQ(listing.members.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(listing.members[i].name, expected[i].name);
        EXPECT_EQ(listing.members[i].regularFile, expected[i].regular);
        EXPECT_EQ(varevor::IsPlainMemberName(listing.members[i].name), expected[i].plain);
    }
}

// A zip name without the UTF-8 flag is given as its bytes (here Latin-1).
TEST(ArchiveListing, GivesUnflaggedZipNamesAsTheirBytes) {
    TempFolder folder;
    const fs::path path = folder.path() / "Caf\xE9.zip";
    // The byte E9 followed by a space is not valid UTF-8, so getting the same string back shows
    // that the name was neither converted nor rejected.
    const std::string name = "Caf\xE9 Racer (E).gb";
    WriteArchive(path, ArchiveMaker::LibarchiveZip, {{name, "rom"}}, "C");
    const ArchiveListing listing = ListArchive(path.string());
    ASSERT_TRUE(listing.ok()) << listing.error;
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].name, name);
}

// make is a plain function pointer, so the lambdas in the table below cannot capture anything; all
// they get is the path.
struct NotAnArchiveCase {
    std::string label;
    ListingProblem problem;
    void (*make)(const fs::path& path);
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a parameter instead
// of its raw bytes.
void PrintTo(const NotAnArchiveCase& c, std::ostream* out) { *out << c.label; }

class NotAnArchive : public ::testing::TestWithParam<NotAnArchiveCase> {};

TEST_P(NotAnArchive, IsRefusedWithTheReason) {
    TempFolder folder;
    const fs::path path = folder.path() / "Aero Blasters (U).zip";
    // Nothing exists at the path until this call, so the Missing case gets its state by doing
    // nothing.
    GetParam().make(path);
    const ArchiveListing listing = ListArchive(path.string());
    EXPECT_EQ(listing.problem, GetParam().problem) << listing.error;
    EXPECT_TRUE(listing.members.empty());
    // Searching backwards from position 0 can match only at position 0, so a result of 0 means
    // that the message starts with this prefix. The text after it is left open.
    EXPECT_EQ(listing.error.rfind("cannot read the archive " + path.string() + ": ", 0), 0u)
        << listing.error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotAnArchive,
    ::testing::Values(NotAnArchiveCase{"Missing", ListingProblem::CannotOpen,
                                       [](const fs::path&) {}},
                      NotAnArchiveCase{"Directory", ListingProblem::CannotOpen,
                                       [](const fs::path& path) { fs::create_directory(path); }},
                      // Refused without waiting for a writer.
                      NotAnArchiveCase{"NamedPipe", ListingProblem::CannotOpen,
                                       [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); }},
                      NotAnArchiveCase{"Empty", ListingProblem::NotAnArchive,
                                       [](const fs::path& path) { WriteFile(path, ""); }},
                      NotAnArchiveCase{"RomNamedZip", ListingProblem::NotAnArchive,
                                       [](const fs::path& path) {
                                           // The path ends in ".zip" but the contents are no
                                           // archive, so this passes only if the contents decide
                                           // and not the extension.
                                           WriteFile(path, DistinctContents("rom", 4096));
                                       }},
                      // A zip's local header without the central directory at its end.
                      NotAnArchiveCase{"ZipWithoutDirectory", ListingProblem::Damaged,
                                       [](const fs::path& path) {
                                           WriteArchive(path, ArchiveMaker::LibarchiveZipStored,
                                                        FilesNamed(kAeroBlastersDumps));
                                           const std::string whole = ReadFile(path);
                                           // A zip's end record takes 22 bytes when it has no
                                           // comment, so cutting 30 removes it and the 8 bytes
                                           // before it. The local headers at the start stay, which
                                           // is why Damaged is expected and not NotAnArchive.
                                           WriteFile(path, whole.substr(0, whole.size() - 30));
                                       }}),
    [](const ::testing::TestParamInfo<NotAnArchiveCase>& info) { return info.param.label; });

TEST(ArchiveListing, RefusesMoreMembersThanTheLimit) {
    TempFolder folder;
    const fs::path path = folder.path() / "Aero Blasters.zip";
    WriteArchive(path, ArchiveMaker::LibarchiveZip, FilesNamed(kAeroBlastersDumps));
    const std::size_t count = kAeroBlastersDumps.size();

    // The limit is inclusive: an archive with exactly that many members is still listed in full.
    const ArchiveListing atLimit = ListArchive(path.string(), count);
    EXPECT_TRUE(atLimit.ok()) << atLimit.error;
    EXPECT_EQ(atLimit.members.size(), count);

    // One member too many refuses the whole archive instead of shortening the list. The count is
    // unsigned, so the dump list must not be empty or the subtraction would wrap around.
    const ArchiveListing over = ListArchive(path.string(), count - 1);
    EXPECT_EQ(over.problem, ListingProblem::TooManyMembers);
    EXPECT_TRUE(over.members.empty());
    EXPECT_NE(over.error.find("more than " + std::to_string(count - 1) + " members"),
              std::string::npos)
        << over.error;
}

TEST(ArchiveListing, RefusesTwoFilesOfOneName) {
    TempFolder folder;
    const fs::path path = folder.path() / "Aero Blasters.zip";
    // The two equal names are kept apart by another member, so comparing only neighbours would not
    // find them, and their contents differ.
    WriteArchive(path, ArchiveMaker::LibarchiveZip,
                 {{"Aero Blasters (U).pce", "first"},
                  {"Aero Blasters (J).pce", "other"},
                  {"Aero Blasters (U).pce", "second"}});
    const ArchiveListing listing = ListArchive(path.string());
    EXPECT_EQ(listing.problem, ListingProblem::DuplicateMember);
    EXPECT_NE(listing.error.find("\"Aero Blasters (U).pce\""), std::string::npos) << listing.error;
}

struct EncryptedCase {
    std::string label;
    std::vector<std::string> switches;
    ListingProblem problem;  // None: listed, every member marked encrypted
};
void PrintTo(const EncryptedCase& c, std::ostream* out) { *out << c.label; }

class EncryptedArchive : public ::testing::TestWithParam<EncryptedCase> {};

TEST_P(EncryptedArchive, MarksItsMembersOrIsRefused) {
    const std::string program = SevenZipProgram();
    if (program.empty()) GTEST_SKIP() << "no 7-Zip program";
    TempFolder folder;
    // The extension names no format, so the type switch in each case decides what is packed, and
    // the listing gets no hint from the name.
    const fs::path path = folder.path() / "Aero Blasters.archive";
    PackWithProgram(program, path, FilesNamed(kAeroBlastersDumps), GetParam().switches);

    const ArchiveListing listing = ListArchive(path.string());
    ASSERT_EQ(listing.problem, GetParam().problem) << listing.error;
    // A refused archive has no members to check, so the case with the encrypted header ends here.
    if (GetParam().problem != ListingProblem::None) return;
    ASSERT_EQ(listing.members.size(), kAeroBlastersDumps.size());
    for (const ArchiveMember& member : listing.members) {
        // An empty member has no data to encrypt in a 7z.
        if (member.size != 0u) {
            EXPECT_TRUE(member.encrypted) << member.name;
        }
    }
}

// Three cases encrypt only the data, so the names can still be listed without the password. With
// "-mhe=on" the 7z header that holds the names is encrypted too, so nothing can be listed and the
// archive counts as damaged.
INSTANTIATE_TEST_SUITE_P(
    Passwords, EncryptedArchive,
    ::testing::Values(
        EncryptedCase{"ZipCrypto", {"-tzip", "-pSECRET"}, ListingProblem::None},
        EncryptedCase{"ZipAes", {"-tzip", "-pSECRET", "-mem=AES256"}, ListingProblem::None},
        EncryptedCase{"SevenZip", {"-t7z", "-pSECRET"}, ListingProblem::None},
        EncryptedCase{"SevenZipHeader", {"-t7z", "-pSECRET", "-mhe=on"}, ListingProblem::Damaged}),
    [](const ::testing::TestParamInfo<EncryptedCase>& info) { return info.param.label; });

}  // namespace
}  // namespace varevor_test
