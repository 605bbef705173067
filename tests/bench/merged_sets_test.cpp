// SPDX-License-Identifier: GPL-3.0-or-later
// The merged archive collections of the archive benchmark: the counts asked
// for, one archive per game whose dumps all carry its title, and archives
// that the program's own reader lists and extracts as merged ones.

#include "bench/merged_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bench/archive_writer.h"
#include "bench/dump_contents.h"
#include "bench/name_lists.h"
#include "engine/archive_names.h"
#include "engine/case_fold.h"
#include "run/archive/archive_contents.h"
#include "run/archive/archive_members.h"
#include "run/archive/archive_reader.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using varevor::bench::MergedCollection;
using varevor::bench::MergedDump;
using varevor::bench::MergedGame;

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(varevor::FoldCase(c));
    return folded;
}

std::string WithoutExtension(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::vector<varevor::bench::NameList> GoodToolsLists() {
    std::vector<varevor::bench::NameList> lists;
    for (const std::string& id : varevor::bench::KnownNameLists()) {
        if (id.rfind("goodtools-", 0) != 0) continue;
        lists.emplace_back();
        std::string error;
        EXPECT_TRUE(varevor::bench::ReadNameList(VAREVOR_BENCH_DATA_DIR, id, lists.back(), error))
            << error;
    }
    return lists;
}

TEST(MergedSets, HoldTheCountsAskedForOneGamePerArchive) {
    const std::vector<varevor::bench::NameList> read = GoodToolsLists();
    std::vector<const varevor::bench::NameList*> lists;
    for (const varevor::bench::NameList& list : read) lists.push_back(&list);
    const struct {
        const char* what;
        int archives;
        int members;
        long dumps;
        bool derived;  // whether dumps beyond the lists' are needed
    } cases[] = {
        {"more dumps than the lists hold", 2000, 10000, 10000, true},
        {"fewer dumps than the games hold", 300, 600, 600, false},
        {"fewer dumps than games: one each", 50, 20, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        varevor::bench::Random random(5);
        const MergedCollection plan =
            varevor::bench::PlanMergedSets(lists, {c.archives, c.members}, random);
        ASSERT_EQ(plan.games.size(), static_cast<std::size_t>(c.archives));
        EXPECT_EQ(plan.listedDumps + plan.derivedDumps, c.dumps);
        EXPECT_EQ(plan.derivedDumps > 0, c.derived);

        std::set<std::string> titles;
        long dumps = 0;
        int single = 0;
        for (const MergedGame& game : plan.games) {
            EXPECT_TRUE(titles.insert(Folded(game.title)).second) << "two archives " << game.title;
            EXPECT_FALSE(game.dumps.empty()) << game.title;
            single += game.dumps.size() == 1 ? 1 : 0;
            std::set<std::string> names;
            for (const MergedDump& dump : game.dumps) {
                ++dumps;
                EXPECT_TRUE(names.insert(Folded(dump.name)).second) << "twice: " << dump.name;
                // Letter case aside: "Bouken Jima" and "Bouken jima" are one game.
                EXPECT_EQ(Folded(varevor::bench::GameTitle(WithoutExtension(dump.name))),
                          Folded(game.title))
                    << dump.name;
                EXPECT_EQ(dump.name.substr(dump.name.rfind('.') + 1),
                          varevor::bench::DumpExtension(game.list))
                    << dump.name;
                EXPECT_TRUE(varevor::CanBeRomMember(dump.name)) << dump.name;
                if (dump.derived) {
                    EXPECT_EQ(WithoutExtension(dump.name).back(), ']') << dump.name;
                }
            }
        }
        EXPECT_EQ(dumps, c.dumps);
        EXPECT_EQ(single, plan.singleDumpGames);
    }
}

TEST(MergedSets, TheSameSeedGivesTheSameCollection) {
    const std::vector<varevor::bench::NameList> read = GoodToolsLists();
    const std::vector<const varevor::bench::NameList*> lists = {&read[0], &read[1]};
    const auto names = [&lists](uint64_t seed) {
        varevor::bench::Random random(seed);
        std::vector<std::string> all;
        for (const MergedGame& game :
             varevor::bench::PlanMergedSets(lists, {400, 2500}, random).games) {
            for (const MergedDump& dump : game.dumps) all.push_back(game.title + "/" + dump.name);
        }
        return all;
    };
    EXPECT_EQ(names(3), names(3));
    EXPECT_NE(names(3), names(4));
}

TEST(MergedSets, ArchivesAreMergedOnesToTheProgramsReader) {
    varevor_test::TempFolder folder;
    const std::string image = varevor::bench::GameImage(8192, 11);
    std::vector<varevor::bench::ArchiveEntry> entries;
    long long dumpBytes = 0;
    for (const char* name :
         {"Aero Blasters (J).pce", "Aero Blasters (U) [!].pce", "Aero Blasters (U) [b1].pce"}) {
        entries.push_back({name,
                           varevor::bench::DumpOf(image, static_cast<int>(entries.size()), 11),
                           1104537600});
        dumpBytes += static_cast<long long>(entries.back().bytes.size());
    }
    EXPECT_EQ(entries[0].bytes, image);
    EXPECT_NE(entries[1].bytes, image);
    EXPECT_NE(entries[1].bytes, entries[2].bytes);

    const struct {
        varevor::bench::ArchiveFormat format;
        double mostOfDumps;  // the archive's size at most this share of the dumps'
    } formats[] = {
        // Each member compressed on its own: code-like bytes shrink, but
        // far from to nothing.
        {varevor::bench::ArchiveFormat::Zip, 0.9},
        // One solid stream: the dumps' shared bytes are stored once.
        {varevor::bench::ArchiveFormat::SevenZip, 0.4},
    };
    for (const auto& f : formats) {
        const std::string extension = varevor::bench::ArchiveFormatExtension(f.format);
        SCOPED_TRACE(extension);
        const fs::path path = folder.path() / ("Aero Blasters." + extension);
        std::string error;
        ASSERT_TRUE(varevor::bench::WriteArchive(path.string(), f.format, entries, error)) << error;
        const auto size = static_cast<double>(fs::file_size(path));
        EXPECT_LT(size, f.mostOfDumps * static_cast<double>(dumpBytes));
        EXPECT_GT(size, 0.1 * static_cast<double>(image.size()));

        const varevor::ArchiveListing listing = varevor::ListArchive(path.string());
        ASSERT_TRUE(listing.ok()) << listing.error;
        ASSERT_EQ(listing.members.size(), entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            EXPECT_EQ(listing.members[k].name, entries[k].name);
            EXPECT_EQ(listing.members[k].size, entries[k].bytes.size());
            EXPECT_EQ(listing.members[k].modified, entries[k].modified);
            EXPECT_TRUE(listing.members[k].regularFile);
            EXPECT_FALSE(listing.members[k].encrypted);
        }
        EXPECT_TRUE(varevor::ReadArchiveContents(path.string()).IsMerged());

        const fs::path out = folder.Make("out-" + extension);
        const varevor::MemberWriteStatus status =
            varevor::ExtractMember(path.string(), entries[2].name, out.string(), entries[2].name);
        ASSERT_EQ(status.result, varevor::MemberWriteResult::Written) << status.error;
        std::ifstream written(out / entries[2].name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), entries[2].bytes);
    }
}

// A solid 7z is one compressed stream: reaching a member means reading
// through the ones before it. libarchive's skip over a member inside the
// stream fails on some sound archives, so every member here is extracted
// alone, behind the others, from many archives of the benchmark's kind.
TEST(MergedSets, TheLastMemberOfASolidArchiveExtractsAlone) {
    varevor_test::TempFolder folder;
    const fs::path out = folder.Make("out");
    int archives = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const std::string image = varevor::bench::GameImage(std::size_t{2048} << (seed % 3), seed);
        std::vector<varevor::bench::ArchiveEntry> entries;
        const int dumps = 5 + static_cast<int>(seed % 7);
        for (int d = 0; d < dumps; ++d) {
            entries.push_back({"Double Dungeons (U) [b" + std::to_string(d + 1) + "].pce",
                               varevor::bench::DumpOf(image, d, seed), 1104537600});
        }
        const fs::path path = folder.path() / ("Game " + std::to_string(seed) + ".7z");
        std::string error;
        ASSERT_TRUE(varevor::bench::WriteArchive(
            path.string(), varevor::bench::ArchiveFormat::SevenZip, entries, error))
            << error;
        const std::string& last = entries.back().name;
        const std::string written = std::to_string(seed) + ".pce";
        const varevor::MemberWriteStatus status =
            varevor::ExtractMember(path.string(), last, out.string(), written);
        ASSERT_EQ(status.result, varevor::MemberWriteResult::Written)
            << path << ": " << status.error;
        std::ifstream in(out / written, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, entries.back().bytes) << path;
        ++archives;
    }
    EXPECT_EQ(archives, 300);
}

}  // namespace
