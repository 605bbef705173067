// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog of archive listings: a second scan takes the listings from it
// and finds what the first found; a file whose key changed is read again;
// two runs share it; a damaged or unwritable catalog costs the run only the
// reading, and the run says once why.

#include "run/catalog/listing_catalog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/candidates.h"
#include "run/catalog/catalog_store.h"
#include "run/catalog/catalog_upkeep.h"
#include "run/run_driver.h"
#include "run/scan/source_tree.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::ArchiveMode;
using varevor::ListingCatalog;

// What a scan took, in a form two scans can be compared by: each
// candidate with its archive, its member's size and time and its problem.
std::vector<std::string> Taken(const varevor::ScanResult& scan) {
    std::vector<std::string> taken;
    for (const varevor::Candidate& candidate : scan.candidates) {
        taken.push_back(std::string(candidate.Extra().container) + "|" + candidate.name + "|" +
                        std::to_string(candidate.Extra().memberSize.value_or(0)) + "|" +
                        std::to_string(candidate.Extra().memberModified.value_or(0)) + "|" +
                        std::string(candidate.Extra().problem));
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

struct CatalogScan {
    std::vector<std::string> taken;
    std::vector<std::string> problems;
    std::string notice;
    std::size_t served = 0;
    std::size_t read = 0;
};

// One run's scan of merged zips: a catalog of its own over `data`, saved
// at the end as the driver does.
CatalogScan ScanThroughCatalog(const fs::path& source, const fs::path& data) {
    ListingCatalog catalog(data, source.string());
    varevor::ScanOptions options;
    options.archives = {ArchiveMode::Merged, {}};
    options.catalog = &catalog;
    const varevor::ScanResult scan =
        varevor::ScanSourceDirectory(Taking({"zip"}), source.string(), options);
    catalog.Save();
    return {Taken(scan), scan.problems, catalog.notice(), catalog.served(), catalog.read()};
}

std::vector<std::string> Merged(const std::vector<std::string>& dumps, const std::string& archive) {
    std::vector<std::string> taken;
    for (const std::string& dump : dumps) taken.push_back(archive + "|" + dump);
    return taken;
}

// The candidates' archive and name alone.
std::vector<std::string> Names(const std::vector<std::string>& taken) {
    std::vector<std::string> names;
    for (const std::string& line : taken) {
        const std::size_t second = line.find('|', line.find('|') + 1);
        names.push_back(line.substr(0, second));
    }
    std::sort(names.begin(), names.end());
    return names;
}

timespec ModifiedOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mtim;
}

void SetModified(const fs::path& path, timespec when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ListingCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = folder.Make("source");
        data = folder.Make("data");
        MakeArchive(source / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                    FilesNamed(kAeroBlastersDumps));
        MakeArchive(source / "1941.zip", ArchiveMaker::LibarchiveZip, FilesNamed(k1941Dumps));
        // Not an archive at all: its reason is kept and said again.
        WriteFile(source / "Broken.zip", "no zip at all");
    }

    std::vector<std::string> ExpectedNames() const {
        std::vector<std::string> names = Merged(kAeroBlastersDumps, "Aero Blasters.zip");
        for (const std::string& name : Merged(k1941Dumps, "1941.zip")) names.push_back(name);
        names.push_back("|Broken.zip");
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    fs::path source;
    fs::path data;
};

TEST_F(ListingCatalogTest, SecondScanTakesTheListingsFromTheCatalogAndFindsTheSame) {
    const CatalogScan first = ScanThroughCatalog(source, data);
    EXPECT_EQ(first.read, 3u);
    EXPECT_EQ(first.served, 0u);
    EXPECT_EQ(Names(first.taken), ExpectedNames());
    EXPECT_EQ(first.problems.size(), 1u) << "Broken.zip is said";
    EXPECT_TRUE(fs::exists(data / varevor::CATALOG_FILE_NAME));

    const CatalogScan second = ScanThroughCatalog(source, data);
    EXPECT_EQ(second.read, 0u);
    EXPECT_EQ(second.served, 3u);
    EXPECT_EQ(second.taken, first.taken) << "sizes, times and problems as read";
    EXPECT_EQ(second.problems, first.problems);
    EXPECT_EQ(second.notice, "");
}

// A tree walked on several threads asks one catalog from each of them: the
// second walk takes every listing from it and finds what the first found.
TEST_F(ListingCatalogTest, TreeWalkedOnSeveralThreadsSharesOneCatalog) {
    constexpr int kFolders = 12;
    for (int i = 0; i < kFolders; ++i) {
        const fs::path folderPath = source / ("folder " + std::to_string(i));
        fs::create_directories(folderPath);
        MakeArchive(folderPath / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                    FilesNamed(kAeroBlastersDumps));
        MakeArchive(folderPath / "1941.zip", ArchiveMaker::LibarchiveZip, FilesNamed(k1941Dumps));
    }
    const auto walk = [this] {
        ListingCatalog catalog(data, source.string());
        varevor::ScanOptions options;
        options.recursive = true;
        options.archives = {ArchiveMode::Merged, {}};
        options.catalog = &catalog;
        const varevor::ScanResult scan =
            varevor::ScanSourceDirectory(Taking({"zip"}), source.string(), options);
        catalog.Save();
        return std::make_tuple(Taken(scan), catalog.served(), catalog.read(), catalog.notice());
    };
    const auto [firstTaken, firstServed, firstRead, firstNotice] = walk();
    const std::size_t archives = 3 + 2 * kFolders;
    EXPECT_EQ(firstRead, archives);
    EXPECT_EQ(firstNotice, "");
    const auto [secondTaken, secondServed, secondRead, secondNotice] = walk();
    EXPECT_EQ(secondServed, archives);
    EXPECT_EQ(secondRead, 0u);
    EXPECT_EQ(secondTaken, firstTaken);
    EXPECT_EQ(secondNotice, "");
}

// An entry whose members do not read back (a damaged row in a sound
// database) is no entry: that archive is listed again, the others are
// taken from the catalog.
TEST_F(ListingCatalogTest, EntryThatDoesNotReadBackIsListedAgain) {
    const CatalogScan first = ScanThroughCatalog(source, data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(varevor::CatalogPath(data).c_str(), &db), SQLITE_OK);
    const std::string damage = "UPDATE archives SET roms = x'05000000' WHERE path = '" +
                               (source / "1941.zip").string() + "'";
    EXPECT_EQ(sqlite3_exec(db, damage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    const CatalogScan second = ScanThroughCatalog(source, data);
    EXPECT_EQ(second.read, 1u);
    EXPECT_EQ(second.served, 2u);
    EXPECT_EQ(second.taken, first.taken);
    EXPECT_EQ(second.notice, "");
}

// A deleted archive's entry goes at the next run over its collection; the
// entry of an archive in a folder that run does not enter stays.
TEST_F(ListingCatalogTest, EntryOfADeletedArchiveGoesAndOneOutOfSightStays) {
    const fs::path below = source / "below";
    fs::create_directories(below);
    MakeArchive(below / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                FilesNamed(kAeroBlastersDumps));
    {
        ListingCatalog catalog(data, source.string());
        varevor::ScanOptions options;
        options.recursive = true;
        options.archives = {ArchiveMode::Merged, {}};
        options.catalog = &catalog;
        varevor::ScanSourceDirectory(Taking({"zip"}), source.string(), options);
        catalog.Save();
        ASSERT_EQ(catalog.read(), 4u);
    }
    const auto entries = [this] { return varevor::DescribeCatalog(data).summary.entries; };
    ASSERT_EQ(entries(), 4);

    fs::remove(source / "1941.zip");
    const CatalogScan flat = ScanThroughCatalog(source, data);
    EXPECT_EQ(flat.served, 2u);
    EXPECT_EQ(flat.notice, "");
    EXPECT_EQ(entries(), 3) << "1941.zip is forgotten, below/Aero Blasters.zip is kept";
}

// How a file changes: each way changes one part of its key only.
struct Change {
    const char* name;
    // Replaces `archive` by one holding `dumps`; `before` is its time.
    std::function<void(const fs::path& archive, const std::vector<std::string>& dumps,
                       timespec before)>
        apply;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

// Members of equal contents whose names are all as long as before: the
// new archive is as long as the old one.
std::vector<MemberSpec> SameSizeMembers(const std::vector<std::string>& names) {
    std::vector<MemberSpec> members;
    for (const std::string& name : names) members.push_back({name, "the same bytes"});
    return members;
}

const std::vector<std::string> kBefore = {"Aero Blasters (J).pce", "Aero Blasters (U).pce"};
const std::vector<std::string> kAfter = {"Aero Blasters (E).pce", "Aero Blasters (K).pce"};

const Change kChanges[] = {
    {"Size",
     [](const fs::path& archive, const std::vector<std::string>& dumps, timespec before) {
         std::vector<MemberSpec> members = SameSizeMembers(dumps);
         members.push_back({"Aero Blasters (F).pce", "the same bytes"});
         MakeArchive(archive, ArchiveMaker::LibarchiveZipStored, members);
         SetModified(archive, before);
     }},
    {"ModificationTimeByOneNanosecond",
     [](const fs::path& archive, const std::vector<std::string>& dumps, timespec before) {
         // Written in place: the same inode and size, the time one
         // nanosecond later.
         const fs::path made = archive.string() + ".new";
         MakeArchive(made, ArchiveMaker::LibarchiveZipStored, SameSizeMembers(dumps));
         WriteFile(archive, ReadFile(made));
         fs::remove(made);
         before.tv_nsec = before.tv_nsec == 999999999 ? 0 : before.tv_nsec + 1;
         SetModified(archive, before);
     }},
    {"InodeAlone",
     [](const fs::path& archive, const std::vector<std::string>& dumps, timespec before) {
         // A new file renamed over the old one, its time set back.
         const fs::path made = archive.string() + ".new";
         MakeArchive(made, ArchiveMaker::LibarchiveZipStored, SameSizeMembers(dumps));
         SetModified(made, before);
         fs::rename(made, archive);
     }},
};

class ChangedArchive : public ListingCatalogTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedArchive, IsReadAgainAndItsEntryReplaced) {
    const fs::path archive = source / "Aero Blasters.zip";
    MakeArchive(archive, ArchiveMaker::LibarchiveZipStored, SameSizeMembers(kBefore));
    const auto sizeBefore = fs::file_size(archive);
    ASSERT_EQ(ScanThroughCatalog(source, data).read, 3u);

    GetParam().apply(archive, kAfter, ModifiedOf(archive));
    if (std::string(GetParam().name) != "Size") {
        ASSERT_EQ(fs::file_size(archive), sizeBefore);
    }

    const CatalogScan changed = ScanThroughCatalog(source, data);
    EXPECT_EQ(changed.read, 1u);
    EXPECT_EQ(changed.served, 2u);
    std::vector<std::string> names = Names(changed.taken);
    const std::vector<std::string> after = Merged(kAfter, "Aero Blasters.zip");
    for (const std::string& name : after) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    for (const std::string& name : Merged(kBefore, "Aero Blasters.zip")) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name << " is gone";
    }
    // The stale entry was replaced: the next scan takes the new one as is.
    const CatalogScan again = ScanThroughCatalog(source, data);
    EXPECT_EQ(again.read, 0u);
    EXPECT_EQ(again.taken, changed.taken);
}

INSTANTIATE_TEST_SUITE_P(ListingCatalog, ChangedArchive, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Two runs at once over one data directory, each touching an archive
// before every scan so that both keep writing: both find every file, and
// neither is kept from the catalog.
TEST_F(ListingCatalogTest, TwoRunsAtOnceBothFindEverythingAndUseTheCatalog) {
    const std::vector<std::string> expected = ExpectedNames();
    const fs::path archives[] = {source / "Aero Blasters.zip", source / "1941.zip"};
    constexpr int kRounds = 25;
    std::vector<pid_t> children;
    for (int run = 0; run < 2; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int round = 0; round < kRounds; ++round) {
                const timespec when{1600000000 + round * 2 + run, 0};
                const timespec times[2] = {when, when};
                ::utimensat(AT_FDCWD, archives[(round + run) % 2].c_str(), times, 0);
                const CatalogScan scan = ScanThroughCatalog(source, data);
                if (Names(scan.taken) != expected || !scan.notice.empty()) ++failures;
                if (!scan.notice.empty()) std::fprintf(stderr, "%s\n", scan.notice.c_str());
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run went wrong";
    }
    // The run that saved last may have kept a touched archive as it was
    // before the other run touched it again: such an entry is read again,
    // never trusted, and the catalog then holds every archive as it is.
    const CatalogScan after = ScanThroughCatalog(source, data);
    EXPECT_LE(after.read, std::size(archives)) << "both runs' entries are kept";
    EXPECT_EQ(Names(after.taken), expected);
    EXPECT_EQ(ScanThroughCatalog(source, data).read, 0u);
}

// What a damaged catalog file holds.
struct Damage {
    const char* name;
    std::function<void(const fs::path& catalog)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage kDamages[] = {
    {"NotADatabase",
     [](const fs::path& catalog) { WriteFile(catalog, DistinctContents("garbage", 8192)); }},
    {"CorruptPages",
     [](const fs::path& catalog) {
         // A real catalog's header kept, everything after it overwritten.
         std::string bytes = ReadFile(catalog);
         ASSERT_GT(bytes.size(), 200u);
         const std::string garbage = DistinctContents("pages", bytes.size() - 100);
         bytes.replace(100, garbage.size(), garbage);
         WriteFile(catalog, bytes);
     }},
};

class DamagedCatalog : public RunTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCatalog, RunIsRightSaysOnceWhyAndStartsANewCatalog) {
    MakeArchive(source / "Aero Blasters.zip", ArchiveMaker::LibarchiveZip,
                FilesNamed(kAeroBlastersDumps));
    MakeArchive(source / "1941.zip", ArchiveMaker::LibarchiveZip, FilesNamed(k1941Dumps));
    ScanThroughCatalog(source, data);
    const fs::path catalog = data / varevor::CATALOG_FILE_NAME;
    GetParam().apply(catalog);
    const std::string damaged = ReadFile(catalog);

    varevor::SetFieldText(context.settings.optionStruct.extension[0], "zip");
    context.settings.optionStruct.extEnabled[0] = 1;
    context.scan.archives = {ArchiveMode::Merged, {}};
    context.dryRun = true;
    varevor::PerformCopy(context);

    EXPECT_EQ(context.outcome.found,
              static_cast<int>(kAeroBlastersDumps.size() + k1941Dumps.size()));
    int said = 0;
    for (const auto& [title, text] : ui.messages) {
        if (text.find("catalog") == std::string::npos) continue;
        ++said;
        EXPECT_NE(text.find("was damaged"), std::string::npos) << text;
        EXPECT_NE(text.find("moved to " + catalog.string() + ".damaged"), std::string::npos)
            << text;
    }
    EXPECT_EQ(said, 1) << "said once";
    EXPECT_EQ(ReadFile(catalog.string() + ".damaged"), damaged) << "moved aside as it was";
    EXPECT_EQ(ScanThroughCatalog(source, data).read, 0u) << "the new catalog holds this run's";
}

INSTANTIATE_TEST_SUITE_P(ListingCatalog, DamagedCatalog, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A data directory the run cannot write (as "nobody", since the tests run
// as root), with or without a catalog in it already: the run finds
// everything and says once that the catalog was not used.
TEST_F(ListingCatalogTest, UnwritableDataDirectoryCostsOnlyTheReading) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a catalog already there" : "no catalog yet");
        if (existing) {
            ASSERT_EQ(ScanThroughCatalog(source, data).read, 3u);
        }
        fs::permissions(folder.path(), fs::perms(0755));
        fs::permissions(data, fs::perms(0555));
        const std::vector<std::string> expected = ExpectedNames();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
            const CatalogScan scan = ScanThroughCatalog(source, data);
            const bool said = scan.notice.rfind("Could not use the catalog ", 0) == 0;
            if (!said) std::fprintf(stderr, "notice: \"%s\"\n", scan.notice.c_str());
            ::_exit(Names(scan.taken) == expected && scan.read == 3 && said ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        fs::permissions(data, fs::perms(0755));
    }
}

// A full disk while the catalog is written: the run keeps what it read.
TEST_F(ListingCatalogTest, FullDiskKeepsTheRunRightAndSaysWhy) {
    CatalogScan scan;
    {
        FileSizeCap cap(1024);
        if (!cap.active()) GTEST_SKIP() << "cannot cap the file size";
        scan = ScanThroughCatalog(source, data);
    }
    EXPECT_EQ(Names(scan.taken), ExpectedNames());
    EXPECT_NE(scan.notice.find("catalog"), std::string::npos) << scan.notice;
    EXPECT_EQ(ScanThroughCatalog(source, data).notice, "") << "usable again with room";
}

}  // namespace
}  // namespace varevor_test
