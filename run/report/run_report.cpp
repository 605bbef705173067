// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/run_report.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "base/replacing_file.h"
#include "base/utf8.h"
#include "run/art/art_index.h"
#include "run/report/report_path.h"
#include "run/report/run_summary.h"

namespace varevor {
namespace {

const char* ResultToken(int32_t resultCode) {
    switch (resultCode) {
        case RESULT_EXCLUDED:
            return "excluded";
        case RESULT_LOW_POINTS:
            return "low_points";
        case RESULT_OUTRANKED:
            return "outranked";
        case RESULT_WILL_COPY:
            return "will_copy";
        default:
            return "unknown";
    }
}

const char* ActionToken(CopyResult result) {
    switch (result) {
        case CopyResult::Copied:
            return "copied";
        case CopyResult::Cloned:
            return "cloned";
        case CopyResult::Linked:
            return "linked";
        case CopyResult::Skipped:
            return "skipped";
        case CopyResult::AlreadyInPlace:
            return "already_in_place";
        case CopyResult::Failed:
            return "failed";
    }
    return "failed";
}

// What happened to one candidate beyond its score.
struct Fate {
    const char* action = nullptr;  // null for a file that was not chosen
    std::string reason;            // why a chosen file failed or was not copied
};

// The candidates' fates, by candidate index.
std::vector<Fate> FatesOf(const RunContext& context) {
    const RunOutcome& outcome = context.outcome;
    const std::vector<int32_t>& winners = context.tables.winners;
    std::vector<Fate> fates(context.tables.candidates.size());
    for (std::size_t position = 0; position < winners.size(); ++position) {
        const int i = winners[position];
        if (i < 0 || static_cast<std::size_t>(i) >= fates.size()) continue;
        Fate& fate = fates[static_cast<std::size_t>(i)];
        if (position < outcome.chosenFiles.size()) {
            const CopyStatus& status = outcome.chosenFiles[position];
            fate.action = ActionToken(status.result);
            fate.reason = status.error;
        } else {
            fate.action = "not_copied";
            // Before the copy stage (a report saved from the results
            // panel) the file is still to be copied.
            fate.reason = context.dryRun      ? "dry run"
                          : outcome.cancelled ? "cancelled"
                          : !outcome.copy.ran ? "not copied yet"
                                              : "";
        }
    }
    // A chosen file that could not be read was not copied; the file of its
    // game put in place instead has the outcome.
    for (const StandIn& standIn : outcome.standIns) {
        if (standIn.position >= winners.size() || standIn.position >= outcome.chosenFiles.size() ||
            static_cast<std::size_t>(standIn.candidate) >= fates.size()) {
            continue;
        }
        const int winner = winners[standIn.position];
        const std::string& winnerName = context.tables.candidates[winner].name;
        const std::string& standInName = context.tables.candidates[standIn.candidate].name;
        const char* action = ActionToken(outcome.chosenFiles[standIn.position].result);
        fates[static_cast<std::size_t>(winner)] =
            Fate{"not_copied", "could not be read (" + standIn.reason + "): " + standInName + " " +
                                   action + " instead"};
        fates[static_cast<std::size_t>(standIn.candidate)] =
            Fate{action, "in place of " + winnerName + ", which could not be read"};
    }
    return fates;
}

std::string_view ArtDirectory(const RunContext& context, int slot) {
    return FieldText(context.settings.artOptionStruct.artDirectory[slot]);
}

// The candidates the reports list: those with a record.
int ReportedCount(const RunContext& context) {
    return static_cast<int>(
        std::min(context.tables.candidates.size(), context.tables.records.size()));
}

// The art slots that gave candidate i points; none before the art pass.
unsigned SlotsOf(const RunTables& tables, int i) {
    return static_cast<std::size_t>(i) < tables.artSlots.size() ? tables.artSlots[i] : 0;
}

int CountActions(const RunOutcome& outcome, CopyResult result) {
    int n = 0;
    for (const CopyStatus& status : outcome.chosenFiles) n += status.result == result ? 1 : 0;
    return n;
}

// One CSV field, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Appends `text` as a JSON string: quotes, backslashes and control
// characters escaped, everything else (UTF-8) as it is.
void AppendJsonString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    // Most names need no escape at all: one append.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    if (plain) {
        out += text;
        out += '"';
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// "key": "text", with "key_hex" beside it when the bytes are not UTF-8.
void AppendTextMember(std::string& out, std::string_view key, std::string_view bytes) {
    out += '"';
    out += key;
    out += "\": ";
    if (IsValidUtf8(bytes)) {
        AppendJsonString(out, bytes);
        return;
    }
    AppendJsonString(out, ReplaceInvalidUtf8(bytes));
    out += ", \"";
    out += key;
    out += "_hex\": \"";
    out += HexBytes(bytes);
    out += '"';
}

void AppendNumber(std::string& out, long long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void AppendNumberMember(std::string& out, std::string_view key, long long number) {
    out += '"';
    out += key;
    out += "\": ";
    AppendNumber(out, number);
}

// A top-level member on its own line: `  "key": `.
void StartMember(std::string& out, std::string_view key) {
    out += ",\n  \"";
    out += key;
    out += "\": ";
}

void AppendOptionalText(std::string& out, std::string_view key, const std::string& text) {
    if (text.empty()) {
        StartMember(out, key);
        out += "null";
        return;
    }
    out += ",\n  ";
    AppendTextMember(out, key, text);
}

// The run's start as UTC, "2026-01-02T03:04:05Z".
std::string IsoDate(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// What the scan left alone: the counts, and every extension of the files
// the table does not take with its count, most common first (ties by name).
void AppendPassedOver(std::string& out, const RunOutcome& outcome) {
    const PassedOver& passedOver = outcome.passedOver;
    StartMember(out, "passed_over");
    out += '{';
    AppendNumberMember(out, "other_files", passedOver.otherFiles);
    out += ", \"extensions\": [";
    std::vector<std::pair<std::string_view, int>> extensions(passedOver.extensions.begin(),
                                                             passedOver.extensions.end());
    std::stable_sort(extensions.begin(), extensions.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t k = 0; k < extensions.size(); ++k) {
        out += k == 0 ? "{" : ", {";
        AppendTextMember(out, "extension", extensions[k].first);
        out += ", ";
        AppendNumberMember(out, "files", extensions[k].second);
        out += '}';
    }
    out += "], ";
    AppendNumberMember(out, "directories_not_entered", passedOver.subdirectories);
    out += ", ";
    AppendNumberMember(out, "unreadable_directories", outcome.unreadableDirectories);
    out += ", ";
    AppendNumberMember(out, "referenced_files", passedOver.referencedFiles);
    out += ", ";
    AppendNumberMember(out, "archive_members_not_taken", passedOver.otherMembers);
    out += ", ";
    AppendNumberMember(out, "other_containers", passedOver.otherContainers);
    out += '}';
}

// What the file limit left out, when it left anything out: the counts, the
// folder it crossed with the first names left out of it, and the folders
// left out whole.
void AppendLeftOut(std::string& out, const LeftOutByLimit& leftOut) {
    if (leftOut.files == 0) return;
    StartMember(out, "left_out");
    out += '{';
    AppendNumberMember(out, "files", leftOut.files);
    out += ", ";
    AppendNumberMember(out, "games", leftOut.games);
    out += ", \"cut_folder\": ";
    if (leftOut.cutGames == 0) {
        out += "null";
    } else {
        out += '{';
        AppendTextMember(out, "directory", leftOut.cutFolder);
        out += ", ";
        AppendNumberMember(out, "games", leftOut.cutGames);
        out += ", ";
        AppendNumberMember(out, "files", leftOut.cutFiles);
        out += ", \"first_names\": [";
        for (std::size_t k = 0; k < leftOut.firstNames.size(); ++k) {
            out += k == 0 ? "{" : ", {";
            AppendTextMember(out, "name", leftOut.firstNames[k]);
            out += '}';
        }
        out += "]}";
    }
    out += ", \"folders\": [";
    for (std::size_t k = 0; k < leftOut.folders.size(); ++k) {
        out += k == 0 ? "{" : ", {";
        AppendTextMember(out, "directory", leftOut.folders[k].first);
        out += ", ";
        AppendNumberMember(out, "files", leftOut.folders[k].second);
        out += '}';
    }
    out += "]}";
}

// The text is handed on in pieces of about this size, so that a report of
// any length needs little memory.
constexpr std::size_t kChunk = 1 << 16;

void FlushIfFull(std::string& out, const ReportWriter& write) {
    if (out.size() < kChunk) return;
    write(out);
    out.clear();
}

}  // namespace

void StreamJsonRunReport(const RunContext& context, const ReportWriter& write) {
    const RunOutcome& outcome = context.outcome;
    const RunSummary summary =
        outcome.summary.ready
            ? outcome.summary
            : SummarizeSelection(context.tables.candidates, context.tables.records,
                                 context.tables.winners, outcome.source);
    std::string out;
    out.reserve(kChunk + 4096);
    out += "{\n  \"schema\": 2";
    AppendOptionalText(out, "version", context.identity.version);
    StartMember(out, "date");
    AppendJsonString(out, IsoDate(outcome.started));
    AppendOptionalText(out, "preset", context.identity.preset);
    AppendOptionalText(out, "settings_file", context.identity.settingsFile);
    out += ",\n  ";
    AppendTextMember(out, "source", outcome.source);
    out += ",\n  ";
    AppendTextMember(out, "destination", outcome.destination);
    StartMember(out, "mode");
    AppendJsonString(out, TransferModeName(context.transfer.mode));
    StartMember(out, "skip_identical");
    out += context.transfer.skipIdentical ? "true" : "false";
    StartMember(out, "dry_run");
    out += context.dryRun ? "true" : "false";
    StartMember(out, "cancelled");
    out += outcome.cancelled ? "true" : "false";

    StartMember(out, "totals");
    out += '{';
    AppendNumberMember(out, "games", summary.games);
    out += ", ";
    AppendNumberMember(out, "candidates", outcome.found);
    out += ", ";
    AppendNumberMember(out, "ignored", outcome.ignored);
    out += ", ";
    AppendNumberMember(out, "chosen", outcome.chosen);
    out += ", ";
    AppendNumberMember(out, "bytes", static_cast<long long>(summary.bytes));
    out += ", ";
    AppendNumberMember(out, "excluded", summary.excluded);
    out += ", ";
    AppendNumberMember(out, "low_points", summary.belowCutoff);
    out += ", ";
    AppendNumberMember(out, "outranked", summary.outranked);
    for (CopyResult result :
         {CopyResult::Copied, CopyResult::Cloned, CopyResult::Linked, CopyResult::Skipped,
          CopyResult::AlreadyInPlace, CopyResult::Failed}) {
        out += ", ";
        AppendNumberMember(out, ActionToken(result), CountActions(outcome, result));
    }
    out += ", ";
    AppendNumberMember(out, "not_copied",
                       outcome.chosen - static_cast<int>(outcome.chosenFiles.size()));
    out += '}';
    AppendPassedOver(out, outcome);
    AppendLeftOut(out, outcome.leftOut);

    // Every art directory's member text, made once for all candidates.
    std::string artMembers[ART_DIRS];
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        artMembers[slot] = "{\"slot\": " + std::to_string(slot + 1) + ", ";
        AppendTextMember(artMembers[slot], "path", ArtDirectory(context, slot));
        artMembers[slot] += '}';
    }

    const std::vector<Fate> fates = FatesOf(context);
    const RunTables& tables = context.tables;
    const int reported = ReportedCount(context);
    StartMember(out, "candidates");
    out += '[';
    for (int i = 0; i < reported; ++i) {
        const RomRecord& rom = tables.records[i];
        out += i == 0 ? "\n    {" : ",\n    {";
        AppendTextMember(out, "name", tables.candidates[i].name);
        out += ", ";
        AppendTextMember(out, "directory", tables.candidates[i].directory);
        // Where the candidate is a file inside an archive: the archive (in
        // the directory) and the member; null for everything else.
        const Candidate& candidate = tables.candidates[i];
        if (candidate.kind == CandidateKind::ArchiveMember) {
            out += ", ";
            AppendTextMember(out, "archive", candidate.container);
            out += ", ";
            AppendTextMember(out, "member", candidate.name);
        } else {
            out += ", \"archive\": null, \"member\": null";
        }
        out += ", ";
        AppendNumberMember(out, "set", rom.setNumber);
        out += ", \"points\": {";
        AppendNumberMember(out, "region", rom.regionPoints);
        out += ", ";
        AppendNumberMember(out, "option", rom.optionPoints);
        out += ", ";
        AppendNumberMember(out, "text", rom.textPoints);
        out += ", ";
        AppendNumberMember(out, "art", rom.artPoints);
        out += ", ";
        AppendNumberMember(out, "total", rom.totalPoints);
        out += "}, \"art_directories\": [";
        bool first = true;
        for (int slot = 0; slot < ART_DIRS; ++slot) {
            if ((SlotsOf(tables, i) & (1u << slot)) == 0) continue;
            if (!first) out += ", ";
            out += artMembers[slot];
            first = false;
        }
        out += "], \"result\": \"";
        out += ResultToken(rom.resultCode);
        const Fate& fate = fates[static_cast<std::size_t>(i)];
        out += "\", \"action\": ";
        if (fate.action == nullptr) {
            out += "null";
        } else {
            out += '"';
            out += fate.action;
            out += '"';
        }
        out += ", \"reason\": ";
        if (fate.reason.empty()) {
            out += "null";
        } else {
            AppendJsonString(out, ReplaceInvalidUtf8(fate.reason));
        }
        out += '}';
        FlushIfFull(out, write);
    }
    out += reported == 0 ? "]\n}\n" : "\n  ]\n}\n";
    write(out);
}

std::string JsonRunReport(const RunContext& context) {
    std::string text;
    StreamJsonRunReport(context, [&text](std::string_view piece) { text += piece; });
    return text;
}

void StreamCsvRunReport(const RunContext& context, const ReportWriter& write) {
    const std::vector<Fate> fates = FatesOf(context);
    std::string out =
        "name,set,region,option,text,art,total,result,action,reason,art_slots,art_directories,"
        "directory,archive,member\r\n";
    out.reserve(kChunk + 4096);
    const RunTables& tables = context.tables;
    const int reported = ReportedCount(context);
    for (int i = 0; i < reported; ++i) {
        const RomRecord& rom = tables.records[i];
        AppendCsvField(out, tables.candidates[i].name);
        for (const int32_t number : {rom.setNumber, rom.regionPoints, rom.optionPoints,
                                     rom.textPoints, rom.artPoints, rom.totalPoints}) {
            out += ',';
            AppendNumber(out, number);
        }
        out += ',';
        out += ResultToken(rom.resultCode);
        const Fate& fate = fates[static_cast<std::size_t>(i)];
        out += ',';
        if (fate.action != nullptr) out += fate.action;
        out += ',';
        AppendCsvField(out, fate.reason);
        // Slots as 1;3 and their directories one per line, in slot order.
        std::string slots;
        std::string directories;
        for (int slot = 0; slot < ART_DIRS; ++slot) {
            if ((SlotsOf(tables, i) & (1u << slot)) == 0) continue;
            if (!slots.empty()) {
                slots += ';';
                directories += '\n';
            }
            slots += std::to_string(slot + 1);
            directories += ArtDirectory(context, slot);
        }
        out += ',';
        out += slots;
        out += ',';
        AppendCsvField(out, directories);
        // Added last, so that the columns before them keep their places;
        // archive and member are empty for a candidate that is no member.
        const Candidate& candidate = tables.candidates[i];
        out += ',';
        AppendCsvField(out, candidate.directory);
        out += ',';
        if (candidate.kind == CandidateKind::ArchiveMember) {
            AppendCsvField(out, candidate.container);
            out += ',';
            AppendCsvField(out, candidate.name);
        } else {
            out += ',';
        }
        out += "\r\n";
        FlushIfFull(out, write);
    }
    write(out);
}

std::string CsvRunReport(const RunContext& context) {
    std::string text;
    StreamCsvRunReport(context, [&text](std::string_view piece) { text += piece; });
    return text;
}

bool WriteRunReport(const std::filesystem::path& path, const ReportProducer& produce,
                    std::string& error) {
    // A rename replaces any entry of the name: a link, a directory or a
    // device in its place stays as it is.
    error = NotARegularFileRefusal(path);
    if (!error.empty()) return false;
    ReplacingFile file(path);
    produce([&file](std::string_view piece) { file.Write(piece); });
    const int failure = file.Commit(true);
    if (failure == 0) return true;
    error = std::strerror(failure);
    return false;
}

bool WriteRunReport(const std::filesystem::path& path, const std::string& text,
                    std::string& error) {
    return WriteRunReport(
        path, [&text](const ReportWriter& write) { write(text); }, error);
}

}  // namespace varevor
