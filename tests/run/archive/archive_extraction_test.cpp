// SPDX-License-Identifier: GPL-3.0-or-later
// Writing members of archives into a directory, as files and as one-file
// zips: the bytes, what is refused, what happens to an entry already there,
// and that nothing partial is ever left under a final name.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "run/archive/archive_members.h"
#include "run/archive/archive_reader.h"
#include "run/leftover_copies.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/fixture_files.h"

namespace varevor_test {
namespace {

using varevor::ExistingEntry;
using varevor::ExtractMember;
using varevor::MemberOutput;
using varevor::MemberRequest;
using varevor::MemberWriteOptions;
using varevor::MemberWriteResult;
using varevor::MemberWriteStatus;
using varevor::RepackMemberAsZip;

// Gives whole seconds, so a fraction kept by the file system does not disturb a comparison with
// kMemberTime. A file that cannot be examined gives -1, which makes the comparison fail instead of
// ending the test.
std::int64_t ModifiedSeconds(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_mtim.tv_sec) : -1;
}

// The compression method and the general-purpose flags of a zip's first
// local header.
struct ZipHeader {
    // The zeros remain when no header could be read. Zero is also the zip number for stored data,
    // so a test should ask for a value other than 0, as the one for method 8 does.
    unsigned method = 0;
    unsigned flags = 0;
};
// Reads the header straight from the bytes rather than through the archive reader, so the two
// fields are checked independently of the code under test. A file that is too short or starts with
// another signature gives the zeroed header.
ZipHeader FirstZipHeader(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    ZipHeader header;
    // Ten bytes are needed because the last field read, the method, takes up offsets 8 and 9.
    if (bytes.size() < 10 || bytes.compare(0, 4, "PK\x03\x04") != 0) return header;
    // Zip numbers are little-endian: the bytes 00 08 give 0x00 | 0x08 << 8 = 0x800. The cast to
    // unsigned char comes first because a plain char of 0x80 or more may be negative and would
    // fill the upper bits.
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // The signature takes four bytes and the version needed two, which puts the flags at offset 6
    // and the method at 8.
    header.flags = u16(6);
    header.method = u16(8);
    return header;
}

// The one member of a zip, read back through the reader under test.
std::string OnlyMemberOf(const fs::path& zip, std::string& name) {
    const varevor::ArchiveListing listing = varevor::ListArchive(zip.string());
    // A failure comes back as a text in angle brackets, so the caller's comparison with the
    // expected contents fails and prints the reason. The name is left as the caller had it in this
    // case.
    if (!listing.ok() || listing.members.size() != 1)
        return "<not one member: " + listing.error + ">";
    name = listing.members[0].name;
    // The member goes to a folder of its own, so that the destination being tested gains no entry;
    // the tests compare its list of names afterwards.
    TempFolder scratch;
    const MemberWriteStatus status =
        ExtractMember(zip.string(), name, scratch.path().string(), "out");
    // The returned string is complete before the scratch folder is destroyed at the end of the
    // function.
    return status.result == MemberWriteResult::Written ? ReadFile(scratch.path() / "out")
                                                       : "<" + status.error + ">";
}

// Sets up one archive holding the whole list of 1941 dumps, made by the maker the test is given,
// beside an empty destination. SetUp() records the source folder and TearDown() compares it, so
// the tests built on this also prove that reading leaves the archive untouched.
class MergedArchive : public ::testing::TestWithParam<ArchiveMaker> {
protected:
    void SetUp() override {
        // Skipping here leaves SetUp() at once: the test body does not run and the paths stay
        // empty, but TearDown() is still called.
        if (MadeByTool(GetParam()) && SevenZipProgram().empty()) GTEST_SKIP() << "no 7-Zip program";
        sources = folder.Make("source");
        destination = folder.Make("destination");
        archive = sources / ("1941 - Counter Attack" + ExtensionOf(GetParam()));
        dumps = FilesNamed(k1941Dumps);
        MakeArchive(archive, GetParam(), dumps);
        // Taken once the archive is finished, as writing it is the only change the source folder
        // may see.
        before = TakeSnapshot(sources);
    }
    void TearDown() override {
        // The archive is only ever read.
        if (!sources.empty()) {
            // Compared only when SetUp() got as far as naming the folder; after a skip there is no
            // snapshot to compare with.
            EXPECT_EQ(TakeSnapshot(sources), before);
        }
    }

    TempFolder folder;
    fs::path sources;
    fs::path destination;
    fs::path archive;
    // The names and contents put into the archive, which serve as the expected results. One test
    // takes entries by index, up to 5, so the list needs at least six.
    std::vector<MemberSpec> dumps;
    Snapshot before;
};

// Asks for one member per call, so the archive is opened and searched anew for each dump, and the
// destination fills up between the calls.
TEST_P(MergedArchive, ExtractsEveryDumpByteForByteWithItsTime) {
    std::set<std::string> written;
    for (const MemberSpec& dump : dumps) {
        const MemberWriteStatus status =
            ExtractMember(archive.string(), dump.name, destination.string(), dump.name);
        // Fatal on failure, as reading a file that was not written would only add misleading
        // failures.
        ASSERT_EQ(status.result, MemberWriteResult::Written) << status.error;
        // The expected set grows with the requests: after the third dump the destination may hold
        // just the three names asked for so far.
        written.insert(dump.name);
        EXPECT_EQ(ReadFile(destination / dump.name), dump.contents) << dump.name;
        // The time has to be the one recorded in the archive, not the moment of extraction.
        EXPECT_EQ(ModifiedSeconds(destination / dump.name), kMemberTime) << dump.name;
        // Nothing but the finished files: no temporary entry is left.
        EXPECT_EQ(EntryNames(destination), written);
    }
}

TEST_P(MergedArchive, RepacksEveryDumpAsAOneFileZip) {
    for (const MemberSpec& dump : dumps) {
        SCOPED_TRACE(dump.name);
        // The name of the zip comes from the production function, as a caller would get it; the
        // rule for it has a test of its own further down.
        const std::string zipName = varevor::RepackedZipName(dump.name);
        const MemberWriteStatus status =
            RepackMemberAsZip(archive.string(), dump.name, destination.string(), zipName);
        ASSERT_EQ(status.result, MemberWriteResult::Written) << status.error;
        std::string inner;
        // Reading the new zip back proves that it holds exactly one member, since OnlyMemberOf()
        // returns an error text for any other number.
        EXPECT_EQ(OnlyMemberOf(destination / zipName, inner), dump.contents);
        EXPECT_EQ(inner, dump.name);
        // Method 8 is Deflate. It is required only where there is data to compress; for an empty
        // dump the method is left open.
        if (!dump.contents.empty()) {
            EXPECT_EQ(FirstZipHeader(destination / zipName).method, 8u);
        }
    }
    // The names are gathered and compared after the loop, so a leftover from any of the repacks
    // would show as an extra entry.
    std::set<std::string> zips;
    for (const MemberSpec& dump : dumps) zips.insert(varevor::RepackedZipName(dump.name));
    EXPECT_EQ(EntryNames(destination), zips);
}

// Several members (one of them twice, once as a zip) in one pass, and a
// name the archive does not hold.
TEST_P(MergedArchive, WritesSeveralMembersInOnePass) {
    // Dump 5 is asked for before dump 0 and once more at the end, so members have to be matched to
    // requests by name, and one member has to serve two outputs of different kinds.
    const std::vector<MemberRequest> requests = {
        {dumps[5].name, dumps[5].name, MemberOutput::File},
        {dumps[0].name, dumps[0].name, MemberOutput::File},
        {"1941 - Counter Attack (U).pce", "missing.pce", MemberOutput::File},
        {dumps[5].name, "again.zip", MemberOutput::Zip},
    };
    const std::vector<MemberWriteStatus> statuses = varevor::WriteArchiveMembers(
        archive.string(), requests, destination.string(), MemberWriteOptions{});
    // The statuses are indexed below, so their number has to be right first; there is one for each
    // request, in the order of the requests.
    ASSERT_EQ(statuses.size(), requests.size());
    EXPECT_EQ(statuses[0].result, MemberWriteResult::Written) << statuses[0].error;
    EXPECT_EQ(statuses[1].result, MemberWriteResult::Written) << statuses[1].error;
    // A name that is not found fails its own request only: the one after it is still written.
    EXPECT_EQ(statuses[2].result, MemberWriteResult::Failed);
    EXPECT_EQ(statuses[2].error, "cannot extract \"1941 - Counter Attack (U).pce\" from " +
                                     archive.string() +
                                     ": the archive holds no member of that name");
    EXPECT_EQ(statuses[3].result, MemberWriteResult::Written) << statuses[3].error;
    EXPECT_EQ(ReadFile(destination / dumps[5].name), dumps[5].contents);
    EXPECT_EQ(ReadFile(destination / dumps[0].name), dumps[0].contents);
    std::string inner;
    EXPECT_EQ(OnlyMemberOf(destination / "again.zip", inner), dumps[5].contents);
    // The name missing.pce is absent from the set: a request that found no member must not leave
    // even an empty file.
    EXPECT_EQ(EntryNames(destination),
              (std::set<std::string>{dumps[5].name, dumps[0].name, "again.zip"}));
}

// Runs the three tests above for zip, 7z and tar.gz archives from libarchive and for zip and 7z
// archives from the tool. In a solid 7z the members are compressed together, so reaching a later
// one means unpacking those before it.
INSTANTIATE_TEST_SUITE_P(Makers, MergedArchive,
                         ::testing::Values(ArchiveMaker::LibarchiveZip, ArchiveMaker::Libarchive7z,
                                           ArchiveMaker::LibarchiveTarGz, ArchiveMaker::ToolZip,
                                           ArchiveMaker::Tool7zSolid, ArchiveMaker::Tool7zNonSolid),
                         [](const ::testing::TestParamInfo<ArchiveMaker>& info) {
                             // googletest needs names that are unique in the suite and made of
                             // letters, digits and underscores, so MakerName() has to keep to
                             // that.
                             return MakerName(info.param);
                         });

// One request that must be refused. The label doubles as the test's name, so it has to be unique
// and hold only letters, digits and underscores.
struct RefusalCase {
    std::string label;
    std::string member;
    // A plain file name except in the two FinalName cases, so that elsewhere only the member can
    // be the cause of the refusal.
    std::string finalName;
    // The whole text after the archive's path; it is compared exactly, not as a beginning.
    std::string reason;
};
// googletest finds this overload through the type's namespace and uses it to print the parameter,
// so a failure shows the label.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.label; }

// Holds no state: each test builds its own folder and archive, so one refusal cannot influence
// another.
class MemberRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Refused members are named with their archive and the reason, and nothing
// is written anywhere: not in the destination, not beside it.
TEST_P(MemberRefusal, NamesArchiveMemberAndReasonAndWritesNothing) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / "Aero Blasters.tar";
    using Kind = MemberSpec::Kind;
    // One archive holds all the awkward entries, so a request is refused while the others lie
    // beside it. The first entry is an ordinary file: the links point to it, and the FinalName
    // cases ask for it so that only their final name is wrong.
    WriteArchive(archive, ArchiveMaker::LibarchiveTar,
                 {{"Aero Blasters (U).pce", "rom"},
                  {"../Aero Blasters (J).pce", "up"},
                  {"/tmp/Aero Blasters (J) [b1].pce", "root"},
                  {"dumps/Aero Blasters (J) [b2].pce", "inner"},
                  {"dumps\\Aero Blasters (U) [h1].pce", "backslash"},
                  {"..", "dots"},
                  {"dumps", "", Kind::Directory},
                  {"link.pce", "", Kind::SymbolicLink, "Aero Blasters (U).pce"},
                  {"hard.pce", "", Kind::HardLink, "Aero Blasters (U).pce"}});
    // Covers the parent of the destination as well, because a name starting with "../" would land
    // there and not in the destination.
    const Snapshot before = TakeSnapshot(folder.path());

    const RefusalCase& refusal = GetParam();
    // Both kinds of output have to refuse with the same words, and the second round also shows
    // that the first left nothing behind.
    for (const MemberOutput output : {MemberOutput::File, MemberOutput::Zip}) {
        const MemberWriteStatus status = varevor::WriteArchiveMembers(
            archive.string(), {{refusal.member, refusal.finalName, output}},
            destination.string())[0];
        EXPECT_EQ(status.result, MemberWriteResult::Failed);
        EXPECT_EQ(status.error, "cannot extract \"" + refusal.member + "\" from " +
                                    archive.string() + ": " + refusal.reason);
        EXPECT_EQ(TakeSnapshot(folder.path()), before);
    }
}

// An empty name and ".." get the same reason as names with separators. A backslash counts as a
// separator too, although it is an ordinary character in a Linux file name. The links have plain
// names, so they get past the name check and are refused for their type.
INSTANTIATE_TEST_SUITE_P(
    Members, MemberRefusal,
    ::testing::Values(
        RefusalCase{"UpwardPath", "../Aero Blasters (J).pce", "Aero Blasters (J).pce",
                    "the member name is a path, not a file name"},
        RefusalCase{"AbsolutePath", "/tmp/Aero Blasters (J) [b1].pce", "x.pce",
                    "the member name is a path, not a file name"},
        RefusalCase{"Subdirectory", "dumps/Aero Blasters (J) [b2].pce", "x.pce",
                    "the member name is a path, not a file name"},
        RefusalCase{"Backslash", "dumps\\Aero Blasters (U) [h1].pce", "x.pce",
                    "the member name is a path, not a file name"},
        RefusalCase{"DotDot", "..", "x.pce", "the member name is a path, not a file name"},
        RefusalCase{"Empty", "", "x.pce", "the member name is a path, not a file name"},
        // libarchive gives a directory's name with a '/' at its end.
        RefusalCase{"Directory", "dumps/", "x.pce", "the member name is a path, not a file name"},
        RefusalCase{"SymbolicLink", "link.pce", "x.pce", "the member is not a regular file"},
        RefusalCase{"HardLink", "hard.pce", "x.pce", "the member is not a regular file"},
        RefusalCase{"Missing", "Aero Blasters (E).pce", "x.pce",
                    "the archive holds no member of that name"},
        RefusalCase{"FinalNameUpward", "Aero Blasters (U).pce", "../x.pce",
                    "\"../x.pce\" is not a plain file name"},
        RefusalCase{"FinalNameInFolder", "Aero Blasters (U).pce", "dumps/x.pce",
                    "\"dumps/x.pce\" is not a plain file name"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

// One way to damage an archive. The damage is a plain function pointer, so the lambdas in the
// table cannot capture; they get what they need as arguments. The member they return is the one to
// request, which need not be the one that was damaged.
struct DamageCase {
    std::string label;
    // Decides the format and with it the file's extension, and also whether the contents can be
    // found unpacked in the archive, which OffsetOf() needs.
    ArchiveMaker maker;
    // Damages the archive; gives the member to ask for.
    std::string (*damage)(const fs::path& archive, const std::vector<MemberSpec>& members);
    std::string reason;  // the start of the reason
};
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.label; }

// Each case works on a freshly written archive, so the damage done by one never reaches another.
class DamagedArchive : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedArchive, IsRefusedAndLeavesNothing) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / ("Aero Blasters" + ExtensionOf(GetParam().maker));
    // Members large enough that a cut or a flipped byte lands in data.
    std::vector<MemberSpec> members;
    for (const std::string& name : kAeroBlastersDumps) {
        // The damage functions go 1000 or 5000 bytes into a member's contents, so 20000 bytes keep
        // these offsets well inside its data.
        members.push_back({name, DistinctContents(name, 20000)});
    }
    WriteArchive(archive, GetParam().maker, members);
    // Runs after the archive is complete and before anything reads it. The archive stays damaged
    // for both kinds of output below.
    const std::string member = GetParam().damage(archive, members);

    for (const MemberOutput output : {MemberOutput::File, MemberOutput::Zip}) {
        const MemberWriteStatus status = varevor::WriteArchiveMembers(
            archive.string(), {{member, "out", output}}, destination.string())[0];
        EXPECT_EQ(status.result, MemberWriteResult::Failed);
        const std::string start =
            "cannot extract \"" + member + "\" from " + archive.string() + ": " + GetParam().reason;
        // Only the beginning is compared, as further detail may follow the reason. An error text
        // shorter than that gives a shorter string and simply fails the comparison.
        EXPECT_EQ(status.error.substr(0, start.size()), start) << status.error;
        // Checked in each round, so the zip round starts from a destination known to be empty.
        EXPECT_TRUE(EntryNames(destination).empty());
    }
}

// Finds where a member's bytes lie in the archive file. It works only when they are stored
// uncompressed and in one piece; otherwise it throws, so that a case does not go on to damage some
// unrelated place. Contents that differ between members make the match the right one.
std::size_t OffsetOf(const fs::path& archive, const std::string& contents) {
    const std::size_t at = ReadFile(archive).find(contents);
    if (at == std::string::npos) throw std::runtime_error("contents not stored as they are");
    return at;
}

void FlipByte(const fs::path& archive, std::size_t at) {
    std::string bytes = ReadFile(archive);
    // Flips the lowest bit and leaves the length and the other bytes alone, so the damage does not
    // show in the size of the file.
    bytes.at(at) = static_cast<char>(bytes[at] ^ 0x01);
    WriteFile(archive, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedArchive,
    ::testing::Values(
        DamageCase{"ZipCut", ArchiveMaker::LibarchiveZip,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       const std::string whole = ReadFile(archive);
                       // A zip keeps its central directory at the end, so half a file has lost it,
                       // even though the first member's own header is still there.
                       WriteFile(archive, whole.substr(0, whole.size() / 2));
                       return members.front().name;
                   },
                   "damaged archive: "},
        DamageCase{"SevenZipCut", ArchiveMaker::Libarchive7z,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       const std::string whole = ReadFile(archive);
                       // A 7z file ends with the header that describes its contents, so a single
                       // missing byte there is enough to make the listing unusable.
                       WriteFile(archive, whole.substr(0, whole.size() - 1));
                       return members.front().name;
                   },
                   "damaged archive: "},
        // The member's data ends before its recorded size.
        DamageCase{"TarCutInsideTheMember", ArchiveMaker::LibarchiveTar,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       const std::size_t at = OffsetOf(archive, members.back().contents);
                       // Leaves 5000 of the last member's 20000 bytes. The last member is taken so
                       // that the file ends inside the data asked for.
                       WriteFile(archive, ReadFile(archive).substr(0, at + 5000));
                       return members.back().name;
                   },
                   "damaged archive: "},
        DamageCase{"TarGzCut", ArchiveMaker::LibarchiveTarGz,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       const std::string whole = ReadFile(archive);
                       // The last member is requested because the first ones may still unpack
                       // whole from three quarters of the stream.
                       WriteFile(archive, whole.substr(0, whole.size() * 3 / 4));
                       return members.back().name;
                   },
                   "damaged archive: "},
        // The headers are whole; one byte of the member's data is not.
        DamageCase{"ZipChecksum", ArchiveMaker::LibarchiveZipStored,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       const std::size_t at = OffsetOf(archive, members[2].contents) + 1000;
                       std::string bytes = ReadFile(archive);
                       // Changes four bits of a stored byte. The size stays as it was, so the
                       // checksum is what gives the damage away.
                       bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
                       WriteFile(archive, bytes);
                       return members[2].name;
                   },
                   "damaged archive: "},
        // A compressed tar is read to the end of its stream before any
        // member is put in place: the damage lies after the member asked
        // for, where the tar reader alone never gets.
        DamageCase{"TarGzDataAfterTheMember", ArchiveMaker::LibarchiveTarGzStored,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       // Damages the last member but asks for the first, whose own bytes are
                       // sound. The maker that stores its data is needed for OffsetOf() to find
                       // the contents inside the gzip file.
                       FlipByte(archive, OffsetOf(archive, members.back().contents) + 1000);
                       return members.front().name;
                   },
                   "damaged archive: the gzip stream fails its check"},
        DamageCase{"TarGzTrailerCrc", ArchiveMaker::LibarchiveTarGz,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       // A gzip stream ends with eight bytes, the CRC32 and then the length, so
                       // this is the first byte of the CRC32. The packed data itself stays whole.
                       FlipByte(archive, fs::file_size(archive) - 8);
                       return members.front().name;
                   },
                   "damaged archive: the gzip stream fails its check"},
        DamageCase{"TarXzStreamFooter", ArchiveMaker::LibarchiveTarXz,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       FlipByte(archive, fs::file_size(archive) - 12);  // the footer's CRC32
                       return members.front().name;
                   },
                   "damaged archive: "},
        DamageCase{"TarBz2StreamCrc", ArchiveMaker::LibarchiveTarBz2,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       // The 32-bit CRC may be followed by up to seven padding bits. The last byte
                       // can therefore end in padding, and flipping its lowest bit might change
                       // nothing that is checked; the byte before it belongs wholly to the CRC.
                       FlipByte(archive, fs::file_size(archive) - 2);  // the stream's CRC
                       return members.front().name;
                   },
                   "damaged archive: "},
        // A rar's headers are whole; the CRC32 of the stored member is not.
        DamageCase{"Rar4StoredData", ArchiveMaker::Rar4Stored,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       // The reason speaks of a damaged member, not a damaged archive: the entry
                       // can be found and read, and only its own checksum disagrees.
                       FlipByte(archive, OffsetOf(archive, members[2].contents) + 1000);
                       return members[2].name;
                   },
                   "damaged member: its data fails its CRC32 check"},
        DamageCase{"Rar5StoredData", ArchiveMaker::Rar5Stored,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       FlipByte(archive, OffsetOf(archive, members[2].contents) + 1000);
                       return members[2].name;
                   },
                   "damaged member: its data fails its CRC32 check"},
        DamageCase{"SevenZipData", ArchiveMaker::Libarchive7z,
                   [](const fs::path& archive, const std::vector<MemberSpec>& members) {
                       // The packed data starts after the 32-byte signature header.
                       std::string bytes = ReadFile(archive);
                       // Byte 40 lies eight bytes into the packed data, so the signature header
                       // before it and the header at the end stay as they were, and only the data
                       // is wrong.
                       bytes[40] = static_cast<char>(bytes[40] ^ 0x55);
                       WriteFile(archive, bytes);
                       return members.front().name;
                   },
                   "damaged archive: "}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.label; });

TEST(MemberExtraction, RefusesEncryptedMembers) {
    const std::string program = SevenZipProgram();
    if (program.empty()) GTEST_SKIP() << "no 7-Zip program";
    // Both formats have to give the same wording, whatever way each of them marks an encrypted
    // entry.
    for (const char* type : {"-tzip", "-t7z"}) {
        SCOPED_TRACE(type);
        TempFolder folder;
        const fs::path destination = folder.Make("destination");
        // The extension says nothing about the format, so the type is passed to the program on its
        // command line, and the reader has to recognise it from the contents.
        const fs::path archive = folder.path() / "Aero Blasters.archive";
        // A password alone encrypts the data and not the names, so the member can still be found
        // and the error can speak of that member.
        PackWithProgram(program, archive, {{"Aero Blasters (U).pce", DistinctContents("u")}},
                        {type, "-pSECRET"});
        const MemberWriteStatus status =
            ExtractMember(archive.string(), "Aero Blasters (U).pce", destination.string(),
                          "Aero Blasters (U).pce");
        EXPECT_EQ(status.result, MemberWriteResult::Failed);
        EXPECT_EQ(status.error, "cannot extract \"Aero Blasters (U).pce\" from " +
                                    archive.string() + ": the member is encrypted");
        // The refusal must come before an output gets its final name, and no temporary entry may
        // remain either.
        EXPECT_TRUE(EntryNames(destination).empty());
    }
}

// What a final name already held in the destination gets.
struct ExistingCase {
    std::string label;
    // What the caller asks for; it is handed on unchanged in the options.
    ExistingEntry existing;
    // Puts an entry at `path`.
    void (*make)(const fs::path& path, const fs::path& outside);
    // DestinationTaken means the entry was to be kept. Failed is for the directory, where
    // replacing was asked for but is refused.
    MemberWriteResult result;
    bool replaced;  // the destination entry is then the member's file
};
void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.label; }

// The cases differ only in the entry already there and the option given; the archive and the
// member are the same throughout.
class ExistingDestination : public ::testing::TestWithParam<ExistingCase> {};

TEST_P(ExistingDestination, IsReplacedOnlyWhenAsked) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    // The symbolic link in LinkReplaced leads to this file. It lies outside the destination, so
    // the snapshots do not cover it and it gets a check of its own at the end.
    const fs::path outside = folder.path() / "outside.pce";
    WriteFile(outside, "a file elsewhere");
    const fs::path archive = folder.path() / "Aero Blasters.7z";
    const std::string rom = DistinctContents("Aero Blasters (U)");
    WriteArchive(archive, ArchiveMaker::Libarchive7z, {{"Aero Blasters (U).pce", rom}});
    const fs::path target = destination / "Aero Blasters (U).pce";
    // The entry has to exist before the snapshot is taken, since the snapshot is what a kept entry
    // is compared with.
    GetParam().make(target, outside);
    const Snapshot before = TakeSnapshot(destination);

    MemberWriteOptions options;
    options.existing = GetParam().existing;
    const MemberWriteStatus status =
        ExtractMember(archive.string(), "Aero Blasters (U).pce", destination.string(),
                      target.filename(), options);
    EXPECT_EQ(status.result, GetParam().result) << status.error;
    if (GetParam().replaced) {
        // Compares the whole destination, so it proves the new contents and also that the old
        // entry and any temporary one are gone.
        EXPECT_EQ(TakeSnapshot(destination), (Snapshot{{target.filename(), rom}}));
    } else {
        EXPECT_EQ(TakeSnapshot(destination), before);
    }
    // If the member had been written through the link, the bytes would have ended up here.
    EXPECT_EQ(ReadFile(outside), "a file elsewhere");
}

// The dangling link matters because a test for existence that follows links, such as fs::exists(),
// reports nothing there; the entry itself has to count as taken. A directory is left alone under
// either option.
INSTANTIATE_TEST_SUITE_P(
    Entries, ExistingDestination,
    ::testing::Values(
        ExistingCase{"FileKept", ExistingEntry::Keep,
                     [](const fs::path& path, const fs::path&) { WriteFile(path, "theirs"); },
                     MemberWriteResult::DestinationTaken, false},
        ExistingCase{"FileReplaced", ExistingEntry::Replace,
                     [](const fs::path& path, const fs::path&) { WriteFile(path, "theirs"); },
                     MemberWriteResult::Written, true},
        ExistingCase{
            "DanglingLinkKept", ExistingEntry::Keep,
            [](const fs::path& path, const fs::path&) { fs::create_symlink("nowhere", path); },
            MemberWriteResult::DestinationTaken, false},
        // The link is replaced, never the file it leads to.
        ExistingCase{"LinkReplaced", ExistingEntry::Replace,
                     [](const fs::path& path, const fs::path& outside) {
                         fs::create_symlink(outside, path);
                     },
                     MemberWriteResult::Written, true},
        ExistingCase{"DirectoryKept", ExistingEntry::Keep,
                     [](const fs::path& path, const fs::path&) { fs::create_directory(path); },
                     MemberWriteResult::DestinationTaken, false},
        ExistingCase{"DirectoryNeverReplaced", ExistingEntry::Replace,
                     [](const fs::path& path, const fs::path&) {
                         fs::create_directory(path);
                         // The file inside makes the directory worth losing: the snapshot would
                         // show if it had been emptied or swapped for the member.
                         WriteFile(path / "inside", "kept");
                     },
                     MemberWriteResult::Failed, false}),
    [](const ::testing::TestParamInfo<ExistingCase>& info) { return info.param.label; });

// Every member the archive can check is checked before it is put in place;
// one whose archive records no checksum of it (a plain tar, a rar entry
// without a CRC32) is written all the same and says so.
struct VerificationCase {
    std::string label;
    // A std::function rather than a function pointer, because the writers made by By() capture
    // their maker.
    std::function<void(const fs::path&, const std::vector<MemberSpec>&)> write;
    std::string extension;
    // True where the archive gives nothing to check the data against; the member then still counts
    // as Written.
    bool unverified;
};
void PrintTo(const VerificationCase& c, std::ostream* out) { *out << c.label; }

// Turns a maker into a writer for the table. The maker is captured by value because the returned
// function is used long after this call has ended.
std::function<void(const fs::path&, const std::vector<MemberSpec>&)> By(ArchiveMaker maker) {
    return [maker](const fs::path& path, const std::vector<MemberSpec>& members) {
        WriteArchive(path, maker, members);
    };
}

// Covers undamaged archives only, as the counterpart to the damage cases: a check that is too
// strict would show here.
class MemberVerification : public ::testing::TestWithParam<VerificationCase> {};

TEST_P(MemberVerification, SoundMembersAreWrittenAndTheUncheckedOnesSaid) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / ("Aero Blasters" + GetParam().extension);
    // Members and requests are filled in step, so index k stands for the same dump in both and in
    // the returned statuses.
    std::vector<MemberSpec> members;
    std::vector<MemberRequest> requests;
    for (const std::string& name : kAeroBlastersDumps) {
        members.push_back({name, DistinctContents(name, 20000)});
        requests.push_back({name, name, MemberOutput::File});
    }
    // Goes through the case's own writer, because one archive is put together from bytes and not
    // by a maker.
    GetParam().write(archive, members);
    const std::vector<MemberWriteStatus> statuses =
        varevor::WriteArchiveMembers(archive.string(), requests, destination.string());
    for (std::size_t k = 0; k < members.size(); ++k) {
        SCOPED_TRACE(members[k].name);
        EXPECT_EQ(statuses[k].result, MemberWriteResult::Written) << statuses[k].error;
        // Expected to be the same for all members of an archive, since the format decides it and
        // not the single member.
        EXPECT_EQ(statuses[k].unverified, GetParam().unverified);
        EXPECT_EQ(ReadFile(destination / members[k].name), members[k].contents);
    }
}

// A plain tar has checksums for its headers but none for the data. The same tar inside gzip, xz or
// bzip2 is covered by the check of the compressed stream, so only the bare one is unverified.
INSTANTIATE_TEST_SUITE_P(
    Formats, MemberVerification,
    ::testing::Values(
        VerificationCase{"Zip", By(ArchiveMaker::LibarchiveZip), ".zip", false},
        VerificationCase{"SevenZip", By(ArchiveMaker::Libarchive7z), ".7z", false},
        VerificationCase{"TarGz", By(ArchiveMaker::LibarchiveTarGz), ".tar.gz", false},
        VerificationCase{"TarXz", By(ArchiveMaker::LibarchiveTarXz), ".tar.xz", false},
        VerificationCase{"TarBz2", By(ArchiveMaker::LibarchiveTarBz2), ".tar.bz2", false},
        VerificationCase{"Rar4", By(ArchiveMaker::Rar4Stored), ".rar", false},
        VerificationCase{"Rar5", By(ArchiveMaker::Rar5Stored), ".rar", false},
        VerificationCase{"Tar", By(ArchiveMaker::LibarchiveTar), ".tar", true},
        VerificationCase{"Rar5WithoutCrc",
                         [](const fs::path& path, const std::vector<MemberSpec>& members) {
                             // Writes the same kind of archive as the Rar5 case but without the
                             // CRC32 entries, so the two differ in the flag they expect and not in
                             // the bytes written.
                             WriteFile(path, StoredRar5(members, false));
                         },
                         ".rar", true}),
    [](const ::testing::TestParamInfo<VerificationCase>& info) { return info.param.label; });

// A member whose data is longer than its header says is stopped as soon as
// the bytes written pass that size (a small zip that says 1,000 bytes and
// inflates to megabytes would fill the disk); one whose data is shorter is
// refused at its end. Either is named as damaged and leaves nothing.
TEST(MemberExtraction, DataOfAnotherLengthThanItsHeaderIsRefused) {
    const std::string program = SevenZipProgram();
    if (program.empty()) GTEST_SKIP() << "no 7-Zip program";
    struct Case {
        const char* label;
        // The unpacked size the zip will claim for the member, whatever its data really holds.
        std::uint32_t declared;
        std::string reason;
        int mostBlocks;  // how often the cancel hook is asked, at most
    };
    // 4 << 20 is 4194304 bytes; 16 blocks of that make 262144 bytes a block, the step by which the
    // limits in the table are counted.
    constexpr std::size_t kActual = 4 << 20;  // 16 blocks of data
    // The longer case passes 1000 bytes with its first block, so one question is the most allowed.
    // The shorter one claims 8388608 bytes and delivers half: 16 blocks and one more question at
    // the end make 17. Its reason is left empty, so only the text up to the archive's path is
    // compared.
    const std::vector<Case> cases = {
        {"longer", 1000, "damaged member: its data runs past the 1000 bytes its header says", 1},
        {"shorter", kActual * 2, "", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path destination = folder.Make("destination");
        const fs::path archive = folder.path() / "Aero Blasters.zip";
        // A single repeated letter deflates to very little, so the archive stays small while its
        // member unpacks to megabytes.
        PackWithProgram(program, archive, {{"Aero Blasters (U).pce", std::string(kActual, 'u')}},
                        {"-tzip", "-mm=Deflate"});
        // Changes the claim after packing; the compressed data stays as the program wrote it.
        DeclareZipSize(archive, "Aero Blasters (U).pce", c.declared);
        for (const MemberOutput output : {MemberOutput::File, MemberOutput::Zip}) {
            int asked = 0;
            MemberWriteOptions options;
            // Counts the questions. It answers yes only from the 101st on, far beyond the 17
            // allowed, so the failure below comes from the size and not from a cancel.
            options.cancelled = [&] { return ++asked > 100; };
            const MemberWriteStatus status = varevor::WriteArchiveMembers(
                archive.string(), {{"Aero Blasters (U).pce", "out", output}}, destination.string(),
                options)[0];
            EXPECT_EQ(status.result, MemberWriteResult::Failed);
            const std::string start = "cannot extract \"Aero Blasters (U).pce\" from " +
                                      archive.string() + ": " + c.reason;
            EXPECT_EQ(status.error.substr(0, start.size()), start) << status.error;
            // The hook is asked between blocks, so the count shows how far the writing got before
            // it was stopped.
            EXPECT_LE(asked, c.mostBlocks);
            EXPECT_TRUE(EntryNames(destination).empty());
        }
    }
}

// A file that appears under the final name while the member is being
// written (another program, another run) is not replaced either.
TEST(MemberExtraction, KeepsAFileThatAppearsDuringTheWrite) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / "Aero Blasters.zip";
    WriteArchive(archive, ArchiveMaker::LibarchiveZip,
                 {{"Aero Blasters (U).pce", DistinctContents("u", 600000)}});
    MemberWriteOptions options;
    // The hook is used here as a way to act in the middle of the write, at a moment when the final
    // name was still free at the start.
    options.cancelled = [&] {
        // Creates the file at the first call only; later calls find it and leave it alone.
        if (!fs::exists(destination / "Aero Blasters (U).pce")) {
            WriteFile(destination / "Aero Blasters (U).pce", "theirs");
        }
        // Never cancels, so the write runs on to the point where the finished file is to take its
        // final name. The conflict has to be noticed there, as a look before the write would have
        // found nothing.
        return false;
    };
    const MemberWriteStatus status =
        ExtractMember(archive.string(), "Aero Blasters (U).pce", destination.string(),
                      "Aero Blasters (U).pce", options);
    EXPECT_EQ(status.result, MemberWriteResult::DestinationTaken) << status.error;
    EXPECT_EQ(status.error, "cannot extract \"Aero Blasters (U).pce\" from " + archive.string() +
                                ": \"Aero Blasters (U).pce\" is already in the destination");
    // The other file keeps its bytes, and the finished but unplaced output has been removed.
    EXPECT_EQ(TakeSnapshot(destination), (Snapshot{{"Aero Blasters (U).pce", "theirs"}}));
}

TEST(MemberExtraction, CancelStopsBetweenBlocksAndLeavesNothing) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / "Aero Blasters.7z";
    // The first member is 1 MiB, four blocks of the size worked out above, so the second question
    // comes while most of it is still to be written.
    WriteArchive(archive, ArchiveMaker::Libarchive7z,
                 {{"Aero Blasters (U).pce", DistinctContents("u", 1 << 20)},
                  {"Aero Blasters (J).pce", DistinctContents("j", 1000)}});
    for (const MemberOutput output : {MemberOutput::File, MemberOutput::Zip}) {
        int asked = 0;
        MemberWriteOptions options;
        // Says yes to the second question only. A further question would be answered with no and
        // the work would go on, so the count checked below also shows that one yes is final.
        options.cancelled = [&] { return ++asked == 2; };
        const std::vector<MemberWriteStatus> statuses =
            varevor::WriteArchiveMembers(archive.string(),
                                         {{"Aero Blasters (U).pce", "u.pce", output},
                                          {"Aero Blasters (J).pce", "j.pce", output}},
                                         destination.string(), options);
        EXPECT_EQ(asked, 2);
        // The second member was not yet begun, but it was part of the cancelled call and so
        // reports Cancelled too, not Failed.
        for (const MemberWriteStatus& status : statuses) {
            EXPECT_EQ(status.result, MemberWriteResult::Cancelled);
        }
        // The first member had a block written by then, so its unfinished output has to be
        // removed.
        EXPECT_TRUE(EntryNames(destination).empty());
    }
}

// A write that fails part-way (here the file-size limit, as a full disk)
// removes its temporary file.
// The read of a compressed tar's stream to its end, before any member is
// written, stops at a cancel as the writing does.
TEST(MemberExtraction, CancelStopsTheCheckOfACompressedStream) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / "Aero Blasters.tar.gz";
    WriteArchive(archive, ArchiveMaker::LibarchiveTarGz,
                 {{"Aero Blasters (U).pce", DistinctContents("u", 1 << 20)}});
    int asked = 0;
    // Starts with a marker so that an empty set can only come from the hook: if the second
    // question is never asked, the check below fails.
    std::set<std::string> whenCancelled = {"<not cancelled>"};
    MemberWriteOptions options;
    options.cancelled = [&] {
        // The first question is let through, so the cancel comes after the reading of the stream
        // has begun.
        if (++asked != 2) return false;
        // Still checking the stream: no output is open yet.
        whenCancelled = EntryNames(destination);
        return true;
    };
    const MemberWriteStatus status = ExtractMember(archive.string(), "Aero Blasters (U).pce",
                                                   destination.string(), "u.pce", options);
    EXPECT_EQ(status.result, MemberWriteResult::Cancelled) << status.error;
    // An empty destination at the moment of the cancel proves that the stream is checked before an
    // output is opened, not alongside it.
    EXPECT_TRUE(whenCancelled.empty());
    EXPECT_TRUE(EntryNames(destination).empty());
}

TEST(MemberExtraction, FailedWriteLeavesNothing) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / "Aero Blasters.zip";
    // The contents must stay above 64 KiB even when packed again, or the zip round would fit under
    // the limit and succeed.
    WriteArchive(archive, ArchiveMaker::LibarchiveZip,
                 {{"Aero Blasters (U).pce", DistinctContents("u", 1 << 20)}});
    for (const MemberOutput output : {MemberOutput::File, MemberOutput::Zip}) {
        // Declared outside the inner block so that it outlives the limit.
        MemberWriteStatus status;
        {
            // The limit lasts only for the block around the call, so the checks after it, and
            // whatever they write, run without it.
            const FileSizeCap limit(64 * 1024);
            // If the limit could not be set, the write would succeed and the failure below would
            // be misread, so the test stops here.
            ASSERT_TRUE(limit.active());
            status = varevor::WriteArchiveMembers(archive.string(),
                                                  {{"Aero Blasters (U).pce", "out", output}},
                                                  destination.string())[0];
        }
        EXPECT_EQ(status.result, MemberWriteResult::Failed);
        // EFBIG is what the system reports for a write past the limit. Its text has to reach the
        // message, so that the user learns the cause and not just that something failed.
        EXPECT_NE(status.error.find(std::strerror(EFBIG)), std::string::npos) << status.error;
        EXPECT_TRUE(EntryNames(destination).empty());
    }
}

// A run killed while it extracts leaves only a temporary entry, of the form
// the sweep of leftover copies knows and removes.
TEST(MemberExtraction, KillLeavesOnlyASweepableTemporaryFile) {
    TempFolder folder;
    const fs::path destination = folder.Make("destination");
    const fs::path archive = folder.path() / "Aero Blasters.7z";
    WriteArchive(archive, ArchiveMaker::Libarchive7z,
                 {{"Aero Blasters (U).pce", DistinctContents("u", 1 << 20)}});
    // The child reports over this pipe that it has begun writing, so the parent need not guess
    // with a delay.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MemberWriteOptions options;
        int asked = 0;
        options.cancelled = [&] {
            // At the second question a first block has been handled, so there is an unfinished
            // output to leave behind.
            if (++asked == 2) {
                // Part of the data is written: say so and wait to be killed.
                (void)::write(ready[1], "x", 1);
                // pause() returns after a signal that is handled, so the loop keeps the child
                // waiting until it is killed.
                for (;;) ::pause();
            }
            return false;
        };
        ExtractMember(archive.string(), "Aero Blasters (U).pce", destination.string(),
                      "Aero Blasters (U).pce", options);
        ::_exit(1);
    }
    char byte = 0;
    // Blocks until the child has written its byte, so the kill always meets a write in progress.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    // The child is collected before the sweep, as a killed process keeps its process id until its
    // parent has waited for it.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    const std::set<std::string> left = EntryNames(destination);
    // Fatal on failure, because the one name is taken with begin() below and an empty set has
    // none.
    ASSERT_EQ(left.size(), 1u);
    varevor::TemporaryNameOwner owner;
    ASSERT_TRUE(varevor::ParseTemporaryName(*left.begin(), &owner)) << *left.begin();
    // The temporary name carries the id of the process that wrote it, here the child and not the
    // test itself.
    EXPECT_EQ(owner.pid, child);
    // A file with data in it shows that the kill came during the write and not before it.
    EXPECT_GT(fs::file_size(destination / *left.begin()), 0u);
    // The sweep returns how many entries it removed, so exactly this one has to be recognised as
    // abandoned.
    EXPECT_EQ(varevor::RemoveAbandonedCopies(destination.string()), 1);
    EXPECT_TRUE(EntryNames(destination).empty());
}

// Only what follows the last dot is replaced: "Game v1.1 (U).sms" keeps its "1.1". A name without
// a dot gets the ending added, and so does ".pce", whose leading dot belongs to the name; cutting
// there would leave nothing but ".zip".
TEST(MemberRepacking, NamesTheZipAfterTheMember) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Aero Blasters (U) [!].pce", "Aero Blasters (U) [!].zip"},
        {"Aero Blasters (U)", "Aero Blasters (U).zip"},
        {"Game v1.1 (U).sms", "Game v1.1 (U).zip"},
        {".pce", ".pce.zip"},
    };
    for (const auto& [member, zip] : cases)
        EXPECT_EQ(varevor::RepackedZipName(member), zip) << member;
}

// A repacked zip flags a UTF-8 name as such, so that other programs read
// it right, and never flags a name that is no UTF-8.
TEST(MemberRepacking, FlagsUtf8NamesOnly) {
    struct Case {
        std::string name;
        const char* locale;  // the archive's names are written in
        bool utf8Flag;
    };
    // The first name holds C3 A9, a valid UTF-8 pair. In the second, E9 would have to start a
    // sequence of three bytes but is followed by a space, so it is not UTF-8. The third is plain
    // ASCII, which reads the same either way, and so stays unflagged even under a UTF-8 locale.
    const std::vector<Case> cases = {
        {"Pok\xC3\xA9mon Pinball (USA).gb", "C.UTF-8", true},
        {"Caf\xE9 Racer (E).gb", "C", false},
        {"Aero Blasters (U).pce", "C.UTF-8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path destination = folder.Make("destination");
        const fs::path archive = folder.path() / "merged.zip";
        WriteArchive(archive, ArchiveMaker::LibarchiveZip, {{c.name, "rom"}}, c.locale);
        const MemberWriteStatus status =
            RepackMemberAsZip(archive.string(), c.name, destination.string(), "one.zip");
        ASSERT_EQ(status.result, MemberWriteResult::Written) << status.error;
        // 0x800 is bit 11 of the general-purpose flags, with which a zip declares its names to be
        // UTF-8.
        EXPECT_EQ((FirstZipHeader(destination / "one.zip").flags & 0x800) != 0, c.utf8Flag);
        std::string inner;
        EXPECT_EQ(OnlyMemberOf(destination / "one.zip", inner), "rom");
        // The name has to come back with the same bytes, including the one that is not UTF-8: it
        // is neither converted nor replaced.
        EXPECT_EQ(inner, c.name);
    }
}

}  // namespace
}  // namespace varevor_test
