// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON and CSV reports of a run, read back the way a script would: every
// candidate with its points, art directories, result and what happened to
// it, names with commas, quotes, line breaks and bytes that are not UTF-8.

#include "run/report/run_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "run/run_driver.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/run_test_support.h"
#include "tests/support/sample_collection.h"

namespace varevor_test {
namespace {

using Json = nlohmann::json;

// Names that a CSV or JSON writer must take care of; each is a game of its
// own, region U (10) and no option tag (9).
const std::string kComma = "Comma, \"Quote\" (U).zip";
const std::string kNotUtf8 = "Bad\xff Byte (U).zip";
const std::string kNewLine = "New\nLine (U).zip";

struct Expected {
    std::string game;  // candidates of one game share a set number
    int region, option, text, art, total;
    std::string result;
    std::string action;  // "" for a file that was not chosen
    std::string reason;
    bool artFromSlotOne;
};

// The sample collection worked out in sample_collection.h, the three names
// above, one winner already identical in the destination (skipped) and one
// blocked by a directory (failed).
const std::map<std::string, Expected>& ExpectedRows() {
    static const std::map<std::string, Expected> rows = {
        {"Game (E).ZIP", {"Game", 0, 9, 0, 0, 9, "outranked", "", "", false}},
        {"Game (U) [!].zip", {"Game", 10, 10, 0, 0, 20, "will_copy", "skipped", "", false}},
        {"Game (U) [b].zip", {"Game", 10, -100, 0, 0, -90, "low_points", "", "", false}},
        {"Game (U) [x].zip", {"Game", 10, 0, 0, 0, 0, "excluded", "", "", false}},
        {"Other (J).zip",
         {"Other", 4, 9, 0, 20, 13, "will_copy", "failed",
          "a directory of that name is in the destination: Is a directory", true}},
        {"Other (U) [h].zip", {"Other", 10, -10, 0, 0, 0, "low_points", "", "", false}},
        {kComma, {"Comma", 10, 9, 0, 0, 19, "will_copy", "copied", "", false}},
        {kNotUtf8, {"Bad", 10, 9, 0, 0, 19, "will_copy", "copied", "", false}},
        {kNewLine, {"New", 10, 9, 0, 0, 19, "will_copy", "copied", "", false}},
    };
    return rows;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    return bytes;
}

// RFC 4180: fields split by commas, records by line breaks, quoted fields
// may hold both and double their quotes.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        std::string& field = records.back().back();
        if (quoted) {
            if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
                field += '"';
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' || c == '\n') {
            // Outside quotes a line break ends the record, as spreadsheet
            // programs read it.
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
            records.emplace_back(1);
        } else {
            field += c;
        }
    }
    if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
    return records;
}

class RunReportTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        art = folder.Make("art");
        WriteSampleCollection(source, art);
        ApplySampleSettings(context.settings, art);
        AddRoms({kComma, kNotUtf8, kNewLine});
        WriteFile(destination / "Game (U) [!].zip", ReadFile(source / "Game (U) [!].zip"));
        fs::create_directories(destination / "Other (J).zip");
        context.transfer.skipIdentical = true;
    }

    // Every candidate's set number, by name, checked against the games.
    void ExpectSetsFollowGames(const std::map<std::string, int>& sets) const {
        ASSERT_EQ(sets.size(), ExpectedRows().size());
        for (const auto& [a, expectA] : ExpectedRows()) {
            for (const auto& [b, expectB] : ExpectedRows()) {
                EXPECT_EQ(sets.at(a) == sets.at(b), expectA.game == expectB.game)
                    << a << " / " << b;
            }
        }
    }

    fs::path art;
};

TEST_F(RunReportTest, JsonReadsBackEveryCandidate) {
    context.identity = {"9.8.7", "goodtools", (data / "varevor.dat").string()};
    const auto before = std::chrono::system_clock::now();
    varevor::PerformCopy(context);
    ASSERT_TRUE(context.outcome.selected);
    const fs::path path = folder.path() / "report.json";
    std::string error;
    ASSERT_TRUE(varevor::WriteRunReport(
        path,
        [this](const varevor::ReportWriter& write) {
            varevor::StreamJsonRunReport(context, write);
        },
        error))
        << error;

    const Json report = Json::parse(ReadFile(path));  // throws on anything but valid JSON

    EXPECT_EQ(report.at("schema"), 2);
    EXPECT_EQ(report.at("version"), "9.8.7");
    EXPECT_EQ(report.at("preset"), "goodtools");
    EXPECT_EQ(report.at("settings_file"), (data / "varevor.dat").string());
    // The run's start, in UTC, to the second.
    const std::string date = report.at("date");
    std::tm parts{};
    ASSERT_NE(::strptime(date.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts), nullptr) << date;
    const auto started = std::chrono::system_clock::from_time_t(::timegm(&parts));
    EXPECT_LE(std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count(),
              std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count());
    EXPECT_LE(started, std::chrono::system_clock::now());
    EXPECT_EQ(report.at("source"), source.string());
    EXPECT_EQ(report.at("destination"), destination.string());
    EXPECT_EQ(report.at("mode"), "copy");
    EXPECT_EQ(report.at("skip_identical"), true);
    EXPECT_EQ(report.at("cancelled"), false);
    const Json& totals = report.at("totals");
    EXPECT_EQ(totals.at("games"), 5);
    EXPECT_EQ(totals.at("candidates"), 9);
    EXPECT_EQ(totals.at("chosen"), 5);
    std::uintmax_t chosenBytes = 0;
    for (const auto& [name, row] : ExpectedRows()) {
        if (row.result == "will_copy") chosenBytes += fs::file_size(source / name);
    }
    EXPECT_EQ(totals.at("bytes"), chosenBytes);
    EXPECT_EQ(totals.at("excluded"), 1);
    EXPECT_EQ(totals.at("low_points"), 2);
    EXPECT_EQ(totals.at("outranked"), 1);
    EXPECT_EQ(totals.at("copied"), 3);
    EXPECT_EQ(totals.at("skipped"), 1);
    EXPECT_EQ(totals.at("failed"), 1);
    EXPECT_EQ(totals.at("linked"), 0);
    // The sample's "readme.txt" is the one file passed over.
    EXPECT_EQ(report.at("passed_over"),
              Json::parse(R"({"other_files": 1, "extensions": [{"extension": "txt", "files": 1}],
                              "directories_not_entered": 0, "unreadable_directories": 0,
                              "referenced_files": 0, "archive_members_not_taken": 0,
                              "other_containers": 0})"));

    std::map<std::string, int> sets;
    for (const Json& candidate : report.at("candidates")) {
        // A name that is not UTF-8 is shown with U+FFFD and given exactly in hex.
        std::string name = candidate.at("name");
        if (candidate.contains("name_hex")) {
            EXPECT_EQ(name, "Bad\xEF\xBF\xBD Byte (U).zip");
            name = FromHex(candidate.at("name_hex"));
        }
        SCOPED_TRACE(name);
        ASSERT_EQ(ExpectedRows().count(name), 1u);
        EXPECT_EQ(candidate.at("directory"), "");
        EXPECT_FALSE(candidate.contains("directory_hex"));
        EXPECT_EQ(candidate.at("archive"), Json(nullptr));  // no file inside an archive
        EXPECT_EQ(candidate.at("member"), Json(nullptr));
        const Expected& e = ExpectedRows().at(name);
        EXPECT_EQ(candidate.contains("name_hex"), name == kNotUtf8);
        sets[name] = candidate.at("set");
        const Json& points = candidate.at("points");
        EXPECT_EQ(points.at("region"), e.region);
        EXPECT_EQ(points.at("option"), e.option);
        EXPECT_EQ(points.at("text"), e.text);
        EXPECT_EQ(points.at("art"), e.art);
        EXPECT_EQ(points.at("total"), e.total);
        EXPECT_EQ(candidate.at("result"), e.result);
        EXPECT_EQ(candidate.at("action"), e.action.empty() ? Json(nullptr) : Json(e.action));
        EXPECT_EQ(candidate.at("reason"), e.reason.empty() ? Json(nullptr) : Json(e.reason));
        const Json expectedArt =
            e.artFromSlotOne ? Json::array({{{"slot", 1}, {"path", art.string()}}}) : Json::array();
        EXPECT_EQ(candidate.at("art_directories"), expectedArt);
    }
    ExpectSetsFollowGames(sets);
}

TEST_F(RunReportTest, CsvReadsBackEveryCandidate) {
    varevor::PerformCopy(context);
    const std::vector<std::vector<std::string>> records = ParseCsv(varevor::CsvRunReport(context));

    ASSERT_EQ(records.size(), 1 + ExpectedRows().size());
    EXPECT_EQ(records[0],
              std::vector<std::string>({"name", "set", "region", "option", "text", "art", "total",
                                        "result", "action", "reason", "art_slots",
                                        "art_directories", "directory", "archive", "member"}));
    std::map<std::string, int> sets;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& row = records[r];
        ASSERT_EQ(row.size(), 15u);
        SCOPED_TRACE(row[0]);
        ASSERT_EQ(ExpectedRows().count(row[0]), 1u);  // names byte for byte
        const Expected& e = ExpectedRows().at(row[0]);
        sets[row[0]] = std::stoi(row[1]);
        EXPECT_EQ(row[2], std::to_string(e.region));
        EXPECT_EQ(row[3], std::to_string(e.option));
        EXPECT_EQ(row[4], std::to_string(e.text));
        EXPECT_EQ(row[5], std::to_string(e.art));
        EXPECT_EQ(row[6], std::to_string(e.total));
        EXPECT_EQ(row[7], e.result);
        EXPECT_EQ(row[8], e.action);
        EXPECT_EQ(row[9], e.reason);
        EXPECT_EQ(row[10], e.artFromSlotOne ? "1" : "");
        EXPECT_EQ(row[11], e.artFromSlotOne ? art.string() : "");
        EXPECT_EQ(row[12], "");  // every file is in the source directory itself
        EXPECT_EQ(row[13], "");  // and in no archive
        EXPECT_EQ(row[14], "");
    }
    ExpectSetsFollowGames(sets);
}

// A walk through the folders below the source: every candidate names its
// folder ("" for the source itself), "_hex" beside a folder name that is
// not UTF-8 as beside a file name, the CSV in its last column; a name with
// a comma is quoted. What the walk passed over is counted in the JSON, every
// extension with its count, most common first.
TEST_F(RunReportTest, EveryCandidateNamesItsFolderBelowTheSource) {
    const std::string commaFolder = "Sega, \"Master\" System";
    const std::string badFolder = "Game Gear \xfe";
    for (const std::string& folderName : {commaFolder, badFolder, std::string("Nested/Deeper")}) {
        fs::create_directories(source / folderName);
        WriteFile(source / folderName / "Columns (U).zip", DistinctContents(folderName));
    }
    for (const char* name : {"a.7z", "b.7z", "c.nfo", "d.7Z", "e.txt"}) {
        WriteFile(source / "Nested" / name, name);
    }
    context.scan.recursive = true;
    context.dryRun = true;
    varevor::PerformCopy(context);
    ASSERT_TRUE(context.outcome.selected);

    const Json report = Json::parse(varevor::JsonRunReport(context));
    std::map<std::string, std::string> folderOf;  // "Columns (U).zip" per folder, and the rest
    for (const Json& candidate : report.at("candidates")) {
        std::string directory = candidate.at("directory");
        if (candidate.contains("directory_hex")) {
            EXPECT_EQ(directory, "Game Gear \xEF\xBF\xBD");
            directory = FromHex(candidate.at("directory_hex"));
        }
        std::string name = candidate.at("name");
        if (candidate.contains("name_hex")) name = FromHex(candidate.at("name_hex"));
        folderOf[directory.empty() ? name : directory] = name;
    }
    EXPECT_EQ(folderOf.size(), ExpectedRows().size() + 3);
    for (const std::string& folderName : {commaFolder, badFolder, std::string("Nested/Deeper")}) {
        EXPECT_EQ(folderOf[folderName], "Columns (U).zip") << folderName;
    }
    EXPECT_EQ(report.at("passed_over"), Json::parse(R"({"other_files": 6,
                              "extensions": [{"extension": "7z", "files": 3},
                                             {"extension": "txt", "files": 2},
                                             {"extension": "nfo", "files": 1}],
                              "directories_not_entered": 0, "unreadable_directories": 0,
                              "referenced_files": 0, "archive_members_not_taken": 0,
                              "other_containers": 0})"));

    std::map<std::string, std::string> csvFolderOf;
    const std::vector<std::vector<std::string>> rows = ParseCsv(varevor::CsvRunReport(context));
    ASSERT_EQ(rows[0].size(), 15u);
    ASSERT_EQ(rows[0][12], "directory");
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), rows[0].size()) << rows[r][0];
        csvFolderOf[rows[r][12].empty() ? rows[r][0] : rows[r][12]] = rows[r][0];
    }
    EXPECT_EQ(csvFolderOf, folderOf);
}

// A report without an identity says so with nulls; a large one reaches its
// writer in pieces that add up to the whole report.
// A file inside a merged archive gets the archive and the member apart:
// in the JSON beside its name and folder (null for any other candidate,
// "_hex" beside a member name that is not UTF-8), in the CSV as the last two
// columns (empty for any other candidate).
TEST_F(RunTest, MembersOfMergedArchivesNameTheirArchiveApart) {
    const std::string archive = "Aero, \"Blasters\".zip";
    const std::string clean = "Aero Blasters (U).pce";
    const std::string notUtf8 = "Aero Blasters (J) \xff.pce";
    WriteArchive(source / archive, ArchiveMaker::LibarchiveZip, {{clean, "u"}, {notUtf8, "j"}},
                 "C");
    WriteArchive(source / "Alone (U).zip", ArchiveMaker::LibarchiveZip, {{"Alone (U).pce", "a"}});
    context.scan.archives.mode = varevor::ArchiveMode::Merged;
    context.dryRun = true;
    varevor::PerformCopy(context);
    ASSERT_TRUE(context.outcome.selected);

    const Json report = Json::parse(varevor::JsonRunReport(context));
    std::map<std::string, Json> byName;
    for (const Json& candidate : report.at("candidates")) {
        const std::string name = candidate.contains("name_hex")
                                     ? FromHex(candidate.at("name_hex"))
                                     : candidate.at("name").get<std::string>();
        byName[name] = candidate;
    }
    ASSERT_EQ(byName.size(), 3u);
    for (const std::string& member : {clean, notUtf8}) {
        SCOPED_TRACE(member);
        const Json& candidate = byName.at(member);
        EXPECT_EQ(candidate.at("directory"), "");
        EXPECT_EQ(candidate.at("archive"), archive);
        const std::string named = candidate.contains("member_hex")
                                      ? FromHex(candidate.at("member_hex"))
                                      : candidate.at("member").get<std::string>();
        EXPECT_EQ(named, member);
        EXPECT_EQ(candidate.contains("member_hex"), member == notUtf8);
        EXPECT_EQ(candidate.at("member"), candidate.at("name"));
    }
    EXPECT_EQ(byName.at("Alone (U).zip").at("archive"), Json(nullptr));
    EXPECT_EQ(byName.at("Alone (U).zip").at("member"), Json(nullptr));

    const std::vector<std::vector<std::string>> rows = ParseCsv(varevor::CsvRunReport(context));
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[0].size(), 15u);
    EXPECT_EQ(rows[0][13], "archive");
    EXPECT_EQ(rows[0][14], "member");
    std::map<std::string, std::pair<std::string, std::string>> csvPlaces;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 15u);
        csvPlaces[rows[r][0]] = {rows[r][13], rows[r][14]};
    }
    EXPECT_EQ(csvPlaces, (std::map<std::string, std::pair<std::string, std::string>>{
                             {clean, {archive, clean}},
                             {notUtf8, {archive, notUtf8}},
                             {"Alone (U).zip", {"", ""}}}));
}

TEST_F(RunReportTest, LargeReportIsStreamedInPieces) {
    std::vector<std::string> names;
    for (int game = 0; game < 1500; ++game)
        names.push_back("Game " + std::to_string(game) + " (U).zip");
    AddRoms(names);
    context.dryRun = true;
    varevor::PerformCopy(context);

    std::vector<std::size_t> pieces;
    std::string streamed;
    varevor::StreamJsonRunReport(context, [&](std::string_view piece) {
        pieces.push_back(piece.size());
        streamed += piece;
    });

    EXPECT_GT(pieces.size(), 2u);
    EXPECT_LT(*std::max_element(pieces.begin(), pieces.end()), std::size_t{1} << 18);
    EXPECT_EQ(streamed, varevor::JsonRunReport(context));
    const Json report = Json::parse(streamed);
    EXPECT_EQ(report.at("candidates").size(), 9u + names.size());
    EXPECT_EQ(report.at("totals").at("games"), 5 + 1500);
    EXPECT_TRUE(report.at("version").is_null());
    EXPECT_TRUE(report.at("preset").is_null());
    EXPECT_TRUE(report.at("settings_file").is_null());

    std::string csv;
    int csvPieces = 0;
    varevor::StreamCsvRunReport(context, [&](std::string_view piece) {
        ++csvPieces;
        csv += piece;
    });
    EXPECT_GT(csvPieces, 1);
    EXPECT_EQ(csv, varevor::CsvRunReport(context));
}

TEST_F(RunReportTest, ChosenFilesOfADryRunAreNotCopied) {
    context.dryRun = true;
    varevor::PerformCopy(context);

    const Json report = Json::parse(varevor::JsonRunReport(context));

    EXPECT_EQ(report.at("dry_run"), true);
    EXPECT_EQ(report.at("totals").at("not_copied"), 5);
    for (const Json& candidate : report.at("candidates")) {
        if (candidate.at("result") == "will_copy") {
            EXPECT_EQ(candidate.at("action"), "not_copied");
            EXPECT_EQ(candidate.at("reason"), "dry run");
        } else {
            EXPECT_TRUE(candidate.at("action").is_null());
        }
    }
}

TEST_F(RunReportTest, ReportsOfferedOnTheResultsPanelSayTheCopyIsStillToCome) {
    ui.confirmAnswer = true;  // show the results panel, then copy
    ui.resultsAnswer = varevor::ResultsButton::Continue;
    std::string json;
    std::string csv;
    ui.atResults = [&](const varevor::RunReports& reports) {
        ASSERT_TRUE(reports.json && reports.csv);
        json = reports.json();
        csv = reports.csv();
    };
    varevor::PerformCopy(context);
    ASSERT_EQ(ui.reportsShown.size(), 1u);

    const Json before = Json::parse(json);
    EXPECT_EQ(before.at("dry_run"), false);
    EXPECT_EQ(before.at("totals").at("copied"), 0);
    EXPECT_EQ(before.at("totals").at("not_copied"), 5);
    const std::vector<std::vector<std::string>> rows = ParseCsv(csv);
    ASSERT_EQ(rows.size(), 1 + ExpectedRows().size());
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const bool chosen = ExpectedRows().at(rows[r][0]).result == "will_copy";
        EXPECT_EQ(rows[r][8], chosen ? "not_copied" : "") << rows[r][0];
        EXPECT_EQ(rows[r][9], chosen ? "not copied yet" : "") << rows[r][0];
    }
    for (const Json& candidate : before.at("candidates")) {
        const bool chosen = candidate.at("result") == "will_copy";
        EXPECT_EQ(candidate.at("action"), chosen ? Json("not_copied") : Json(nullptr));
        EXPECT_EQ(candidate.at("reason"), chosen ? Json("not copied yet") : Json(nullptr));
    }
    // The same run's report after the copy tells what the copy did.
    const Json after = Json::parse(varevor::JsonRunReport(context));
    EXPECT_EQ(after.at("totals").at("copied"), 3);
    EXPECT_EQ(after.at("totals").at("not_copied"), 0);
}

TEST_F(RunReportTest, ReportFileIsWholeOrAsItWas) {
    const fs::path path = folder.path() / "report.csv";
    WriteFile(path, "an earlier report");
    std::string error;

    EXPECT_FALSE(varevor::WriteRunReport(folder.path() / "missing" / "report.csv", "new", error));
    EXPECT_EQ(error, "No such file or directory");

    ASSERT_TRUE(varevor::WriteRunReport(path, "name\r\nnew\r\n", error)) << error;
    EXPECT_EQ(ReadFile(path), "name\r\nnew\r\n");
    EXPECT_EQ(EntryNames(folder.path()),
              std::set<std::string>({"report.csv", "source", "destination", "data", "art"}));
}

// A rename replaces whatever has the report's name; only a regular file may
// be replaced. Anything else is refused with what it is, and left as it was.
TEST_F(RunReportTest, OnlyARegularFileIsReplaced) {
    const fs::path reports = folder.Make("reports");
    WriteFile(reports / "target.json", "the link's target");
    fs::create_symlink("target.json", reports / "link.json");
    fs::create_directories(reports / "directory.json");
    ASSERT_EQ(::mkfifo((reports / "pipe.json").c_str(), 0644), 0);
    // A full device of our own, where one can be made.
    const bool device = ::mknod((reports / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"link.json", "it is a symbolic link - a report only ever replaces a regular file"},
        {"directory.json", "it is a directory - a report only ever replaces a regular file"},
        {"pipe.json", "it is a named pipe - a report only ever replaces a regular file"},
        {"full", "it is a device - a report only ever replaces a regular file"},
    };
    const Snapshot before = TakeSnapshot(reports);
    for (const auto& c : cases) {
        if (std::string(c.name) == "full" && !device) continue;
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(varevor::WriteRunReport(reports / c.name, "report\n", error));
        EXPECT_EQ(error, c.refusal);
        EXPECT_EQ(TakeSnapshot(reports), before);
    }
}

}  // namespace
}  // namespace varevor_test
