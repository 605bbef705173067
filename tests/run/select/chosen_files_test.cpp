// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen files looked over before anything is written: two that would
// take one name in the destination (the later is set aside and named, never
// written or counted), and a chosen file that cannot be read (warned of
// before the user decides, and replaced in the copy by the next file of its
// game that can be read).

#include "run/select/chosen_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/text_field.h"
#include "run/report/run_report.h"
#include "run/run_driver.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/run_test_support.h"

namespace varevor_test {
namespace {

using varevor::Candidate;
using varevor::CandidateKind;
using varevor::MemberRepack;

Candidate Member(const std::string& archive, const std::string& name, const std::string& dir = {}) {
    Candidate candidate(name, dir);
    candidate.kind = CandidateKind::ArchiveMember;
    candidate.EditExtra().container = archive;
    return candidate;
}

Candidate Sheet(const std::string& name, std::vector<std::string> tracks) {
    Candidate candidate(name);
    candidate.kind = CandidateKind::DiscSheet;
    candidate.EditExtra().companions = std::move(tracks);
    return candidate;
}

Candidate Folder(const std::string& name) {
    Candidate candidate(name);
    candidate.kind = CandidateKind::GameFolder;
    return candidate;
}

// Which winners are set aside, as the file system compares names: byte for
// byte, per directory, with what an entry is made of (two sheets naming one
// track file make one entry of one file, no clash).
TEST(SetAsideSameNames, LaterWinnerOfAnotherFilesNameIsSetAside) {
    const struct {
        const char* label;
        std::vector<Candidate> winners;
        MemberRepack repack;
        std::vector<bool> setAside;
    } cases[] = {
        {"one member name in two archives",
         {Member("Z.zip", "Z (U) (Disc 1).pce"), Member("Z (Alt).zip", "Z (U) (Disc 1).pce"),
          Member("Z.zip", "Z (U) (Disc 2).pce")},
         MemberRepack::None,
         {false, true, false}},
        {"a member and a loose file of its name",
         {Candidate("Q (U).pce"), Member("Q.7z", "Q (U).pce")},
         MemberRepack::None,
         {false, true}},
        {"a repacked member and an archive taken whole",
         {Candidate("Q (U).zip"), Member("Q.7z", "Q (U).pce")},
         MemberRepack::Zip,
         {false, true}},
        {"the same two without repacking",
         {Candidate("Q (U).zip"), Member("Q.7z", "Q (U).pce")},
         MemberRepack::None,
         {false, false}},
        {"a member named like a disc's track file",
         {Sheet("D (U).cue", {"D (U) (Track 1).bin"}), Member("D.7z", "D (U) (Track 1).bin")},
         MemberRepack::None,
         {false, true}},
        {"a disc whose track file a member took first",
         {Member("D.7z", "D (U) (Track 1).bin"), Sheet("D (U).cue", {"D (U) (Track 1).bin"})},
         MemberRepack::None,
         {false, true}},
        {"two sheets naming one track file",
         {Sheet("E (U).cue", {"E.bin"}), Sheet("E (U) [a1].cue", {"E.bin"})},
         MemberRepack::None,
         {false, false}},
        {"a game folder and a member of its name",
         {Folder("F (U).pce"), Member("F.zip", "F (U).pce")},
         MemberRepack::None,
         {false, true}},
        {"one name in two directories",
         {Member("Z.zip", "Z (U).pce", "A"), Member("Z.zip", "Z (U).pce", "B")},
         MemberRepack::None,
         {false, false}},
        {"names that differ in case only",
         {Member("Z.zip", "Z (U).pce"), Member("z.zip", "z (U).pce")},
         MemberRepack::None,
         {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        varevor::RunTables tables;
        tables.candidates = c.winners;
        for (int32_t i = 0; i < static_cast<int32_t>(c.winners.size()); ++i) {
            tables.winners.push_back(i);
        }
        const std::vector<std::string> lines = varevor::SetAsideSameNames(tables, c.repack);
        std::vector<bool> setAside;
        for (const Candidate& candidate : tables.candidates) {
            setAside.push_back(candidate.Extra().problem == varevor::SAME_NAME_PROBLEM);
        }
        EXPECT_EQ(setAside, c.setAside);
        EXPECT_EQ(lines.size(),
                  static_cast<std::size_t>(std::count(setAside.begin(), setAside.end(), true)));
        // Done again, nothing more is set aside.
        EXPECT_TRUE(varevor::SetAsideSameNames(tables, c.repack).empty());
    }
}

// Two merged archives that each hold "Z (U) (Disc 1).pce", with other data:
// the whole-release rule chooses the release's discs of both archives, and
// the destination can hold one file of the name.
class SameNameWinnersTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        TakeExtension("pce");
        TakeExtension("zip");
        context.scan.archives.mode = varevor::ArchiveMode::Merged;
        ui.confirmAnswer = false;  // no results panel
        WriteArchive(source / "Z.zip", ArchiveMaker::LibarchiveZip,
                     {{"Z (U) (Disc 1).pce", "the first archive's disc 1"},
                      {"Z (U) (Disc 2).pce", "the first archive's disc 2"}});
        WriteArchive(source / "Z (Alt).zip", ArchiveMaker::LibarchiveZip,
                     {{"Z (U) (Disc 1).pce", "the second archive's disc 1"},
                      {"Z (J) (Disc 1).pce", "a Japanese disc 1"}});
    }

    void TakeExtension(const char* extension) {
        varevor::OptionSettings& table = context.settings.optionStruct;
        for (int slot = 0; slot < varevor::SETTINGS_ROWS; ++slot) {
            if (table.extEnabled[slot] != 0 &&
                varevor::FieldText(table.extension[slot]) != extension) {
                continue;
            }
            table.extEnabled[slot] = 1;
            varevor::SetFieldText(table.extension[slot], extension);
            return;
        }
    }

    // The first of the winners named "Z (U) (Disc 1).pce": the one kept.
    std::string KeptArchive() const {
        for (const int32_t i : context.tables.winners) {
            const Candidate& winner = context.tables.candidates[i];
            if (winner.name == "Z (U) (Disc 1).pce") return std::string(winner.Extra().container);
        }
        return {};
    }

    std::string Warnings() const {
        std::string text;
        for (const auto& [title, message] : ui.messages) {
            if (title == "Warning") text += message;
        }
        return text;
    }
};

TEST_F(SameNameWinnersTest, TheLaterIsNamedAndNeitherWrittenNorCounted) {
    varevor::PerformCopy(context);

    ASSERT_EQ(context.tables.winners.size(), 3u);
    const std::string kept = KeptArchive();
    const std::string other = kept == "Z.zip" ? "Z (Alt).zip" : "Z.zip";
    const Snapshot copied = TakeSnapshot(destination);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied.at("Z (U) (Disc 1).pce"),
              kept == "Z.zip" ? "the first archive's disc 1" : "the second archive's disc 1");
    // Said before the copy, naming both.
    EXPECT_NE(Warnings().find(other +
                              " :: Z (U) (Disc 1).pce will not be copied: another chosen "
                              "file has the same name in the destination (" +
                              kept + " :: Z (U) (Disc 1).pce)"),
              std::string::npos)
        << Warnings();
    // The closing message counts two of three and names the third.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().first, "Error");
    const std::string& closing = ui.messages.back().second;
    EXPECT_EQ(closing.rfind("2 of 3 files copied to " + destination.string() + "\n", 0), 0u)
        << closing;
    EXPECT_NE(closing.find("  " + other +
                           " :: Z (U) (Disc 1).pce: another chosen file has the "
                           "same name in the destination\n"),
              std::string::npos)
        << closing;
    EXPECT_EQ(context.outcome.copy.copied, 2);
    EXPECT_EQ(context.outcome.copy.failures.size(), 1u);
    // The report for scripts says the same of it.
    const nlohmann::json report = nlohmann::json::parse(varevor::JsonRunReport(context));
    EXPECT_EQ(report["totals"]["copied"], 2);
    EXPECT_EQ(report["totals"]["failed"], 1);
    int named = 0;
    for (const nlohmann::json& candidate : report["candidates"]) {
        if (candidate["name"] != "Z (U) (Disc 1).pce" || candidate["archive"] != other) continue;
        ++named;
        EXPECT_EQ(candidate["action"], "failed");
        EXPECT_EQ(candidate["reason"], varevor::SAME_NAME_PROBLEM);
    }
    EXPECT_EQ(named, 1);
    // The log and the results report end with it.
    const std::string log = ReadFile(data / "varevor.log");
    EXPECT_NE(log.find(other + " :: Z (U) (Disc 1).pce will not be copied"), std::string::npos);
}

TEST_F(SameNameWinnersTest, TheDryRunSaysSoBeforeTheUserDecides) {
    context.dryRun = true;
    varevor::PerformCopy(context);

    const std::string kept = KeptArchive();
    const std::string other = kept == "Z.zip" ? "Z (Alt).zip" : "Z.zip";
    EXPECT_TRUE(TakeSnapshot(destination).empty());
    EXPECT_NE(Warnings().find(other + " :: Z (U) (Disc 1).pce will not be copied"),
              std::string::npos)
        << Warnings();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(),
              std::make_pair(std::string("Dry Run"),
                             std::string("Dry run - 2 files would be copied; nothing was copied\n"
                                         "1 chosen file would not be copied: another chosen "
                                         "file has the same name in the destination\n")));
    const std::string results = ReadFile(data / "results.txt");
    EXPECT_NE(results.find("\n\n" + other + " :: Z (U) (Disc 1).pce will not be copied"),
              std::string::npos)
        << results;
    // Only what is copied is sized: the two discs of the first archive.
    EXPECT_EQ(
        context.outcome.summary.bytes,
        std::string(kept == "Z.zip" ? "the first archive's disc 1" : "the second archive's disc 1")
                .size() +
            std::string("the first archive's disc 2").size());
}

// Makes a source file unreadable when the copy stage starts: after the scan,
// the selection and the reports have seen it.
class ReplacingUi : public varevor::RecordingUi {
public:
    std::function<void()> atCopy;
    bool ShowProgressFace(std::string_view caption) override {
        if (caption == "Copying files to destination" && atCopy) atCopy();
        return RecordingUi::ShowProgressFace(caption);
    }
};

// One game of four dumps under the classic tables: "Zool (U) [!].pce" (20
// points) is chosen, "Zool (4).pce" (18) is excluded by its region, then
// come "Zool (J).pce" (13) and "Zool (U) [b1].pce" (10).
class UnreadableWinnerTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        context.settings.optionStruct.extEnabled[0] = 1;
        varevor::SetFieldText(context.settings.optionStruct.extension[0], "pce");
        context.settings.optionStruct.regionExclude[1] = 1;  // "4"
        AddRoms(kZool);
        run.source = context.source;
        run.destination = context.destination;
        replacing.confirmAnswer = false;  // no results panel
        run.settings = context.settings;
        run.dataDirectory = data;
    }

    // The report for scripts: action and reason by candidate name.
    std::map<std::string, std::pair<std::string, std::string>> Fates() const {
        std::map<std::string, std::pair<std::string, std::string>> fates;
        const nlohmann::json report = nlohmann::json::parse(varevor::JsonRunReport(run));
        for (const nlohmann::json& candidate : report["candidates"]) {
            fates[candidate["name"]] = {
                candidate["action"].is_null() ? "" : candidate["action"].get<std::string>(),
                candidate["reason"].is_null() ? "" : candidate["reason"].get<std::string>()};
        }
        return fates;
    }

    const std::vector<std::string> kZool = {"Zool (U) [!].pce", "Zool (4).pce", "Zool (J).pce",
                                            "Zool (U) [b1].pce"};
    ReplacingUi replacing;
    varevor::RunContext run{replacing};
};

// What stands in the chosen file's place decides: a link that leads nowhere,
// a pipe or a directory cannot be copied, by root either.
void PutInPlaceOf(const fs::path& file, const std::string& what) {
    fs::remove(file);
    if (what == "dangling link") fs::create_symlink("no such file", file);
    if (what == "pipe") {
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    }
    if (what == "directory") fs::create_directory(file);
}

TEST_F(UnreadableWinnerTest, TheNextReadableFileOfTheGameIsCopiedInstead) {
    for (const std::string what : {"dangling link", "pipe", "directory"}) {
        SCOPED_TRACE(what);
        for (const fs::path& directory : {source, destination}) {
            fs::remove_all(directory);
            fs::create_directories(directory);
        }
        AddRoms(kZool);
        replacing.messages.clear();
        replacing.atCopy = [&] { PutInPlaceOf(source / "Zool (U) [!].pce", what); };

        varevor::PerformCopy(run);

        EXPECT_EQ(TakeSnapshot(destination), ExpectedCopies({"Zool (J).pce"}));
        ASSERT_FALSE(replacing.messages.empty());
        EXPECT_EQ(replacing.messages.back(),
                  std::make_pair(std::string("Copy Complete"),
                                 CopyCompleteText(1) +
                                     "Zool (U) [!].pce could not be read: Zool (J).pce copied "
                                     "instead\n"));
        EXPECT_EQ(run.outcome.copy.copied, 1);
        EXPECT_TRUE(run.outcome.copy.failures.empty());
        const auto fates = Fates();
        EXPECT_EQ(fates.at("Zool (U) [!].pce").first, "not_copied");
        EXPECT_EQ(fates.at("Zool (U) [!].pce").second.rfind("could not be read (", 0), 0u);
        EXPECT_EQ(
            fates.at("Zool (J).pce"),
            std::make_pair(std::string("copied"),
                           std::string("in place of Zool (U) [!].pce, which could not be read")));
        EXPECT_EQ(fates.at("Zool (4).pce").first, "");
    }
}

// Where no eligible file of the game can be read, the chosen file's failure
// stands: the excluded dump is never copied in its place.
TEST_F(UnreadableWinnerTest, NoExcludedFileStandsIn) {
    replacing.atCopy = [&] {
        for (const char* name : {"Zool (U) [!].pce", "Zool (J).pce", "Zool (U) [b1].pce"}) {
            PutInPlaceOf(source / name, "dangling link");
        }
    };

    varevor::PerformCopy(run);

    EXPECT_TRUE(TakeSnapshot(destination).empty());
    ASSERT_FALSE(replacing.messages.empty());
    EXPECT_EQ(replacing.messages.back().first, "Error");
    EXPECT_EQ(replacing.messages.back().second.rfind("0 of 1 file copied", 0), 0u)
        << replacing.messages.back().second;
    EXPECT_EQ(run.outcome.copy.copied, 0);
    EXPECT_EQ(run.outcome.copy.failures.size(), 1u);
    EXPECT_TRUE(run.outcome.standIns.empty()) << replacing.messages.back().second;
}

// Runs `work` as a user without root's right to read every file: in a
// child that has become "nobody" when run as root. Returns what it wrote.
std::string AsUnprivilegedUser(const std::function<std::string()>& work) {
    if (::geteuid() != 0) return work();
    const struct passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return "no user nobody";
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string text = "could not become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
            ::setuid(nobody->pw_uid) == 0) {
            text = work();
        }
        const char* at = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(pipeEnds[1], at, left);
            if (written <= 0) break;
            at += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// A chosen file without read permission, as an unprivileged user meets it:
// the dry run names it with the file that will stand in before the user
// decides, and the copy puts that file in place.
TEST_F(UnreadableWinnerTest, FileWithoutReadPermissionIsSaidAndReplaced) {
    ASSERT_EQ(::chmod((source / "Zool (U) [!].pce").c_str(), 0), 0);
    // The unprivileged user reaches the fixture and writes the results.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec |
                                       fs::perms::others_exec | fs::perms::group_read |
                                       fs::perms::others_read);
    fs::permissions(destination, fs::perms::all);
    fs::permissions(data, fs::perms::all);

    const std::string said = AsUnprivilegedUser([&] {
        std::string text;
        for (const bool dryRun : {true, false}) {
            run.dryRun = dryRun;
            replacing.messages.clear();
            varevor::PerformCopy(run);
            for (const auto& [title, message] : replacing.messages) {
                text += title + ": " + message;
            }
            if (dryRun) {
                // What follows the candidates' lines.
                const std::string results = ReadFile(data / "results.txt");
                text += "results.txt: " +
                        results.substr(std::min(results.rfind("\n\n"), results.size()));
                const std::string log = ReadFile(data / "varevor.log");
                text += "varevor.log: " + log.substr(log.rfind('\n', log.size() - 2) + 1);
            }
            text += "--\n";
        }
        return text;
    });

    const std::string warning =
        "Warning: Zool (U) [!].pce cannot be read (Permission denied): Zool (J).pce will be "
        "copied instead\n";
    EXPECT_EQ(said, warning + "Dry Run: Dry run - 1 file would be copied; nothing was copied\n" +
                        "results.txt: \n\n" + warning.substr(9) +
                        "varevor.log: " + warning.substr(9) + "--\n" + warning +
                        "Copy Complete: " + CopyCompleteText(1) +
                        "Zool (U) [!].pce could not be read: Zool (J).pce copied instead\n--\n");
    EXPECT_EQ(TakeSnapshot(destination).count("Zool (J).pce"), 1u);
    EXPECT_EQ(TakeSnapshot(destination).size(), 1u);
}

}  // namespace
}  // namespace varevor_test
