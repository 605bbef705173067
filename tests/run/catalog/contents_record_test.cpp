// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog's record of an archive's ROM members: everything the scan
// takes from a member comes back as it was, and a record that is cut short,
// runs on or claims more than it holds is no record (the archive is then
// listed again).

#include "run/catalog/contents_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varevor_test {
namespace {

using varevor::ArchiveMember;

ArchiveMember Member(std::string name, std::optional<std::uint64_t> size,
                     std::optional<std::int64_t> modified, bool encrypted) {
    ArchiveMember member;
    member.name = std::move(name);
    member.size = size;
    member.modified = modified;
    member.regularFile = true;
    member.encrypted = encrypted;
    return member;
}

void ExpectSame(const std::vector<ArchiveMember>& got, const std::vector<ArchiveMember>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].size, want[i].size);
        EXPECT_EQ(got[i].modified, want[i].modified);
        EXPECT_EQ(got[i].encrypted, want[i].encrypted);
        EXPECT_TRUE(got[i].regularFile);
    }
}

TEST(ContentsRecordTest, EveryPartOfAMemberComesBack) {
    const std::vector<std::vector<ArchiveMember>> cases = {
        {},
        {Member("Aero Blasters (U).pce", 262144, 1000000000, false)},
        {Member("Game (J) [b1].sms", std::nullopt, std::nullopt, false),
         Member("Game (U) [!].sms", 0, -1, true),
         Member(std::string("Caf\xc3\xa9 \x01\x00.gb", 11), 0xffffffffffffull, INT64_MIN, false),
         Member("", 1, 0, true)},
    };
    for (const auto& members : cases) {
        const std::string record = varevor::EncodeMembers(members);
        const auto decoded = varevor::DecodeMembers(record);
        ASSERT_TRUE(decoded.has_value()) << members.size() << " members";
        ExpectSame(*decoded, members);
    }
}

TEST(ContentsRecordTest, ARecordThatDoesNotReadBackWholeIsNone) {
    const std::string record = varevor::EncodeMembers(
        {Member("Game (U).sms", 16, 7, false), Member("Game (J).sms", 16, 7, true)});
    std::string unknownFlag = record;
    unknownFlag[4 + 4 + 12] = 8;  // the first member's flags byte
    std::string tooMany = record;
    tooMany[0] = 3;
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"cut in the count", record.substr(0, 2)},
        {"cut in a member", record.substr(0, record.size() - 1)},
        {"bytes after the last member", record + "x"},
        {"more members than it holds", tooMany},
        {"an unknown flag", unknownFlag},
        {"a count beyond the member limit", std::string("\xff\xff\xff\x7f", 4)},
    };
    for (const auto& [what, bytes] : damaged) {
        EXPECT_FALSE(varevor::DecodeMembers(bytes).has_value()) << what;
    }
}

}  // namespace
}  // namespace varevor_test
