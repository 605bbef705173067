// SPDX-License-Identifier: GPL-3.0-or-later
// The run summary as the command line prints it: what the scan left out is
// said before anything is copied, and counts of one are singular.

#include <gtest/gtest.h>

#include <string>

#include "app/ui/run_summary_text.h"
#include "run/text_format.h"

namespace varevor_test {
namespace {

// Fixed run figures are turned into the summary, the copy question and readable sizes, and each
// text is compared whole with the expected wording. Both summary tests start from their own copy
// of these figures, so changing a field in one cannot affect the other. The counts add up: 10583
// chosen, 3 excluded, 4 below the cutoff and 39410 outranked make the 50000 files.
varevor::RunSummary Figures() {
    varevor::RunSummary summary;
    summary.ready = true;
    summary.games = 12000;
    summary.files = 50000;
    summary.chosen = 10583;
    summary.excluded = 3;
    summary.belowCutoff = 4;
    summary.outranked = 39410;
    summary.bytes = 1300000000;
    summary.destination = "/roms/best";
    summary.logFile = "/data/varevor.log";
    return summary;
}

TEST(SummaryText, NamesWhatTheLimitLeftOutAndWhatWasSkipped) {
    varevor::RunSummary summary = Figures();
    // These 4268 come on top of the 50000 scored files, so the other counts stay as they are.
    summary.beyondLimit = 4268;
    summary.notRegularFiles = 1;

    const std::string text = varevor::RunSummaryText(
        summary, {false, varevor::TransferMode::HardLink, "/data/varevor.dat"});

    // Comparing the whole text also pins the order of the lines, their padding and the final line
    // break.
    EXPECT_EQ(
        text,
        "Summary:\n"
        "  Games:              12000\n"
        "  Files scored:       50000\n"
        "  Files chosen:       10583, 1.21 GiB (1300000000 bytes)\n"
        "  Excluded:           3\n"
        "  Below the cutoff:   4\n"
        "  Outranked:          39410\n"
        "  Left out:           4268 matching files beyond the limit of 50000 files a run takes: "
        "neither scored nor copied\n"
        "  Skipped:            1 matching name that is no regular file\n"
        "  Destination:        /roms/best (as hard links)\n"
        "  Log:                /data/varevor.log\n"
        "  Settings:           /data/varevor.dat\n");
}

TEST(SummaryText, QuestionCountsTheFilesAndTheirSize) {
    varevor::RunSummary summary = Figures();
    EXPECT_EQ(varevor::CopyQuestion(summary, varevor::TransferMode::Copy),
              "Copy the 10583 files marked WILL COPY (1.21 GiB) to /roms/best? [y/N] ");
    // One file of 512 bytes makes the count singular while the size stays plural and, being under
    // 1024, gets no second unit.
    summary.chosen = 1;
    summary.bytes = 512;
    EXPECT_EQ(varevor::CopyQuestion(summary, varevor::TransferMode::SymbolicLink),
              "Link the 1 file marked WILL COPY (512 bytes) to /roms/best? [y/N] ");
}

TEST(SummaryText, SizesReadAsPeopleReadThem) {
    // Scaled sizes keep three significant digits, hence 1.00, 16.0 and 150; 1023 and 1024 sit on
    // either side of the first unit change.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},           {1, "1 byte"},           {1023, "1023 bytes"},
        {1024, "1.00 KiB"},       {16 * 1024, "16.0 KiB"}, {150 * 1024 * 1024, "150 MiB"},
        {1ull << 40, "1.00 TiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(varevor::ReadableBytes(bytes), text) << bytes;
}

}  // namespace
}  // namespace varevor_test
