// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the desktop program makes of what a run tells it: the time a
// pass has left, the summary line after a command, and a copy's failure
// list folded by reason.

#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "app/gui/failure_summary.h"
#include "app/gui/progress_dialog.h"
#include "app/gui/run_summary.h"

namespace varevor_gui_test {
namespace {

// Numbers as an English desktop writes them, for the length of a test.
class EnglishNumbers {
public:
    EnglishNumbers() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishNumbers() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

TEST(MessageTexts, TimeLeftIsToldOnceThePaceIsKnown) {
    const EnglishNumbers english;
    const struct {
        qint64 elapsedMs;
        int done;
        QString expected;
    } cases[] = {
        {1999, 500, ""},                   // too soon to tell
        {5000, 19, ""},                    // too little done to tell
        {5000, 20, "About 4 min left"},    // 2% in 5 s: 245 s to go
        {3000, 500, "About 3 s left"},     // half in 3 s
        {3000, 999, "About 1 s left"},     // a few ms are still a second
        {60000, 250, "About 3 min left"},  // a quarter in a minute
        {10000, 1000, ""},                 // done
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::RemainingText(c.elapsedMs, c.done, 1000), c.expected)
            << c.elapsedMs << "/" << c.done;
    }
}

TEST(MessageTexts, SummarySaysWhatEachCommandDid) {
    const EnglishNumbers english;
    varevor::RunOutcome copied;
    copied.found = 50000;
    copied.ignored = 4268;
    copied.chosen = 453;
    copied.selected = true;
    copied.copy.ran = true;
    copied.copy.requested = 453;
    copied.copy.copied = 448;
    copied.copy.skipped = 2;
    copied.copy.alreadyInPlace = 1;
    copied.copy.failures = {"a.zip: full", "b.zip: full"};
    varevor::RunOutcome cancelledEarly;
    cancelledEarly.cancelled = true;
    varevor::RunOutcome unreadable;
    unreadable.sourceFailed = true;
    varevor::RunOutcome declined = copied;
    declined.copy = {};
    declined.cancelled = true;
    const struct {
        varevor::RunKind kind;
        const varevor::RunOutcome& outcome;
        qint64 ms;
        QString expected;
    } cases[] = {
        {varevor::RunKind::Sort, copied, 12345,
         "Last run (12.3 s): 50,000 files scored, 453 chosen, 448 copied, 3 skipped, 2 failed, "
         "4,268 files left "
         "out by the 50,000-file limit"},
        {varevor::RunKind::Preview, copied, 400,
         "Preview (0.4 s): 50,000 files scored, 453 chosen, nothing copied, 4,268 files left out "
         "by the "
         "50,000-file limit"},
        {varevor::RunKind::Sort, declined, 125000,
         "Last run (2 min 5 s): 50,000 files scored, 453 chosen, cancelled before copying, 4,268 "
         "files left out "
         "by the 50,000-file limit"},
        {varevor::RunKind::Sort, cancelledEarly, 100,
         "Last run (0.1 s): cancelled, no files copied"},
        {varevor::RunKind::Sort, unreadable, 100,
         "Last run (0.1 s): the source directory could not be read, no files copied"},
        {varevor::RunKind::CopyAll, copied, 2000,
         "Copy All (2.0 s): 453 files, 448 copied, 3 skipped, 2 failed, "
         "4,268 files left out by the 50,000-file limit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::RunSummaryText(c.kind, c.outcome, c.ms), c.expected);
    }
}

TEST(MessageTexts, FailuresAreFoldedByReasonOnlyWhereTheyShareOne) {
    const std::string head = "3 of 8 files copied to /dest\n";
    const std::string distinct =
        head +
        "These files could not be copied:\n  a.zip: open: Permission denied\n"
        "  b.zip: write: No space left on device\n";
    // Each reason once: nothing to fold.
    const varevor::FailureSummary unchanged = varevor::SummariseFailures(distinct, {});
    EXPECT_EQ(unchanged.text, distinct);
    EXPECT_EQ(unchanged.details, "");

    // The message names two of five; the whole list counts.
    const std::string truncated =
        head +
        "These files could not be copied:\n  a: b.zip: write: No space left on device\n"
        "  c.zip: write: No space left on device\n  ... and 3 more\n";
    const std::vector<std::string> all = {
        "a: b.zip: write: No space left on device", "c.zip: write: No space left on device",
        "d.zip: open: Permission denied", "e.zip: write: No space left on device",
        "f.zip: write: No space left on device"};
    const varevor::FailureSummary folded = varevor::SummariseFailures(truncated, all);
    EXPECT_EQ(folded.text,
              head +
                  "These files could not be copied:\n  4 files: No space left on device\n"
                  "  d.zip: open: Permission denied\nThe names are under Show Details.\n");
    std::string details;
    for (const std::string& line : all) details += line + "\n";
    EXPECT_EQ(folded.details, details);

    // A message without a failure list stays as it is.
    EXPECT_EQ(varevor::SummariseFailures("4 files copied have been copied to /d\n", all).text,
              "4 files copied have been copied to /d\n");
}

}  // namespace
}  // namespace varevor_gui_test
