// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The winners that edited settings would choose in a source directory,
// worked out again after every edit without a run and without writing
// anything. The source is scanned as the run scans it (its subfolders, game
// folders and archives as the main window says). The directory and the art
// directories are listed once; an edit of the tables only scores and
// selects again, an edit of the extensions takes the candidates from the
// kept listing again (a tree is walked again), and an edit of the release
// rules sorts and groups again.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive_options.h"
#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/clone_list.h"
#include "engine/settings_model.h"
#include "run/art/art_listing.h"
#include "run/run_values.h"
#include "run/scan/scan.h"
#include "settings/clone_lists.h"

namespace varevor {

// One game of the source directory as the edited settings see it.
struct LiveGame {
    std::string winner;     // the chosen file; empty when none of the game's files is eligible
    int32_t points = 0;     // the chosen file's total points
    int otherWinners = 0;   // further chosen files (the other discs of a release)
    std::string firstName;  // the game's first file in sort order, to name a game without a winner
    bool changed = false;   // the stored settings choose other files in this game
    std::string
        storedWinner;  // what the stored settings choose in it, when changed ("" for nothing)
};

struct LiveOutcome {
    std::vector<LiveGame> games;  // in sort order
    int candidates = 0;
    int changedGames = 0;
};

class LiveResults {
public:
    // Lists `source` and the enabled art directories of `stored`, and works
    // out what the stored settings choose there. Returns false when the
    // source directory cannot be read; problem() then says why.
    // `archives`: how the run would take the archives of the source, as the
    // main window's choice says.
    bool Open(const std::string& source, const SelectionSettings& stored,
              const ArchiveOptions& archives = {});
    // The same with the run's whole scan choice: with `scan.recursive`
    // every folder below the source is a collection of its own, and game
    // folders are candidates as in the run. `leaveOut` (the destination) is
    // never walked.
    bool Open(const std::string& source, const SelectionSettings& stored, const ScanOptions& scan,
              const std::string& leaveOut = std::string());
    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }

    // The clone list of each collection folder and the user's groups, as
    // the run would take them: their games are sets, as in the run. Takes
    // effect from the next Open.
    void SetGameLists(FolderCloneLists lists, UserGroups user) {
        lists_ = std::move(lists);
        user_ = std::move(user);
    }
    // The same, chosen as the run chooses them: by `setting` (auto, a name,
    // a file) over the names Open lists, with the lists of `dataDirectory`.
    void SetCloneListSetting(CloneListSetting setting, std::filesystem::path dataDirectory) {
        setting_ = std::move(setting);
        dataDirectory_ = std::move(dataDirectory);
    }

    // The file limit the run would take (settings/file_limit_choice.h), 0
    // for none; a run's own limit until set.
    void SetFileLimit(int limit) { fileLimit_ = limit; }

    // What `edited` chooses, compared with what the stored settings choose.
    const LiveOutcome& Update(const SelectionSettings& edited);

private:
    struct Pass {
        OptionSettings extensionsOf{};  // the extension columns the candidates were taken by
        ReleaseRules rulesOf;           // the rules they were sorted and grouped by
        bool taken = false;
        std::vector<Candidate> candidates;
        std::vector<std::string> shown;  // each candidate as the user sees it (DisplayName)
        std::vector<uint8_t> artSlots;
        std::vector<RomRecord> records;
        std::vector<int32_t> winners;
        GameGroups groups;  // the candidates' games by the lists; empty without
    };
    // Brings `pass` to the candidates and grouping of `settings`, then scores
    // and selects. `taken`: the candidates of `settings`, where the caller
    // has taken them already.
    void Select(Pass& pass, const SelectionSettings& settings,
                std::optional<std::vector<Candidate>> taken = std::nullopt);
    // Sorts the pass's candidates, by game where the lists join titles.
    void SortByGame(Pass& pass, const ReleaseRules& rules) const;
    // The candidates the extension table takes: from the kept listing of a
    // flat directory, or by walking the tree again.
    std::vector<Candidate> TakeAll(const OptionSettings& options);

    bool ready_ = false;
    std::string problem_;
    ArchiveOptions archives_;
    ScanOptions scan_;
    std::string source_;
    std::string leaveOut_;
    // The source has folders the run walks (subfolders, game folders): its
    // candidates come from the run's walk, not from the one listing.
    bool walked_ = false;
    FolderCloneLists lists_;
    UserGroups user_;
    std::optional<CloneListSetting> setting_;
    int fileLimit_ = MAX_ROM_FILES;
    std::filesystem::path dataDirectory_;
    SourceListing listing_;
    std::unique_ptr<ArtSearch> art_;  // the art directories, matched against every listed name
    Pass stored_;
    Pass edited_;
    LiveOutcome outcome_;
};

// The line above the pane: "12 games change their winner".
std::string ChangedGamesText(int changedGames);

}  // namespace varevor
