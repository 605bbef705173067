// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panels/live_results.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/art_points.h"
#include "engine/grouping.h"
#include "engine/selection.h"
#include "run/scan/source_tree.h"
#include "run/select/file_limit.h"
#include "run/select/game_groups.h"
#include "run/select/sort_names.h"

namespace varevor {
namespace {

// Works out in memory which files a sort would choose under edited settings and how that differs,
// game by game, from the choice under the stored ones. Open reads the source, looks up the art and
// builds the stored pass; each Update then runs Select on the edited pass and compares the winners
// of the two. A pass keeps its candidates, order and art slots between calls, so that Select
// repeats only the steps whose settings changed. Until an Open has succeeded, Update returns an
// empty outcome.
bool SameExtensions(const OptionSettings& a, const OptionSettings& b) {
    return std::memcmp(a.extEnabled, b.extEnabled, sizeof a.extEnabled) == 0 &&
           std::memcmp(a.extension, b.extension, sizeof a.extension) == 0;
}

}  // namespace

bool LiveResults::Open(const std::string& source, const SelectionSettings& stored,
                       const ArchiveOptions& archives) {
    return Open(source, stored, ScanOptions{false, false, archives});
}

std::vector<Candidate> LiveResults::TakeAll(const OptionSettings& options) {
    // A flat source is taken again from the listing that Open kept; a walked one is scanned anew,
    // so changed extensions cost another walk there.
    if (!walked_) return TakeCandidates(options, listing_, archives_).candidates;
    return ScanSourceDirectory(options, source_, scan_, leaveOut_).candidates;
}

bool LiveResults::Open(const std::string& source, const SelectionSettings& stored,
                       const ScanOptions& scan, const std::string& leaveOut) {
    // Cleared before anything can fail: after an early return, Update must not compare against the
    // source opened before.
    ready_ = false;
    scan_ = scan;
    archives_ = scan.archives;
    source_ = source;
    leaveOut_ = leaveOut;
    problem_.clear();
    // Both passes lose their caches, else an Update with unchanged extensions would go on using
    // the previous source's candidates.
    stored_ = Pass{};
    edited_ = Pass{};
    outcome_ = LiveOutcome{};
    if (source.empty()) {
        problem_ =
            "No source directory is set: the winners of the edited tables show here once one is.";
        return false;
    }
    listing_ = ListSource(source);
    if (listing_.failed) {
        problem_ =
            "Could not read the source directory " + source + ": " + std::strerror(listing_.error);
        return false;
    }
    // Without subfolders to walk, the one listing is the whole scan; a
    // folder in it may be a game folder, or a collection with recursion.
    walked_ = scan.recursive || scan.foldersAreGames || !listing_.subdirectories.empty();
    // Every listed name is matched against the art directories once, so
    // that an edit of the extensions needs no second art search.
    std::vector<Candidate> everyName;
    everyName.reserve(listing_.size());
    for (std::size_t k = 0; k < listing_.size(); ++k)
        everyName.push_back(Candidate{listing_.NameAt(k)});
    // The files inside merged archives and below the source are candidates
    // by names that the listing does not hold: they are matched too. The
    // stored settings' candidates are taken here, so each archive and
    // folder is read once.
    std::optional<std::vector<Candidate>> storedCandidates;
    if (archives_.mode == ArchiveMode::Merged || walked_) {
        storedCandidates = TakeAll(stored.optionStruct);
        for (const Candidate& candidate : *storedCandidates) {
            // Top-level files are already in everyName from the listing, so only archive members
            // and files in folders are added.
            if (candidate.kind == CandidateKind::ArchiveMember || !candidate.directory.empty())
                everyName.push_back(Candidate{candidate.name});
        }
    }
    // Built from the stored art settings and completed before Select, which only looks slots up in
    // it. Edited art settings come in later, through ApplyArtPoints.
    art_ = std::make_unique<ArtSearch>(stored.artOptionStruct);
    art_->CandidatesReady(everyName);
    art_->Finish();
    // A walked source passes the scanned candidates, which carry their folders; the branch above
    // has filled them whenever walked_ is set.
    if (setting_) {
        // A list that cannot be read leaves the names grouped by themselves,
        // as the run then does; the run says why.
        std::vector<std::string> ignored;
        // Each collection folder finds its own list, as in the run.
        lists_ = ChooseCloneLists(*setting_, walked_ ? *storedCandidates : everyName,
                                  dataDirectory_, ignored, source);
        user_ = setting_->user;
    }
    // Comes after the art search and the clone lists, since Select uses both. For a flat source
    // without merged archives storedCandidates is still empty, and Select takes the candidates
    // itself.
    Select(stored_, stored, std::move(storedCandidates));
    ready_ = true;
    return true;
}

void LiveResults::Select(Pass& pass, const SelectionSettings& settings,
                         std::optional<std::vector<Candidate>> taken) {
    // Candidates handed in always replace the pass's own; otherwise they are taken afresh only the
    // first time or when the extension settings differ.
    const bool retake =
        taken || !pass.taken || !SameExtensions(pass.extensionsOf, settings.optionStruct);
    if (retake) {
        pass.candidates = taken ? std::move(*taken) : TakeAll(settings.optionStruct);
        pass.extensionsOf = settings.optionStruct;
        pass.taken = true;
        // The run's limit, cut between games as a run cuts it.
        KeepWholeSets(settings.releaseRules, pass.candidates, fileLimit_);
    }
    if (retake || pass.rulesOf != settings.releaseRules) {
        // Sorting comes first because shown, records and artSlots are parallel to candidates by
        // index; reordering the candidates later would break that match.
        SortByGame(pass, settings.releaseRules);
        pass.shown.clear();
        for (const Candidate& candidate : pass.candidates)
            pass.shown.push_back(DisplayName(candidate));
        pass.records.assign(pass.candidates.size(), RomRecord{});
        NumberSets(settings.releaseRules, pass.candidates, pass.records, &pass.groups);
        pass.artSlots.resize(pass.candidates.size());
        for (std::size_t i = 0; i < pass.candidates.size(); ++i) {
            pass.artSlots[i] = static_cast<uint8_t>(art_->SlotsOf(pass.candidates[i].name));
        }
        pass.rulesOf = settings.releaseRules;
    }
    // Runs on every call, over records that may keep their set numbers from an earlier one. The
    // winners come last, as they depend on the points from names and art.
    ScoreNames(settings, pass.candidates, pass.records);
    ApplyArtPoints(settings.artOptionStruct, pass.candidates, pass.artSlots, pass.records);
    pass.winners = FindBestRoms(settings, pass.candidates, pass.records, &pass.groups);
}

void LiveResults::SortByGame(Pass& pass, const ReleaseRules& rules) const {
    const bool anyList = std::any_of(lists_.begin(), lists_.end(),
                                     [](const auto& folder) { return folder.second.list; });
    if (anyList || !user_.same.empty() || !user_.apart.empty()) {
        pass.groups = GroupByGame(rules, lists_, user_, pass.candidates);
        return;
    }
    // With no list and no pairings by the user, the groups are emptied, so that none from an
    // earlier order remain, and the names alone decide the order.
    pass.groups = GameGroups{};
    SortFileNames(rules, pass.candidates);
}

const LiveOutcome& LiveResults::Update(const SelectionSettings& edited) {
    outcome_ = LiveOutcome{};
    if (!ready_) return outcome_;
    Select(edited_, edited);

    // Winners are matched by display name, because the two passes can hold different candidates in
    // a different order and their indexes need not agree. The views point into stored_.shown,
    // which Update leaves untouched.
    std::unordered_set<std::string_view> storedWinners;
    storedWinners.reserve(stored_.winners.size());
    for (const int32_t i : stored_.winners) storedWinners.insert(stored_.shown[i]);

    const std::vector<Candidate>& candidates = edited_.candidates;
    const std::vector<RomRecord>& records = edited_.records;
    outcome_.candidates = static_cast<int>(candidates.size());
    std::vector<std::string_view> chosenNow;
    std::vector<std::string_view> chosenBefore;
    // Relies on the files of a set lying next to each other. Set numbers 1, 1, 2 give the ranges 0
    // to 2 and 2 to 3, end excluded; the first file always matches itself, so every round moves
    // on.
    for (std::size_t first = 0; first < candidates.size();) {
        std::size_t end = first;
        LiveGame game;
        game.firstName = edited_.shown[first];
        chosenNow.clear();
        chosenBefore.clear();
        for (; end < candidates.size() && records[end].setNumber == records[first].setNumber;
             ++end) {
            const std::string_view name = edited_.shown[end];
            if (records[end].resultCode == RESULT_WILL_COPY) {
                if (chosenNow.empty()) game.points = records[end].totalPoints;
                chosenNow.push_back(name);
            }
            if (storedWinners.count(name) != 0) chosenBefore.push_back(name);
        }
        if (!chosenNow.empty()) {
            game.winner = std::string(chosenNow.front());
            game.otherWinners = static_cast<int>(chosenNow.size()) - 1;
        }
        // Both lists were filled in the edited order, so a mere reordering is no change. Before A
        // and now A and B counts as changed, even though the first winner is the same.
        game.changed = chosenNow != chosenBefore;
        if (game.changed) {
            ++outcome_.changedGames;
            if (!chosenBefore.empty()) game.storedWinner = std::string(chosenBefore.front());
        }
        outcome_.games.push_back(std::move(game));
        first = end;
    }
    return outcome_;
}

std::string ChangedGamesText(int changedGames) {
    if (changedGames == 0) return "No game changes its winner";
    if (changedGames == 1) return "1 game changes its winner";
    return std::to_string(changedGames) + " games change their winner";
}

}  // namespace varevor
