// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/merged_sets.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/case_fold.h"

namespace varevor::bench {
namespace {

std::string Folded(const std::string& text) {
    std::string folded(text.size(), '\0');
    FoldInto(text, folded.data());
    return folded;
}

// A game while it is planned: its dumps without extension, and their folded
// names, so that no two dumps of an archive share a name.
struct Draft {
    std::string title;
    std::string list;
    std::vector<MergedDump> dumps;
    std::set<std::string> folded;

    bool Add(const std::string& name, bool derived) {
        if (!folded.insert(Folded(name)).second) return false;
        dumps.push_back(MergedDump{name, derived});
        return true;
    }
};

// A listed name without its dump codes ("[a1]", "[!]", "[T+Eng]"): the
// name a further dump code is added to.
std::string WithoutDumpCodes(const std::string& name) {
    std::string base;
    int depth = 0;
    for (const char c : name) {
        if (c == '[') ++depth;
        if (depth == 0) base += c;
        if (c == ']' && depth > 0) --depth;
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base;
}

// The dump codes a further dump gets, about as often as GoodTools sets
// carry them: bad dumps and alternates most, then hacks, overdumps,
// trainers, fixes and pirate copies.
constexpr char kDerivedCodes[] = {'b', 'b', 'b', 'b', 'b', 'b', 'b', 'a', 'a', 'a',
                                  'a', 'a', 'h', 'h', 'h', 'o', 'o', 't', 'f', 'p'};

void AddDerivedDump(Draft& game, Random& random) {
    const std::string base = WithoutDumpCodes(
        game.dumps[static_cast<std::size_t>(random.Below(static_cast<int>(game.dumps.size())))]
            .name);
    const char code = random.Pick(kDerivedCodes);
    for (int number = 1;; ++number) {
        if (game.Add(base + " [" + code + std::to_string(number) + "]", true)) return;
    }
}

}  // namespace

std::string GameTitle(const std::string& name) {
    std::size_t cut = name.size();
    for (const char* opening : {" (", " ["}) {
        const std::size_t at = name.find(opening);
        if (at != std::string::npos && at > 0) cut = std::min(cut, at);
    }
    return name.substr(0, cut);
}

std::string DumpExtension(const std::string& listId) {
    if (listId == "goodtools-nec-pc-engine") return "pce";
    if (listId == "goodtools-sega-master-system") return "sms";
    if (listId == "goodtools-sega-game-gear") return "gg";
    return "bin";
}

MergedCollection PlanMergedSets(const std::vector<const NameList*>& lists, const MergedPlan& plan,
                                Random& random) {
    // Every title of every list, grouped case aside; a title belongs to the
    // first list that has it.
    std::vector<Draft> drafts;
    std::unordered_map<std::string, std::size_t> byTitle;
    for (const NameList* list : lists) {
        std::unordered_map<std::string, std::size_t> own;
        for (const std::string& name : list->names) {
            const std::string key = Folded(GameTitle(name));
            auto found = own.find(key);
            if (found == own.end()) {
                if (byTitle.count(key) != 0) continue;
                found = own.emplace(key, drafts.size()).first;
                drafts.push_back(Draft{GameTitle(name), list->id, {}, {}});
            }
            drafts[found->second].Add(name, false);
        }
        for (const auto& [key, index] : own) byTitle.emplace(key, index);
    }

    // The games: shuffled, those with several dumps first.
    for (std::size_t i = drafts.size(); i > 1; --i) {
        std::swap(drafts[i - 1],
                  drafts[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
    }
    std::stable_partition(drafts.begin(), drafts.end(),
                          [](const Draft& game) { return game.dumps.size() > 1; });
    drafts.resize(std::min(drafts.size(), static_cast<std::size_t>(std::max(0, plan.archives))));

    long total = 0;
    for (const Draft& game : drafts) total += static_cast<long>(game.dumps.size());
    // Too many: a dump at random out of the largest game, down to one each.
    while (total > plan.members && !drafts.empty()) {
        auto largest = std::max_element(
            drafts.begin(), drafts.end(),
            [](const Draft& a, const Draft& b) { return a.dumps.size() < b.dumps.size(); });
        if (largest->dumps.size() <= 1) break;
        const auto gone =
            largest->dumps.begin() + random.Below(static_cast<int>(largest->dumps.size()));
        largest->folded.erase(Folded(gone->name));
        largest->dumps.erase(gone);
        --total;
    }
    // Too few: further dumps of games chosen at random.
    while (total < plan.members && !drafts.empty()) {
        AddDerivedDump(
            drafts[static_cast<std::size_t>(random.Below(static_cast<int>(drafts.size())))],
            random);
        ++total;
    }

    MergedCollection collection;
    for (Draft& draft : drafts) {
        MergedGame game{draft.title, draft.list, std::move(draft.dumps)};
        const std::string extension = "." + DumpExtension(game.list);
        for (MergedDump& dump : game.dumps) {
            dump.name += extension;
            (dump.derived ? collection.derivedDumps : collection.listedDumps) += 1;
        }
        std::sort(game.dumps.begin(), game.dumps.end(),
                  [](const MergedDump& a, const MergedDump& b) { return a.name < b.name; });
        if (game.dumps.size() == 1) ++collection.singleDumpGames;
        collection.games.push_back(std::move(game));
    }
    std::sort(collection.games.begin(), collection.games.end(),
              [](const MergedGame& a, const MergedGame& b) { return a.title < b.title; });
    return collection;
}

}  // namespace varevor::bench
