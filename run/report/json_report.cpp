// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/json_report.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/report/clone_list_text.h"
#include "run/report/file_fates.h"
#include "run/report/run_summary.h"

namespace varevor {
namespace {

int CountActions(const RunOutcome& outcome, CopyResult result) {
    int n = 0;
    for (const CopyStatus& status : outcome.chosenFiles) n += status.result == result ? 1 : 0;
    return n;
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

// "true" or "false".
const char* JsonBool(bool value) { return value ? "true" : "false"; }

// The run itself: the program, the date, the preset and settings, the
// directories and the mode.
void AppendRunMembers(std::string& out, const RunContext& context) {
    const RunOutcome& outcome = context.outcome;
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
    out += JsonBool(context.transfer.skipIdentical);
    StartMember(out, "dry_run");
    out += JsonBool(context.dryRun);
    StartMember(out, "cancelled");
    out += JsonBool(outcome.cancelled);
}

// The summary of the selection: the one the run made, or, before it made
// one, worked out from the tables.
RunSummary SummaryOf(const RunContext& context) {
    const RunOutcome& outcome = context.outcome;
    if (outcome.summary.ready) return outcome.summary;
    return SummarizeSelection(context.tables.candidates, context.tables.records,
                              context.tables.winners, outcome.source);
}

// The counts of the selection and of every outcome of the copy.
void AppendTotals(std::string& out, const RunOutcome& outcome, const RunSummary& summary) {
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
}

// Every art directory's member text, made once for all candidates.
struct ArtMembers {
    std::string of[ART_DIRS];
};

ArtMembers ArtMembersOf(const RunContext& context) {
    ArtMembers members;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        std::string& text = members.of[slot];
        text = "{\"slot\": " + std::to_string(slot + 1) + ", ";
        AppendTextMember(text, "path", ArtDirectoryOf(context, slot));
        text += '}';
    }
    return members;
}

// Where the candidate is a file inside an archive: the archive (in the
// directory) and the member; null for everything else.
void AppendArchivePlace(std::string& out, const Candidate& candidate) {
    if (candidate.kind != CandidateKind::ArchiveMember) {
        out += ", \"archive\": null, \"member\": null";
        return;
    }
    out += ", ";
    AppendTextMember(out, "archive", candidate.Extra().container);
    out += ", ";
    AppendTextMember(out, "member", candidate.name);
}

void AppendPoints(std::string& out, const RomRecord& rom) {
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
    out += '}';
}

// The art directories that gave the candidate points, in slot order.
void AppendArtDirectories(std::string& out, unsigned slots, const ArtMembers& members) {
    out += ", \"art_directories\": [";
    bool first = true;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if ((slots & (1u << slot)) == 0) continue;
        if (!first) out += ", ";
        out += members.of[slot];
        first = false;
    }
    out += ']';
}

// The result, and for a chosen file what the copy did and why.
void AppendFate(std::string& out, int32_t resultCode, const Fate& fate) {
    out += ", \"result\": \"";
    out += ResultToken(resultCode);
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
}

// The candidate's game group by the clone lists, null for none.
void AppendGroup(std::string& out, const std::string& group) {
    out += ", ";
    if (group.empty()) {
        out += "\"group\": null";
        return;
    }
    AppendTextMember(out, "group", group);
}

// The list each collection folder used, by name (null for none), and how
// it was found; only for a run that used clone lists.
void AppendCloneLists(std::string& out, const RunTables& tables) {
    if (!UsesCloneLists(tables)) return;
    StartMember(out, "clone_lists");
    out += '[';
    bool first = true;
    for (const auto& [directory, chosen] : tables.cloneLists) {
        out += first ? "{" : ", {";
        first = false;
        AppendTextMember(out, "directory", directory);
        out += ", ";
        if (chosen.list) {
            AppendTextMember(out, "list", chosen.list->name);
        } else {
            out += "\"list\": null";
        }
        out += ", ";
        AppendTextMember(out, "how", chosen.how);
        out += '}';
    }
    out += ']';
    StartMember(out, "joined_games");
    out += '[';
    first = true;
    for (const JoinedGames& joined : CountJoinedGames(tables)) {
        out += first ? "{" : ", {";
        first = false;
        AppendTextMember(out, "list", joined.list);
        out += ", ";
        AppendNumberMember(out, "games", joined.games);
        out += ", ";
        AppendNumberMember(out, "files", joined.files);
        out += '}';
    }
    out += ']';
}

// Candidate i's object, on a line of its own.
void AppendCandidate(std::string& out, const RunContext& context, int i, const Fate& fate,
                     const ArtMembers& artMembers) {
    const RunTables& tables = context.tables;
    const Candidate& candidate = tables.candidates[i];
    const RomRecord& rom = tables.records[i];
    out += i == 0 ? "\n    {" : ",\n    {";
    AppendTextMember(out, "name", candidate.name);
    out += ", ";
    AppendTextMember(out, "directory", candidate.directory);
    AppendArchivePlace(out, candidate);
    out += ", ";
    AppendNumberMember(out, "set", rom.setNumber);
    if (UsesCloneLists(tables)) AppendGroup(out, GroupNameOf(tables, static_cast<std::size_t>(i)));
    AppendPoints(out, rom);
    AppendArtDirectories(out, ArtSlotsOf(tables, i), artMembers);
    AppendFate(out, rom.resultCode, fate);
    out += '}';
}

// The "candidates" array, handed on in pieces as it grows; the report's
// end closes it.
void AppendCandidates(std::string& out, const RunContext& context, const ReportWriter& write) {
    const ArtMembers artMembers = ArtMembersOf(context);
    const std::vector<Fate> fates = FatesOf(context);
    const int reported = ReportedCount(context);
    StartMember(out, "candidates");
    out += '[';
    for (int i = 0; i < reported; ++i) {
        AppendCandidate(out, context, i, fates[static_cast<std::size_t>(i)], artMembers);
        FlushIfFull(out, write);
    }
    out += reported == 0 ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace

void StreamJsonRunReport(const RunContext& context, const ReportWriter& write) {
    std::string out;
    out.reserve(kReportChunk + 4096);
    out += "{\n  \"schema\": 2";
    AppendRunMembers(out, context);
    AppendTotals(out, context.outcome, SummaryOf(context));
    AppendPassedOver(out, context.outcome);
    AppendLeftOut(out, context.outcome.leftOut);
    AppendCloneLists(out, context.tables);
    AppendCandidates(out, context, write);
    write(out);
}

std::string JsonRunReport(const RunContext& context) {
    std::string text;
    StreamJsonRunReport(context, [&text](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace varevor
