// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/selection_reason.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/clone_groups.h"
#include "engine/release_rules.h"
#include "engine/selection.h"
#include "engine/settings_model.h"

namespace varevor {
namespace {

// Reads one selection pass: its settings, candidates and records.
struct Explainer {
    const SelectionSettings& settings;
    const std::vector<Candidate>& candidates;
    const std::vector<RomRecord>& records;
    const GameGroups* groups;

    std::string_view NameOf(int i) const { return candidates[static_cast<std::size_t>(i)].name; }

    static std::string Points(int64_t n) {
        return std::to_string(n) + (n == 1 || n == -1 ? " point" : " points");
    }

    bool Eligible(int i) const {
        const int32_t code = records[i].resultCode;
        return code == RESULT_OUTRANKED || code == RESULT_WILL_COPY;
    }

    bool ArtFirst() const { return settings.artOptionStruct.artInTotal == 0; }

    // The file the pass chose for the set [first, end), leaving out `skip`: the
    // pass replayed over the eligible files in table order. -1 when none is left.
    int BestOfSet(int first, int end, int skip) const {
        int best = -1;
        for (int k = first; k < end; ++k) {
            if (k == skip || !Eligible(k)) continue;
            if (best < 0 || BeatsInSet(settings, candidates, records, k, best, groups)) best = k;
        }
        return best;
    }

    // The parts of the tag points in which a scores higher than b.
    std::string HigherParts(const RomRecord& a, const RomRecord& b) const {
        std::vector<const char*> parts;
        if (a.regionPoints > b.regionPoints) parts.push_back("region");
        if (a.optionPoints > b.optionPoints) parts.push_back("option");
        if (a.textPoints > b.textPoints) parts.push_back("text");
        if (!ArtFirst() && a.artPoints > b.artPoints) parts.push_back("art");
        std::string text;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
            text += parts[k];
        }
        return text.empty() ? std::string() : " (more " + text + " points)";
    }

    // How the stronger of two files of a set, `winner`, beats `loser`.
    enum class Edge { Priority, Art, Points, TieBreak, Order };

    int32_t PriorityOf(int i) const {
        return groups == nullptr ? 1 : groups->PriorityAt(static_cast<std::size_t>(i));
    }

    // ", the same game as B by the L clone list" when a and b are files of
    // two titles that a list (or the user) joined; "" otherwise.
    std::string SameGame(int a, int b) const {
        const int32_t group = groups == nullptr ? -1 : groups->GroupAt(static_cast<std::size_t>(a));
        if (group < 0 || EqualsFolded(CloneTitleOf(NameOf(a)), CloneTitleOf(NameOf(b))))
            return std::string();
        const std::string& list = groups->lists[static_cast<std::size_t>(group)];
        const std::string by =
            list == USER_GROUPS_NAME ? std::string("by ") + list : "by the " + list + " clone list";
        return "the same game as " + std::string(NameOf(b)) + " " + by;
    }

    Edge EdgeOf(int winner, int loser) const {
        const RomRecord& w = records[winner];
        const RomRecord& l = records[loser];
        if (PriorityOf(winner) < PriorityOf(loser)) return Edge::Priority;
        if (ArtFirst() && w.artPoints > 0 && w.artPoints > (l.artPoints > 0 ? l.artPoints : 0))
            return Edge::Art;
        if (w.totalPoints != l.totalPoints) return Edge::Points;
        const ReleaseRules& rules = settings.releaseRules;
        if (rules.preferPlainRelease &&
            CompareAsTieBreak(NameOf(winner), NameOf(loser), rules.namesAsText) > 0) {
            return Edge::TieBreak;
        }
        return Edge::Order;
    }

    std::string ExplainLowPoints(const RomRecord& rom) const {
        const std::string cutoff =
            "Below the point cutoff of " + std::to_string(settings.pointCutoff) + ": ";
        if (!ArtFirst()) return cutoff + "its " + Points(rom.totalPoints) + " with art are fewer";
        return cutoff + "neither its " + Points(rom.totalPoints) + " nor its " +
               Points(rom.artPoints) + " for artwork reach it";
    }

    std::string ExplainWinner(int i, int first, int end) const {
        const int primary = BestOfSet(first, end, -1);
        if (primary >= 0 && primary != i) {
            return "Chosen with " + std::string(NameOf(primary)) +
                   ", which won its game: another disc of the same release";
        }
        const int runnerUp = BestOfSet(first, end, i);
        if (runnerUp < 0)
            return "Chosen: the only file of its game that is not excluded or below the cutoff";
        const RomRecord& w = records[i];
        const RomRecord& r = records[runnerUp];
        const std::string other(NameOf(runnerUp));
        const std::string same = SameGame(i, runnerUp);
        const std::string also = same.empty() ? std::string() : ", " + same;
        switch (EdgeOf(i, runnerUp)) {
            case Edge::Priority:
                return "Won on the titles' priority: its title's priority " +
                       std::to_string(PriorityOf(i)) + " against " +
                       std::to_string(PriorityOf(runnerUp)) + " of " + other + also +
                       " (a title of a worse priority is chosen only without a better one)";
            case Edge::Art:
                return "Won on artwork points (art ranks first): " + Points(w.artPoints) +
                       " for artwork against " + std::to_string(r.artPoints > 0 ? r.artPoints : 0) +
                       " of " + other + also;
            case Edge::Points:
                return "Won on points: " + Points(w.totalPoints) + " against " +
                       std::to_string(r.totalPoints) + " of " + other + also + HigherParts(w, r);
            case Edge::TieBreak:
                return "Won a tie at " + Points(w.totalPoints) + " with " + other + also +
                       ": the plain, latest release is preferred";
            case Edge::Order:
                break;
        }
        return "Won a tie at " + Points(w.totalPoints) + " with " + other + also +
               ": the first in sort order is kept";
    }

    std::string ExplainOutranked(int i, int first, int end) const {
        const int winner = BestOfSet(first, end, -1);
        if (winner < 0 || winner == i) return "Outranked";
        const RomRecord& w = records[winner];
        const RomRecord& o = records[i];
        const std::string same = SameGame(winner, i);
        const std::string by = "Outranked by " + std::string(NameOf(winner)) + ": " +
                               (same.empty() ? "" : same + ", ");
        switch (EdgeOf(winner, i)) {
            case Edge::Priority:
                return by + "its title's priority " + std::to_string(PriorityOf(i)) +
                       " is chosen only when no title of a better one is there (" +
                       std::string(NameOf(winner)) + " has " + std::to_string(PriorityOf(winner)) +
                       ")";
            case Edge::Art:
                return by + "more artwork points (art ranks first), " +
                       std::to_string(w.artPoints) + " against " +
                       std::to_string(o.artPoints > 0 ? o.artPoints : 0);
            case Edge::Points:
                return by + Points(w.totalPoints) + " against " + std::to_string(o.totalPoints) +
                       HigherParts(w, o);
            case Edge::TieBreak:
                return by + "equal points, and the plain, latest release is preferred";
            case Edge::Order:
                break;
        }
        return by + "equal points, and the first in sort order is kept";
    }
};

}  // namespace

std::string ExplainSelection(const SelectionSettings& settings,
                             const std::vector<Candidate>& candidates,
                             const std::vector<RomRecord>& records, int i,
                             const GameGroups* groups) {
    const int count = static_cast<int>(std::min(candidates.size(), records.size()));
    if (i < 0 || i >= count) return std::string();
    if (groups != nullptr && groups->Empty()) groups = nullptr;
    const Explainer explain{settings, candidates, records, groups};
    const RomRecord& rom = records[i];
    int first = i;
    while (first > 0 && records[first - 1].setNumber == rom.setNumber) --first;
    int end = i + 1;
    while (end < count && records[end].setNumber == rom.setNumber) ++end;
    switch (rom.resultCode) {
        case RESULT_EXCLUDED:
            return "Excluded: a region, option or text code of its name is marked Exclude";
        case RESULT_LOW_POINTS:
            return explain.ExplainLowPoints(rom);
        case RESULT_WILL_COPY:
            return explain.ExplainWinner(i, first, end);
        case RESULT_OUTRANKED:
            return explain.ExplainOutranked(i, first, end);
        default:
            return std::string();
    }
}

}  // namespace varevor
