// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/csv_report.h"

#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "run/report/clone_list_text.h"
#include "run/report/file_fates.h"

namespace varevor {
namespace {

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

// The art slots of candidate i as 1;3 and their directories one per line,
// in slot order.
void AppendArtColumns(std::string& out, const RunContext& context, int i) {
    std::string slots;
    std::string directories;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if ((ArtSlotsOf(context.tables, i) & (1u << slot)) == 0) continue;
        if (!slots.empty()) {
            slots += ';';
            directories += '\n';
        }
        slots += std::to_string(slot + 1);
        directories += ArtDirectoryOf(context, slot);
    }
    out += ',';
    out += slots;
    out += ',';
    AppendCsvField(out, directories);
}

// Added last, so that the columns before them keep their places; archive
// and member are empty for a candidate that is no member.
void AppendPlaceColumns(std::string& out, const Candidate& candidate) {
    out += ',';
    AppendCsvField(out, candidate.directory);
    out += ',';
    if (candidate.kind == CandidateKind::ArchiveMember) {
        AppendCsvField(out, candidate.Extra().container);
        out += ',';
        AppendCsvField(out, candidate.name);
    } else {
        out += ',';
    }
}

// Candidate i's line.
void AppendCsvRow(std::string& out, const RunContext& context, int i, const Fate& fate) {
    const RunTables& tables = context.tables;
    const RomRecord& rom = tables.records[i];
    AppendCsvField(out, tables.candidates[i].name);
    for (const int32_t number : {rom.setNumber, rom.regionPoints, rom.optionPoints, rom.textPoints,
                                 rom.artPoints, rom.totalPoints}) {
        out += ',';
        AppendNumber(out, number);
    }
    out += ',';
    out += ResultToken(rom.resultCode);
    out += ',';
    if (fate.action != nullptr) out += fate.action;
    out += ',';
    AppendCsvField(out, fate.reason);
    AppendArtColumns(out, context, i);
    AppendPlaceColumns(out, tables.candidates[i]);
    // The game group, last, in a run that used clone lists.
    if (UsesCloneLists(tables)) {
        out += ',';
        AppendCsvField(out, GroupNameOf(tables, static_cast<std::size_t>(i)));
    }
    out += "\r\n";
}

}  // namespace

void StreamCsvRunReport(const RunContext& context, const ReportWriter& write) {
    const std::vector<Fate> fates = FatesOf(context);
    std::string out =
        "name,set,region,option,text,art,total,result,action,reason,art_slots,art_directories,"
        "directory,archive,member";
    out += UsesCloneLists(context.tables) ? ",group\r\n" : "\r\n";
    out.reserve(kReportChunk + 4096);
    const int reported = ReportedCount(context);
    for (int i = 0; i < reported; ++i) {
        AppendCsvRow(out, context, i, fates[static_cast<std::size_t>(i)]);
        FlushIfFull(out, write);
    }
    write(out);
}

std::string CsvRunReport(const RunContext& context) {
    std::string text;
    StreamCsvRunReport(context, [&text](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace varevor
