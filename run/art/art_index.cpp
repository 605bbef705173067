// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/art/art_index.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/art_points.h"
#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/settings_model.h"
#include "run/art/art_listing.h"
#include "run/progress.h"

namespace varevor {
namespace {

// Builds and queries the hash table that links candidates' base names to art slots, then runs the
// art pass over it. IndexCandidates fills the table, MatchFoldedPrefix sets slot bits on entries
// already there, and SlotsOf reads them back, so the calls must come in that order. All three find
// their entry through Probe. GetArtworkRankings waits for a search to finish this work, or runs
// one itself, and then turns each candidate's slot bits into points.
std::string_view BaseNameOf(std::string_view name, bool& hasDot) {
    if (name.size() > static_cast<std::size_t>(MAX_FILE_NAME_LEN))
        name = name.substr(0, MAX_FILE_NAME_LEN);
    const std::size_t dot = name.find('.');
    hasDot = dot != std::string_view::npos;
    return hasDot ? name.substr(0, dot) : name;
}

}  // namespace

// Returns the index of the entry holding `folded`, or of the empty entry where it belongs. The
// table must not be empty, and the loop ends only because a free entry always remains.
std::size_t ArtTable::Probe(std::string_view folded, uint32_t& tag) const {
    // Multiplicative mixing spreads names that differ only at the end.
    const uint64_t mixed = HashFolded(folded) * 0x9E3779B97F4A7C15ULL;
    const std::size_t mask = entries_.size() - 1;
    // The top bits pick the start and the low 32 bits form the tag: with bits_ = 4 the shift is
    // 60, giving 0 to 15.
    std::size_t at = static_cast<std::size_t>(mixed >> (64 - bits_));
    tag = static_cast<uint32_t>(mixed);
    while (true) {
        const Entry& entry = entries_[at];
        if (entry.used == 0) return at;
        if (entry.hashTag == tag && entry.length == folded.size() &&
            std::memcmp(arena_.data() + entry.offset, folded.data(), folded.size()) == 0) {
            return at;
        }
        // The size is a power of two, so the mask wraps the last entry to the first.
        at = (at + 1) & mask;
    }
}

void ArtTable::IndexCandidates(const std::vector<Candidate>& candidates) {
    // Sized once for the candidates, at most half full, so probes stay short
    // and building the table allocates nothing more.
    bits_ = 4;
    while ((std::size_t{1} << bits_) < 2 * candidates.size()) ++bits_;
    entries_.assign(std::size_t{1} << bits_, Entry{});
    std::size_t arenaSize = 0;
    for (const Candidate& candidate : candidates) arenaSize += candidate.name.size();
    arena_.clear();
    arena_.reserve(arenaSize);
    char folded[FILE_NAME_FIELD_LEN];
    for (const Candidate& candidate : candidates) {
        bool hasDot = false;
        const std::string_view base = FoldInto(BaseNameOf(candidate.name, hasDot), folded);
        if (!hasDot) continue;
        uint32_t tag = 0;
        Entry& entry = entries_[Probe(base, tag)];
        // Names sharing a base, such as "Mario.zip" and "MARIO.bin", share one entry.
        if (entry.used != 0) continue;
        entry = Entry{static_cast<uint32_t>(arena_.size()), tag, static_cast<uint16_t>(base.size()),
                      0, 1};
        arena_.insert(arena_.end(), base.begin(), base.end());
    }
}

void ArtTable::MatchFoldedPrefix(std::string_view foldedPrefix, int slot) {
    // The table stays empty until IndexCandidates has run, and Probe cannot work on it then.
    if (entries_.empty()) return;
    uint32_t tag = 0;
    Entry& entry = entries_[Probe(foldedPrefix, tag)];
    // Bits add up over the directories: matches in slots 0 and 2 leave 5.
    if (entry.used != 0) entry.slotMask |= static_cast<uint8_t>(1u << slot);
}

unsigned ArtTable::SlotsOf(std::string_view name) const {
    if (entries_.empty()) return 0;
    bool hasDot = false;
    char folded[FILE_NAME_FIELD_LEN];
    const std::string_view base = FoldInto(BaseNameOf(name, hasDot), folded);
    if (!hasDot) return 0;
    uint32_t tag = 0;
    const Entry& entry = entries_[Probe(base, tag)];
    return entry.used != 0 ? entry.slotMask : 0;
}

int GetArtworkRankings(UiServices& ui, const CancelToken& cancel, const ArtSettings& art,
                       ArtSearch* search, const std::vector<Candidate>& candidates,
                       std::vector<RomRecord>& records, std::vector<uint8_t>& artSlots) {
    ui.ShowProgressFace("Searching for artwork files");
    std::unique_ptr<ArtSearch> ownSearch;
    if (search != nullptr) {
        // Waiting for the art directories is an event point: a cancel must
        // not wait for a listing that blocks.
        const bool finished = search->Finish([&ui, &cancel] {
            ui.ProcessEvents();
            return !cancel.Cancelled();
        });
        if (!finished) return -1;
    } else {
        ownSearch = std::make_unique<ArtSearch>(art);
        // Must precede Finish(), which without threads matches only once the candidates are
        // entered.
        ownSearch->CandidatesReady(candidates);
        ownSearch->Finish();
        search = ownSearch.get();
    }
    const int count = static_cast<int>(candidates.size());
    // Resizing keeps what the records already hold, while the slot masks restart at 0.
    records.resize(candidates.size());
    artSlots.assign(candidates.size(), 0);
    for (int i = 0; i < count; ++i) {
        const std::string& name = candidates[i].name;
        const unsigned slots = name.find('.') == std::string::npos ? 0 : search->SlotsOf(name);
        artSlots[i] = static_cast<uint8_t>(slots);
        ApplyArtPoints(art, name, slots, records[i]);
        // A failed panel update ends the pass early: records up to this one have their points,
        // later masks stay 0.
        if (!ui.SetCurrentFile(name)) return -1;
        if (!PlotItemSteps(ui, i, count)) return -1;
        if (!ShowItemPercent(ui, i, count)) return -1;
        if (i % 5 == 0) ui.ProcessEvents();
    }
    return 0;
}

}  // namespace varevor
