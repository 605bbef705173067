// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes the summary gives for the chosen candidates: every file of a
// chosen disc counts, in a folder of thousands of files as in a small one,
// and a file that is not there is counted as unknown, not as zero bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/candidates.h"
#include "run/report/run_summary.h"
#include "tests/support/fixture_files.h"

namespace {

using namespace varevor_test;

// A disc of `tracks` track files, each of its own size, in `directory`
// below `root`; returns its bytes.
std::uint64_t WriteDisc(const fs::path& root, const std::string& directory, const std::string& game,
                        int tracks, varevor::Candidate& disc) {
    std::uint64_t bytes = 0;
    disc = varevor::Candidate{game + ".cue", directory};
    disc.kind = varevor::CandidateKind::DiscSheet;
    const std::string sheet = "FILE \"" + game + ".bin\" BINARY\n";
    WriteFile(root / directory / disc.name, sheet);
    bytes += sheet.size();
    for (int t = 1; t <= tracks; ++t) {
        const std::string track = game + " (Track " + std::to_string(t) + ").bin";
        const std::string contents(static_cast<std::size_t>(t * 7 + game.size()), 'x');
        WriteFile(root / directory / track, contents);
        disc.EditExtra().companions.push_back(track);
        bytes += contents.size();
    }
    return bytes;
}

TEST(ChosenSizes, EveryFileOfTheChosenDiscsCountsWhateverTheFolderHolds) {
    TempFolder temp;
    const fs::path root = temp.Make("source");
    fs::create_directories(root / "Sega - Saturn");
    std::vector<varevor::Candidate> candidates;
    std::vector<int32_t> winners;
    std::uint64_t expected = 0;
    // 300 discs of 4 tracks in the root (1,500 files, far more than one
    // thread's share) and 3 in a subfolder; every other disc is chosen.
    for (int d = 0; d < 303; ++d) {
        const std::string directory = d < 300 ? "" : "Sega - Saturn";
        varevor::Candidate disc;
        const std::uint64_t bytes =
            WriteDisc(root, directory, "Game " + std::to_string(d), 4, disc);
        if (d % 2 == 0) {
            winners.push_back(static_cast<int32_t>(candidates.size()));
            expected += bytes;
        }
        candidates.push_back(disc);
    }

    const varevor::ChosenSizes sizes =
        varevor::SizeOfChosenFiles(candidates, winners, root.string());
    EXPECT_EQ(sizes.bytes, expected);
    EXPECT_EQ(sizes.unknown, 0);

    // Tracks gone since the scan are unknown, one each, wherever they were.
    fs::remove(root / "Game 0 (Track 1).bin");
    fs::remove(root / "Game 298 (Track 4).bin");
    fs::remove(root / "Sega - Saturn" / "Game 302 (Track 2).bin");
    const varevor::ChosenSizes after =
        varevor::SizeOfChosenFiles(candidates, winners, root.string());
    EXPECT_EQ(after.unknown, 3);
    EXPECT_EQ(after.bytes, expected - (1 * 7 + 6) - (4 * 7 + 8) - (2 * 7 + 8));
}

}  // namespace
