// SPDX-License-Identifier: GPL-3.0-or-later
// How a scan reads the archives it looks into: on several threads, each
// once, one-file zips from their last bytes, and with the same candidates,
// order, counts and sentences as listing every archive through libarchive
// gives, the sentences in the directory's order. A cancelled run reads no
// further archive.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/archive_options.h"
#include "engine/case_fold.h"
#include "run/archive/archive_contents.h"
#include "run/cancel_token.h"
#include "run/run_driver.h"
#include "run/scan/scan.h"
#include "run/worker_threads.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::ArchiveContents;
using varevor::ArchiveMode;
using varevor::ArchiveOptions;
using varevor::ArchiveReading;
using varevor::ScanResult;

std::string Optional(const std::optional<std::uint64_t>& value) {
    return value ? std::to_string(*value) : "-";
}
std::string Optional(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "-";
}

// Everything a scan result says, one line per candidate and per sentence.
std::string Describe(const ScanResult& result) {
    std::string text;
    for (const varevor::Candidate& c : result.candidates) {
        text += c.name + " | " + std::string(c.Extra().container) + " | kind " +
                std::to_string(static_cast<int>(c.kind)) + " | " + Optional(c.Extra().memberSize) +
                " | " + Optional(c.Extra().memberModified) + " | " +
                std::string(c.Extra().problem) + "\n";
    }
    const varevor::PassedOver& over = result.passedOver;
    text += "stored " + std::to_string(result.stored) + ", skipped " +
            std::to_string(result.skipped) + ", other files " + std::to_string(over.otherFiles) +
            ", other members " + std::to_string(over.otherMembers) + ", other containers " +
            std::to_string(over.otherContainers) + ", unreadable " +
            std::to_string(result.unreadableArchives) + "\n";
    for (const std::string& problem : result.problems) text += problem + "\n";
    return text;
}

ScanResult ScanWith(const fs::path& directory, const ArchiveOptions& archives,
                    const ArchiveReading& reading = {}) {
    varevor::SourceListing listing = varevor::ListSource(directory.string());
    return varevor::TakeCandidates(Taking({"zip", "7z", "sms", "pce", "z?p"}), listing, archives,
                                   reading);
}

const std::vector<std::string> kOrder{"zip", "7z", ""};
const std::vector<std::string> kLooseFirst{"", "7z", "zip"};

const ArchiveOptions kModes[] = {
    {ArchiveMode::Whole, {}},      {ArchiveMode::Whole, kOrder},       {ArchiveMode::Merged, {}},
    {ArchiveMode::Merged, kOrder}, {ArchiveMode::Merged, kLooseFirst},
};

void OneFileZip(const fs::path& path, const std::string& member) {
    MakeArchive(path, ArchiveMaker::LibarchiveZip, {{member, DistinctContents(member, 300)}});
}

// A zip cut short, and bytes that are no archive under a zip's name.
void DamagedZips(const fs::path& directory, const std::string& stem) {
    OneFileZip(directory / (stem + ".zip"), stem + ".sms");
    const std::string whole = ReadFile(directory / (stem + ".zip"));
    WriteFile(directory / (stem + ".zip"), whole.substr(0, whole.size() - 30));
    WriteFile(directory / (stem + " [b1].zip"), "PK\x03\x04 not a zip at all");
}

struct Collection {
    const char* label;
    std::function<void(const fs::path&)> make;
};

const Collection kCollections[] = {
    {"one-file zips named as their dump and not",
     [](const fs::path& d) {
         OneFileZip(d / "Alex Kidd (UE) [!].zip", "Alex Kidd (UE) [!].sms");
         OneFileZip(d / "Wonder Boy (UE).zip", "wb.sms");
         WriteFile(d / "Wonder Boy (UE).sms", "loose");
         OneFileZip(d / "Shinobi (UE).zip", "SHINOBI (ue).SMS");
         WriteFile(d / "Shinobi (UE).sms", "loose");
     }},
    {"merged zips",
     [](const fs::path& d) {
         MakeArchive(d / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                     FilesNamed({"Aero Blasters (J).pce", "Aero Blasters (U).pce", "readme.txt"}));
         WriteFile(d / "Aero Blasters (U).pce", "loose");
         MakeArchive(d / "Air Zonk.zip", ArchiveMaker::LibarchiveZip,
                     FilesNamed({"Air Zonk (U).pce", "Air Zonk (U).cue"}));
     }},
    {"a zip and a 7z of one dump",
     [](const fs::path& d) {
         OneFileZip(d / "Golvellius (UE).zip", "Golvellius (UE).sms");
         MakeArchive(d / "Golvellius (UE).7z", ArchiveMaker::Libarchive7z,
                     {{"Golvellius (UE).sms", "same"}});
     }},
    {"a zip beside the loose file",
     [](const fs::path& d) {
         OneFileZip(d / "Ys (UE).zip", "Ys (UE).sms");
         WriteFile(d / "Ys (UE).sms", "loose");
     }},
    {"damaged zips",
     [](const fs::path& d) {
         DamagedZips(d, "Zillion (UE)");
         WriteFile(d / "Zillion (UE).sms", "loose");
     }},
    {"a zip named as a dump that holds two files",
     [](const fs::path& d) {
         MakeArchive(d / "Penguin Land (UE) [!].zip", ArchiveMaker::LibarchiveZip,
                     FilesNamed({"Penguin Land (UE) [!].sms", "Penguin Land (J).sms"}));
         WriteFile(d / "Penguin Land (J).sms", "loose");
         WriteFile(d / "Penguin Land (UE) [!].sms", "loose");
     }},
    {"three hundred zips, every tenth damaged",
     [](const fs::path& d) {
         for (int k = 0; k < 300; ++k) {
             const std::string stem = "Game " + std::to_string(k) + " (U)";
             if (k % 10 == 3) {
                 DamagedZips(d, stem);
             } else {
                 OneFileZip(d / (stem + ".zip"), stem + ".sms");
             }
             if (k % 7 == 0) WriteFile(d / (stem + ".sms"), "loose");
         }
     }},
};

// The scan gives for every collection and every way of taking archives
// what listing each archive through libarchive gives.
TEST(ArchiveReading, GivesWhatListingEveryArchiveThroughLibarchiveGives) {
    for (const Collection& collection : kCollections) {
        SCOPED_TRACE(collection.label);
        const TempFolder folder;
        collection.make(folder.path());
        for (const ArchiveOptions& archives : kModes) {
            SCOPED_TRACE(std::string(varevor::ArchiveModeName(archives.mode)) + ", " +
                         std::to_string(archives.containers.size()) + " containers");
            const ScanResult reference =
                ScanWith(folder.path(), archives, ArchiveReading{varevor::ListArchiveContents});
            EXPECT_EQ(Describe(ScanWith(folder.path(), archives)), Describe(reference));
        }
    }
}

// Every archive a read saw, for the tests below.
std::atomic<int> g_reads{0};
varevor::CancelToken g_cancel;
int g_cancelAfter = 0;

ArchiveContents CountedRead(const std::string& path) {
    if (++g_reads == g_cancelAfter) g_cancel.Cancel();
    return varevor::ReadArchiveContents(path);
}

// Each archive is read once, also where two extension slots take it, and
// only where archives are looked into; the sentences on those that cannot
// be read come in the directory's order, as one thread would say them.
TEST(ArchiveReading, ReadsEachArchiveOnceAndSaysThemInOrder) {
    const TempFolder folder;
    kCollections[6].make(folder.path());
    std::set<std::string> damaged;
    for (int k = 3; k < 300; k += 10) {
        damaged.insert("Game " + std::to_string(k) + " (U).zip");
        damaged.insert("Game " + std::to_string(k) + " (U) [b1].zip");
    }
    // Taken whole with a container order, only the zips that share their
    // name before the extension with another file are opened: the order
    // cannot choose for the others.
    std::map<std::string, int> stems;
    for (const std::string& name : ListingOrder(folder.path())) {
        ++stems[varevor::Folded(name.substr(0, name.rfind('.')))];
    }
    const auto shared = [&stems](const std::string& zip) {
        return stems[varevor::Folded(zip.substr(0, zip.size() - 4))] > 1;
    };
    int archives = 0;
    int sharing = 0;
    std::vector<std::string> expected;         // in the directory's order
    std::vector<std::string> expectedSharing;  // of those, the zips opened by name
    for (const std::string& name : ListingOrder(folder.path())) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".zip") != 0) continue;
        ++archives;
        if (shared(name)) ++sharing;
        if (damaged.count(name) == 0) continue;
        expected.push_back(name);
        if (shared(name)) expectedSharing.push_back(name);
    }
    ASSERT_GT(sharing, 0);
    ASSERT_LT(sharing, archives);
    const struct {
        ArchiveOptions archives;
        int reads;
        std::vector<std::string> said;
    } cases[] = {
        {{ArchiveMode::Whole, {}}, 0, {}},
        {{ArchiveMode::Whole, kOrder}, sharing, expectedSharing},
        {{ArchiveMode::Merged, {}}, archives, expected},
    };
    for (const auto& c : cases) {
        g_reads = 0;
        const ScanResult result = ScanWith(folder.path(), c.archives, ArchiveReading{CountedRead});
        EXPECT_EQ(g_reads.load(), c.reads);
        std::vector<std::string> said;
        for (const std::string& problem : result.problems) {
            const std::size_t name = problem.rfind('/') + 1;
            said.push_back(problem.substr(name, problem.find(".zip: ", name) + 4 - name));
        }
        EXPECT_EQ(said, c.said);
    }
}

// A cancel stops the reading: the threads take no further archive, and
// the scan reads none of those left.
TEST(ArchiveReading, ReadsNoFurtherArchiveOnceCancelled) {
    const TempFolder folder;
    for (int k = 0; k < 400; ++k)
        WriteFile(folder.path() / ("Game " + std::to_string(k) + ".zip"), "x");
    g_reads = 0;
    g_cancel.Reset();
    g_cancelAfter = 10;
    const ScanResult result =
        ScanWith(folder.path(), {ArchiveMode::Merged, {}}, ArchiveReading{CountedRead, &g_cancel});
    // Each thread may have started one read when the tenth cancelled.
    EXPECT_LE(g_reads.load(), 10 + varevor::FileSystemThreads());
    EXPECT_EQ(result.problems.size(), static_cast<std::size_t>(g_reads.load()));
    EXPECT_EQ(result.candidates.size(), 800u);  // each taken by two slots, none lost
    g_cancel.Reset();
    g_cancelAfter = 0;
}

// Cancelled at its first status line, a run reads none of its archives.
TEST_F(RunTest, ACancelledRunReadsNoArchive) {
    for (int k = 0; k < 100; ++k) WriteFile(source / ("Game " + std::to_string(k) + ".zip"), "x");
    context.settings.optionStruct = Taking({"zip"});
    context.scan.archives = {ArchiveMode::Merged, kOrder};
    ui.cancelAtEventCall = 1;

    varevor::PerformCopy(context);

    EXPECT_TRUE(context.outcome.cancelled);
    EXPECT_EQ(context.outcome.unreadableArchives, 0);
    EXPECT_TRUE(context.outcome.scanProblems.empty());
}

}  // namespace
}  // namespace varevor_test
