// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_report.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art_index.h"
#include "run/replacing_file.h"
#include "run/report_path.h"
#include "run/utf8_text.h"

namespace varevor {
namespace {

using Json = nlohmann::ordered_json;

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
    std::vector<Fate> fates(static_cast<std::size_t>(outcome.found));
    for (int position = 0; position < outcome.chosen; ++position) {
        const int i = goodRomArray[position];
        if (i < 0 || i >= outcome.found) continue;
        Fate& fate = fates[static_cast<std::size_t>(i)];
        if (static_cast<std::size_t>(position) < outcome.chosenFiles.size()) {
            const CopyStatus& status = outcome.chosenFiles[static_cast<std::size_t>(position)];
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
    return fates;
}

std::string_view ArtDirectory(int slot) {
    return FieldText(artOptionStruct.artDirectory[slot]);
}

// Sets `key` to `bytes` as text, with `key`_hex beside it when the bytes are
// not UTF-8.
void PutText(Json& object, const std::string& key, std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        object[key] = std::string(bytes);
    } else {
        object[key] = ReplaceInvalidUtf8(bytes);
        object[key + "_hex"] = HexBytes(bytes);
    }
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

}  // namespace

std::string JsonRunReport(const RunContext& context) {
    const RunOutcome& outcome = context.outcome;
    Json report;
    report["schema"] = 1;
    PutText(report, "source", outcome.source);
    PutText(report, "destination", outcome.destination);
    report["mode"] = TransferModeName(context.transfer.mode);
    report["skip_identical"] = context.transfer.skipIdentical;
    report["dry_run"] = context.dryRun;
    report["cancelled"] = outcome.cancelled;

    Json totals;
    totals["candidates"] = outcome.found;
    totals["ignored"] = outcome.ignored;
    totals["chosen"] = outcome.chosen;
    for (CopyResult result : {CopyResult::Copied, CopyResult::Cloned, CopyResult::Linked,
                              CopyResult::Skipped, CopyResult::AlreadyInPlace, CopyResult::Failed}) {
        totals[ActionToken(result)] = CountActions(outcome, result);
    }
    totals["not_copied"] = outcome.chosen - static_cast<int>(outcome.chosenFiles.size());
    report["totals"] = std::move(totals);

    const std::vector<Fate> fates = FatesOf(context);
    Json candidates = Json::array();
    for (int i = 0; i < outcome.found; ++i) {
        const RomRecord& rom = romStructArray[i];
        Json candidate;
        PutText(candidate, "name", fileNameArray[i]);
        candidate["set"] = rom.setNumber;
        candidate["points"] = Json{{"region", rom.regionPoints},
                                   {"option", rom.optionPoints},
                                   {"text", rom.textPoints},
                                   {"art", rom.artPoints},
                                   {"total", rom.totalPoints}};
        Json art = Json::array();
        for (int slot = 0; slot < ART_DIRS; ++slot) {
            if ((artSlotMaskArray[i] & (1u << slot)) == 0) continue;
            Json directory;
            directory["slot"] = slot + 1;
            PutText(directory, "path", ArtDirectory(slot));
            art.push_back(std::move(directory));
        }
        candidate["art_directories"] = std::move(art);
        candidate["result"] = ResultToken(rom.resultCode);
        const Fate& fate = fates[static_cast<std::size_t>(i)];
        candidate["action"] = fate.action == nullptr ? Json(nullptr) : Json(fate.action);
        candidate["reason"] = fate.reason.empty() ? Json(nullptr) : Json(ReplaceInvalidUtf8(fate.reason));
        candidates.push_back(std::move(candidate));
    }
    report["candidates"] = std::move(candidates);
    return report.dump(2) + "\n";
}

std::string CsvRunReport(const RunContext& context) {
    const RunOutcome& outcome = context.outcome;
    const std::vector<Fate> fates = FatesOf(context);
    std::string out =
        "name,set,region,option,text,art,total,result,action,reason,art_slots,art_directories\r\n";
    out.reserve(static_cast<std::size_t>(outcome.found) * 96 + out.size());
    for (int i = 0; i < outcome.found; ++i) {
        const RomRecord& rom = romStructArray[i];
        AppendCsvField(out, fileNameArray[i]);
        for (const int32_t number : {rom.setNumber, rom.regionPoints, rom.optionPoints,
                                     rom.textPoints, rom.artPoints, rom.totalPoints}) {
            out += ',';
            out += std::to_string(number);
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
            if ((artSlotMaskArray[i] & (1u << slot)) == 0) continue;
            if (!slots.empty()) {
                slots += ';';
                directories += '\n';
            }
            slots += std::to_string(slot + 1);
            directories += ArtDirectory(slot);
        }
        out += ',';
        out += slots;
        out += ',';
        AppendCsvField(out, directories);
        out += "\r\n";
    }
    return out;
}

bool WriteRunReport(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // A rename replaces any entry of the name: a link, a directory or a
    // device in its place stays as it is.
    error = NotARegularFileRefusal(path);
    if (!error.empty()) return false;
    ReplacingFile file(path);
    file.Write(text);
    const int failure = file.Commit(true);
    if (failure == 0) return true;
    error = std::strerror(failure);
    return false;
}

}  // namespace varevor
