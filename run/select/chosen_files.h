// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chosen files looked over before anything is written: two that would
// take one name in the destination, and files that cannot be read, each
// with the file of its game that can stand in for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/transfer_mode.h"
#include "run/run_context.h"

namespace varevor {

// Why a chosen file set aside for another one's name is not copied.
constexpr const char* SAME_NAME_PROBLEM =
    "another chosen file has the same name in the destination";

// The entries a candidate makes in the destination, as (directory below
// the destination, name): its name (for an archive member the name it is
// extracted under) and a disc's track files.
std::vector<std::pair<std::string, std::string>> DestinationEntries(const Candidate& candidate,
                                                                    MemberRepack repack);

// Sets aside every chosen file that would make an entry another chosen file
// makes before it in the winners' order, from other data (names compared
// byte for byte, as the file system does): it gets SAME_NAME_PROBLEM and is
// never written. Returns one line per file set aside, naming both.
std::vector<std::string> SetAsideSameNames(RunTables& tables, MemberRepack repack);

// The winners less those set aside for another one's name.
std::vector<int32_t> WinnersToCopy(const RunTables& tables);

// Why a candidate cannot be read in `source` (the reason of the first of
// its files that cannot be opened for reading or is no regular file, for
// an archive member its archive's); empty when it can. A game folder says
// what it cannot copy itself and is always taken as readable here.
std::string ReadProblem(const std::string& source, const Candidate& candidate);

// Finds the file that stands in for a chosen file that cannot be read: the
// best of StandInsFor(winner) that has no problem, can be read, and makes
// no entry in the destination that a chosen file (or a stand-in found
// before) makes.
class StandInFinder {
public:
    StandInFinder(const SelectionSettings& settings, const RunTables& tables, std::string source,
                  MemberRepack repack);
    // -1 when no file can stand in for `winner`.
    int32_t Find(int32_t winner);

private:
    bool Free(const Candidate& candidate) const;

    const SelectionSettings& settings_;
    const RunTables& tables_;
    std::string source_;
    MemberRepack repack_;
    std::unordered_set<std::string> entries_;  // made in the destination; filled at the first Find
    bool entriesKnown_ = false;
};

// "Zool (U) [!].pce cannot be read (Permission denied): Zool (J).pce will be
// copied instead", one line per chosen file the run's user cannot read,
// `done` the mode's word ("copied", "linked", "cloned"). Run as root, every
// file can be read and nothing is looked up.
std::vector<std::string> UnreadableChosenFiles(const SelectionSettings& settings,
                                               const RunTables& tables, const std::string& source,
                                               MemberRepack repack, std::string_view done);

// Both of the above after the selection, kept in the outcome's
// chosenFileNotes for the warnings, the log and the reports.
void ReviewChosenFiles(RunContext& context, std::string_view done);

}  // namespace varevor
