// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a report made in pieces on several threads: every line once,
// in order, whatever the count is beside the size of a piece; and a name
// appended as DisplayName names it, escaped as a line needs it.

#include "run/report/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/candidates.h"
#include "run/escape_text.h"

namespace {

TEST(ReportLines, EveryLineComesOnceAndInOrder) {
    for (const std::size_t count : {0u, 1u, 4095u, 4096u, 4097u, 40u * 4096u + 3u, 300001u}) {
        SCOPED_TRACE(count);
        std::string expected;
        for (std::size_t i = 0; i < count; ++i) expected += std::to_string(i) + "\n";
        std::string made;
        std::size_t pieces = 0;
        varevor::MakeLinesInPieces(
            count, [](std::size_t i, std::string& out) { out += std::to_string(i) + "\n"; },
            [&](const std::string& piece) {
                made += piece;
                ++pieces;
            });
        EXPECT_EQ(made, expected);
        EXPECT_EQ(pieces, (count + 4095) / 4096);
    }
}

TEST(ReportLines, NamesAreAppendedAsDisplayNameOnOneLine) {
    varevor::Candidate member("Aero\nBlasters (U).pce", "PC Engine\r");
    member.kind = varevor::CandidateKind::ArchiveMember;
    member.EditExtra().container = "Aero Blasters.7z";
    varevor::Candidate sheet("Disc (U).cue");
    sheet.kind = varevor::CandidateKind::DiscSheet;
    const varevor::Candidate file("Game\r\n (J).zip", "a/b");
    for (const varevor::Candidate& candidate : {member, sheet, file}) {
        std::string expected = "> ";
        varevor::AppendOnOneLine(expected, varevor::DisplayName(candidate));
        std::string appended = "> ";
        varevor::AppendDisplayNameOnOneLine(appended, candidate);
        EXPECT_EQ(appended, expected);
        EXPECT_EQ(appended.find('\n'), std::string::npos);
        EXPECT_EQ(appended.find('\r'), std::string::npos);
    }
}

}  // namespace
