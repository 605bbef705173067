// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/file_fates.h"

#include <algorithm>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"

namespace varevor {
namespace {

// Why a chosen file has no copy outcome: before the copy stage (a report
// saved from the results panel) the file is still to be copied.
std::string NotCopiedReason(const RunContext& context) {
    const RunOutcome& outcome = context.outcome;
    return context.dryRun      ? "dry run"
           : outcome.cancelled ? "cancelled"
           : !outcome.copy.ran ? "not copied yet"
                               : "";
}

// The fates of the chosen files, from the copy stage's outcome.
void SetChosenFates(const RunContext& context, std::vector<Fate>& fates) {
    const RunOutcome& outcome = context.outcome;
    const std::vector<int32_t>& winners = context.tables.winners;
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
            fate.reason = NotCopiedReason(context);
        }
    }
}

// A chosen file that could not be read was not copied; the file of its
// game put in place instead has the outcome.
void SetStandInFates(const RunContext& context, std::vector<Fate>& fates) {
    const RunOutcome& outcome = context.outcome;
    const std::vector<int32_t>& winners = context.tables.winners;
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
}

}  // namespace

std::vector<Fate> FatesOf(const RunContext& context) {
    std::vector<Fate> fates(context.tables.candidates.size());
    SetChosenFates(context, fates);
    SetStandInFates(context, fates);
    return fates;
}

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

int ReportedCount(const RunContext& context) {
    return static_cast<int>(
        std::min(context.tables.candidates.size(), context.tables.records.size()));
}

unsigned ArtSlotsOf(const RunTables& tables, int i) {
    return static_cast<std::size_t>(i) < tables.artSlots.size() ? tables.artSlots[i] : 0;
}

std::string_view ArtDirectoryOf(const RunContext& context, int slot) {
    return FieldText(context.settings.artOptionStruct.artDirectory[slot]);
}

}  // namespace varevor
