// SPDX-License-Identifier: GPL-3.0-or-later
// What a run says it passed over: the sentence every output shares, the
// warning of a run that found nothing, and a run whose scan could not read
// a folder below the source.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run/report/passed_over_text.h"
#include "run/run_driver.h"
#include "tests/run/listing_faults.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::LookFurther;
using varevor::PassedOver;

// The first text says how to enter folders, the second where extensions are enabled. Either may be
// empty, and the advice that needs it is then left out.
const LookFurther kCommandLine{"--recursive", "the extension table"};

// The total is passed on its own and not summed from the map, so a case has to keep the two in
// step, as in 218 + 2 + 3 + 2 + 1 = 226. Extensions are written without their dot, and the empty
// key counts files that have none.
PassedOver Counts(int files, std::map<std::string, int> extensions, int folders, int sheetFiles) {
    PassedOver passedOver;
    passedOver.otherFiles = files;
    passedOver.extensions = std::move(extensions);
    passedOver.subdirectories = folders;
    passedOver.referencedFiles = sheetFiles;
    return passedOver;
}

// Starts from Counts with no other files and no folders, so a case built here shows the archive
// clauses alone or, with the third argument, followed by the sheet files.
PassedOver Members(int otherMembers, int otherContainers, int sheetFiles = 0) {
    PassedOver passedOver = Counts(0, {}, 0, sheetFiles);
    passedOver.otherMembers = otherMembers;
    passedOver.otherContainers = otherContainers;
    return passedOver;
}

// Unreadable folders are a field of their own because PassedOverText takes their number as a
// separate argument, not as part of PassedOver.
struct TextCase {
    const char* what;
    PassedOver passedOver;
    int unreadable;
    LookFurther hints;
    std::string text;
};

// A kind with a count of zero gives no clause, and all zeros give an empty string. Clauses are
// joined by commas; the files named by sheets come last, after a semicolon, since they do travel
// with their sheets.
TEST(PassedOverText, CountsEveryKindOnceInOneLine) {
    // In the case of many extensions, 218 .7z and 3 .txt lead. The empty extension and nfo tie at
    // 2, the empty name sorts first and takes the third place, and nfo with jpg makes the 3 of
    // other extensions.
    const std::vector<TextCase> cases = {
        {"nothing", PassedOver(), 0, kCommandLine, ""},
        {"one file", Counts(1, {{"7z", 1}}, 0, 0), 0, kCommandLine,
         "1 file whose extension is not enabled (1 .7z)"},
        // The three most common, ties in name order, the rest counted.
        {"many extensions",
         Counts(226, {{"7z", 218}, {"", 2}, {"txt", 3}, {"nfo", 2}, {"jpg", 1}}, 0, 0), 0,
         kCommandLine,
         "226 files whose extension is not enabled (218 .7z, 3 .txt, 2 without an extension, "
         "3 of other extensions)"},
        {"one other extension",
         Counts(4, {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, 0, 0),
         0,
         {},
         "4 files whose extension is not enabled (1 .a, 1 .b, 1 .c, 1 of another extension)"},
        {"one folder, command line", Counts(0, {}, 1, 0), 0, kCommandLine,
         "1 folder not entered (--recursive enters it)"},
        {"folders, desktop",
         Counts(0, {}, 3, 0),
         0,
         {"\"Include subfolders\"", ""},
         "3 folders not entered (\"Include subfolders\" enters them)"},
        {"folders, no hint", Counts(0, {}, 3, 0), 0, {}, "3 folders not entered"},
        {"unreadable folder", PassedOver(), 1, kCommandLine, "1 folder that could not be read"},
        {"sheet files only", Counts(0, {}, 0, 607), 0, kCommandLine,
         "607 files named by sheets, which travel with them"},
        {"one sheet file", Counts(0, {}, 0, 1), 0, kCommandLine,
         "1 file named by a sheet, which travels with it"},
        {"everything", Counts(218, {{"7z", 218}}, 3, 607), 2, kCommandLine,
         "218 files whose extension is not enabled (218 .7z), 3 folders not entered (--recursive "
         "enters them), 2 folders that could not be read; 607 files named by sheets, which "
         "travel with them"},
        // What merged archives leave out: files in folders of an archive
        // or no ROMs, and dumps taken from another container.
        {"archive members", Members(1, 0), 0, kCommandLine,
         "1 file in a merged archive not taken (notes, pictures, files in folders of an "
         "archive)"},
        {"other containers", Members(0, 1), 0, kCommandLine,
         "1 dump left out for the same dump in a preferred container"},
        {"both, before the sheet files", Members(3, 2, 607), 0, kCommandLine,
         "3 files in merged archives not taken (notes, pictures, files in folders of an "
         "archive), 2 dumps left out for the same dumps in preferred containers; 607 files "
         "named by sheets, which travel with them"},
        // A file name may hold a line feed after its last dot.
        {"line feed in an extension",
         Counts(1, {{"z\nip", 1}}, 0, 0),
         0,
         {},
         "1 file whose extension is not enabled (1 .z\\nip)"},
    };
    // The text of the case is added to a failure, as the loop reports every mismatch from the same
    // line.
    for (const TextCase& c : cases) {
        EXPECT_EQ(varevor::PassedOverText(c.passedOver, c.unreadable, c.hints), c.text) << c.what;
    }
}

// The text is empty when something was found, whatever was passed over, and also when nothing was
// passed over. Otherwise the first line says what was passed over, and a second gives advice if
// there is any to give.
TEST(NothingFoundText, SaysWhatWasPassedOverAndWhatWouldFindIt) {
    struct FoundCase {
        const char* what;
        int found;
        PassedOver passedOver;
        LookFurther hints;
        std::string text;
    };
    // Each half of the advice needs both a count and its hint: "only folders" has the hint
    // "Options" but no files, so extensions aren't mentioned. Whichever half comes first takes the
    // capital letter, as "Enable" does in "only files".
    const std::vector<FoundCase> cases = {
        {"found some", 2, Counts(1, {{"7z", 1}}, 1, 0), kCommandLine, ""},
        {"empty source", 0, PassedOver(), kCommandLine, ""},
        {"archives and a folder", 0, Counts(2, {{"7z", 2}}, 1, 0), kCommandLine,
         "Found no file to sort in /roms. Passed over: 2 files whose extension is not enabled "
         "(2 .7z), 1 folder not entered (--recursive enters it)\n"
         "Sort with --recursive to look into the folders; enable their extensions in the "
         "extension table to sort the files\n"},
        {"only folders",
         0,
         Counts(0, {}, 2, 0),
         {"\"Include subfolders\"", "Options"},
         "Found no file to sort in /roms. Passed over: 2 folders not entered (\"Include "
         "subfolders\" enters them)\n"
         "Sort with \"Include subfolders\" to look into the folders\n"},
        {"only files", 0, Counts(1, {{"", 1}}, 0, 0), kCommandLine,
         "Found no file to sort in /roms. Passed over: 1 file whose extension is not enabled "
         "(1 without an extension)\n"
         "Enable their extensions in the extension table to sort the files\n"},
        {"no hints",
         0,
         Counts(1, {{"7z", 1}}, 1, 0),
         {},
         "Found no file to sort in /roms. Passed over: 1 file whose extension is not enabled "
         "(1 .7z), 1 folder not entered\n"},
    };
    for (const auto& c : cases) {
        // The 0 is the number of unreadable folders; the path is simply repeated in the sentence.
        EXPECT_EQ(varevor::NothingFoundText(c.found, c.passedOver, 0, "/roms", c.hints), c.text)
            << c.what;
    }
}

using Messages = std::vector<std::pair<std::string, std::string>>;

// A folder below the source that cannot be read is said before the copy,
// and counted where the run says what it passed over; the rest of the
// collection is sorted and copied.
TEST_F(RunTest, FolderBelowTheSourceThatCannotBeReadIsAWarningAndCounted) {
    const listing_faults::Scope faults;
    AddRoms({"Alpha (U).zip"});
    // Beta lies inside the failing folder and Alpha beside it, so the snapshot below can tell what
    // was lost from what was still copied.
    const fs::path failing = source / "Failing";
    fs::create_directories(failing);
    WriteFile(failing / "Beta (U).zip", "beta");
    // EIO is the error whose text, "Input/output error", ends the expected warning.
    listing_faults::FailReadingAfter(failing.string(), 2, EIO);
    context.scan.recursive = true;

    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.unreadableDirectories, 1);
    // Comparing the whole list also fixes the order, the warning before the completion message,
    // and rules out any further message.
    EXPECT_EQ(ui.messages, Messages({{"Warning", "Could not read the directory " +
                                                     failing.string() + ": Input/output error\n"},
                                     {"Copy Complete", CopyCompleteText(1)}}));
    EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Alpha (U).zip"}));
    const std::vector<std::string> log = SplitLines(ReadFile(data / "varevor.log"));
    // Asserted, because the next line reads the second entry.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "Passed over: 1 folder that could not be read");
}

// Archives that cannot be read are named in the warnings up to a bound and
// the rest counted in one line; the log names every one.
TEST_F(RunTest, ArchivesThatCannotBeReadAreNamedUpToABoundAndAllInTheLog) {
    // Must stay above the 20 warnings that name an archive, or the counting line checked below
    // would not appear. With 25, 20 are named and 5 are counted.
    constexpr int kArchives = 25;
    for (int i = 0; i < kArchives; ++i)
        WriteFile(source / ("Game " + std::to_string(i) + " (U).zip"), "no archive at all");
    // The files are named .zip but hold plain text, so reading them as archives fails; each is
    // then taken whole, as the counting line says.
    context.scan.archives.mode = varevor::ArchiveMode::Merged;
    context.dryRun = true;

    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.unreadableArchives, kArchives);
    // Used on the messages and on the log lines alike, so both have to open with the same words.
    const auto unreadable = [](const std::string& text) {
        return text.rfind("Could not read the archive ", 0) == 0;
    };
    // 20 named archives, one line for the other 5 and the closing dry run message. Asserted, since
    // the checks below index up to 21.
    ASSERT_EQ(ui.messages.size(), 22u);
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(ui.messages[k].first, "Warning");
        EXPECT_TRUE(unreadable(ui.messages[k].second)) << ui.messages[k].second;
    }
    EXPECT_EQ(ui.messages[20],
              std::make_pair(std::string("Warning"),
                             std::string("... and 5 more archives that could not be read, each "
                                         "taken whole (varevor.log names every one)\n")));
    EXPECT_EQ(ui.messages[21].first, "Dry Run");
    const std::vector<std::string> log = SplitLines(ReadFile(data / "varevor.log"));
    // The bound holds for the messages and not for the log: all 25 have their line there.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), unreadable), kArchives);
    // Besides the 25 lines for unreadable archives there are 25 more, as many as there are
    // archives, and the counting line for the other 5 isn't among them.
    EXPECT_EQ(log.size(), static_cast<std::size_t>(2 * kArchives));
}

// Without recursion a folder is only looked into for a game of its name:
// one that cannot be read is a folder passed over, no warning and no
// failure (the desktop program would stop on the warning, the command line
// exit 1). With recursion it stays a warning, as above.
TEST_F(RunTest, FolderThatCannotBeReadIsPassedOverWhenTheRunDoesNotEnterFolders) {
    struct Case {
        bool recursive;
        int unreadable;
        Messages messages;
        std::string passedOver;
    };
    // Stands before the table because the expected warning contains this path.
    const fs::path failing = source / "Failing";
    // The folder is counted under one heading per run: as not entered without recursion, as
    // unreadable with it, and not under both. The log line gives no hint how to enter it.
    const Case cases[] = {
        {false, 0, {{"Copy Complete", CopyCompleteText(1)}}, "Passed over: 1 folder not entered"},
        {true,
         1,
         {{"Warning",
           "Could not read the directory " + failing.string() + ": Input/output error\n"},
          {"Copy Complete", CopyCompleteText(1)}},
         "Passed over: 1 folder that could not be read"},
    };
    AddRoms({"Alpha (U).zip"});
    fs::create_directories(failing);
    WriteFile(failing / "Beta (U).zip", "beta");
    // The source files are made once above; what a run changes or uses up is set anew in each
    // pass.
    for (const Case& c : cases) {
        const listing_faults::Scope faults;
        // Armed in both passes, so the missing warning of the first comes from the run without
        // recursion and not from a folder that happened to be readable.
        listing_faults::FailReadingAfter(failing.string(), 2, EIO);
        // Without this the copy of Alpha from the first pass would still be there and would
        // satisfy the snapshot of the second. remove_all takes the directory itself too, so it is
        // made again.
        fs::remove_all(destination);
        fs::create_directories(destination);
        // Messages pile up in ui across runs, and the comparison below covers the whole list.
        ui.messages.clear();
        context.scan.recursive = c.recursive;

        varevor::PerformCopy(context);

        EXPECT_EQ(context.outcome.unreadableDirectories, c.unreadable) << c.recursive;
        EXPECT_EQ(ui.messages, c.messages) << c.recursive;
        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Alpha (U).zip"})) << c.recursive;
        const std::vector<std::string> log = SplitLines(ReadFile(data / "varevor.log"));
        // Two lines after the second pass as well: the log holds the latest run and doesn't grow
        // from one to the next.
        ASSERT_EQ(log.size(), 2u) << c.recursive;
        EXPECT_EQ(log[1], c.passedOver) << c.recursive;
    }
}

}  // namespace
}  // namespace varevor_test
