// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/selection_reason.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/release_rules.h"
#include "engine/selection.h"
#include "engine/settings_model.h"

namespace varevor {
namespace {

std::string_view NameOf(int i) {
    return std::string_view(fileNameArray[i], strnlen(fileNameArray[i], MAX_FILE_NAME_LEN));
}

std::string Points(int64_t n) {
    return std::to_string(n) + (n == 1 || n == -1 ? " point" : " points");
}

bool Eligible(int i) {
    const int32_t code = romStructArray[i].resultCode;
    return code == RESULT_OUTRANKED || code == RESULT_WILL_COPY;
}

bool ArtFirst() { return artOptionStruct.artInTotal == 0; }

// The file the pass chose for the set [first, end), leaving out `skip`: the
// pass replayed over the eligible files in table order. -1 when none is left.
int BestOfSet(int first, int end, int skip) {
    int best = -1;
    for (int k = first; k < end; ++k) {
        if (k == skip || !Eligible(k)) continue;
        if (best < 0 || BeatsInSet(k, best)) best = k;
    }
    return best;
}

// The parts of the tag points in which a scores higher than b.
std::string HigherParts(const RomRecord& a, const RomRecord& b) {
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
enum class Edge { Art, Points, TieBreak, Order };

Edge EdgeOf(int winner, int loser) {
    const RomRecord& w = romStructArray[winner];
    const RomRecord& l = romStructArray[loser];
    if (ArtFirst() && w.artPoints > 0 && w.artPoints > (l.artPoints > 0 ? l.artPoints : 0))
        return Edge::Art;
    if (w.totalPoints != l.totalPoints) return Edge::Points;
    if (g_releaseRules.preferPlainRelease && CompareAsTieBreak(NameOf(winner), NameOf(loser)) > 0) {
        return Edge::TieBreak;
    }
    return Edge::Order;
}

std::string ExplainLowPoints(const RomRecord& rom) {
    const std::string cutoff = "Below the point cutoff of " + std::to_string(g_pointCutoff) + ": ";
    if (!ArtFirst()) return cutoff + "its " + Points(rom.totalPoints) + " with art are fewer";
    return cutoff + "neither its " + Points(rom.totalPoints) + " nor its " + Points(rom.artPoints) +
           " for artwork reach it";
}

std::string ExplainWinner(int i, int first, int end) {
    const int primary = BestOfSet(first, end, -1);
    if (primary >= 0 && primary != i) {
        return "Chosen with " + std::string(NameOf(primary)) +
               ", which won its game: another disc of the same release";
    }
    const int runnerUp = BestOfSet(first, end, i);
    if (runnerUp < 0)
        return "Chosen: the only file of its game that is not excluded or below the cutoff";
    const RomRecord& w = romStructArray[i];
    const RomRecord& r = romStructArray[runnerUp];
    const std::string other(NameOf(runnerUp));
    switch (EdgeOf(i, runnerUp)) {
        case Edge::Art:
            return "Won on artwork points (art ranks first): " + Points(w.artPoints) +
                   " for artwork against " + std::to_string(r.artPoints > 0 ? r.artPoints : 0) +
                   " of " + other;
        case Edge::Points:
            return "Won on points: " + Points(w.totalPoints) + " against " +
                   std::to_string(r.totalPoints) + " of " + other + HigherParts(w, r);
        case Edge::TieBreak:
            return "Won a tie at " + Points(w.totalPoints) + " with " + other +
                   ": the plain, latest release is preferred";
        case Edge::Order:
            break;
    }
    return "Won a tie at " + Points(w.totalPoints) + " with " + other +
           ": the first in sort order is kept";
}

std::string ExplainOutranked(int i, int first, int end) {
    const int winner = BestOfSet(first, end, -1);
    if (winner < 0 || winner == i) return "Outranked";
    const RomRecord& w = romStructArray[winner];
    const RomRecord& o = romStructArray[i];
    const std::string by = "Outranked by " + std::string(NameOf(winner)) + ": ";
    switch (EdgeOf(winner, i)) {
        case Edge::Art:
            return by + "more artwork points (art ranks first), " + std::to_string(w.artPoints) +
                   " against " + std::to_string(o.artPoints > 0 ? o.artPoints : 0);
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

}  // namespace

std::string ExplainSelection(int i, int count) {
    if (count > MAX_ROM_FILES) count = MAX_ROM_FILES;
    if (i < 0 || i >= count) return std::string();
    const RomRecord& rom = romStructArray[i];
    int first = i;
    while (first > 0 && romStructArray[first - 1].setNumber == rom.setNumber) --first;
    int end = i + 1;
    while (end < count && romStructArray[end].setNumber == rom.setNumber) ++end;
    switch (rom.resultCode) {
        case RESULT_EXCLUDED:
            return "Excluded: a region, option or text code of its name is marked Exclude";
        case RESULT_LOW_POINTS:
            return ExplainLowPoints(rom);
        case RESULT_WILL_COPY:
            return ExplainWinner(i, first, end);
        case RESULT_OUTRANKED:
            return ExplainOutranked(i, first, end);
        default:
            return std::string();
    }
}

}  // namespace varevor
