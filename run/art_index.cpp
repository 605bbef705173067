// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/art_index.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/points.h"
#include "engine/settings_model.h"
#include "run/art_listing.h"
#include "run/progress.h"

namespace varevor {
namespace {

// Open-addressing table of the candidates' base names, folded to upper case
// and copied into an arena of their own, so that the table does not depend
// on the order of fileNameArray (the names are sorted while the art
// directories are matched). At most half full, so probes stay short; sized
// once for the largest run, so building it allocates nothing.
constexpr int kTableBits = 17;
constexpr uint32_t kTableSize = 1u << kTableBits;
static_assert(kTableSize >= 2 * MAX_ROM_FILES, "the art table must stay at most half full");

struct ArtEntry {
    uint32_t offset;   // of the folded base name in baseArena
    uint32_t hashTag;  // low hash bits, to skip most comparisons of names
    uint16_t length;   // of the base name; the entry is empty when `used` is 0
    uint8_t slotMask;  // bit s: art slot s holds a matching file
    uint8_t used;
};

ArtEntry artTable[kTableSize];
char baseArena[MAX_ROM_FILES * MAX_FILE_NAME_LEN];
uint32_t arenaUsed = 0;

std::string_view BaseNameOf(const char* fileName, bool& hasDot) {
    const std::string_view name(fileName, strnlen(fileName, MAX_FILE_NAME_LEN));
    const std::size_t dot = name.find('.');
    hasDot = dot != std::string_view::npos;
    return hasDot ? name.substr(0, dot) : name;
}

// Returns the entry holding the folded name, or the empty entry where it
// belongs; `tag` receives the hash bits an entry for it carries.
ArtEntry& Probe(std::string_view folded, uint32_t& tag) {
    // Multiplicative mixing spreads names that differ only at the end.
    const uint64_t mixed = HashFolded(folded) * 0x9E3779B97F4A7C15ULL;
    uint32_t at = static_cast<uint32_t>(mixed >> (64 - kTableBits));
    tag = static_cast<uint32_t>(mixed);
    while (true) {
        ArtEntry& entry = artTable[at];
        if (entry.used == 0) return entry;
        if (entry.hashTag == tag && entry.length == folded.size() &&
            std::memcmp(baseArena + entry.offset, folded.data(), folded.size()) == 0) {
            return entry;
        }
        at = (at + 1) & (kTableSize - 1);
    }
}

}  // namespace

namespace art_table {

void IndexCandidates(int count) {
    std::memset(artTable, 0, sizeof artTable);
    arenaUsed = 0;
    char folded[FILE_NAME_FIELD_LEN];
    for (int i = 0; i < count; ++i) {
        bool hasDot = false;
        const std::string_view base = FoldInto(BaseNameOf(fileNameArray[i], hasDot), folded);
        if (!hasDot) continue;
        uint32_t tag = 0;
        ArtEntry& entry = Probe(base, tag);
        if (entry.used != 0) continue;
        std::memcpy(baseArena + arenaUsed, base.data(), base.size());
        entry = ArtEntry{arenaUsed, tag, static_cast<uint16_t>(base.size()), 0, 1};
        arenaUsed += static_cast<uint32_t>(base.size());
    }
}

void MatchFoldedPrefix(std::string_view foldedPrefix, int slot) {
    uint32_t tag = 0;
    ArtEntry& entry = Probe(foldedPrefix, tag);
    if (entry.used != 0) entry.slotMask |= static_cast<uint8_t>(1u << slot);
}

}  // namespace art_table

void BuildArtIndex(int count) {
    ArtSearch search;
    search.CandidatesReady(count);
    search.Finish();
}

namespace {

// The enabled art slots as a mask (bit s for slot s).
unsigned EnabledSlots() {
    unsigned enabled = 0;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (artOptionStruct.artDirEnabled[slot] != 0) enabled |= 1u << slot;
    }
    return enabled;
}

int PointsOfSlots(unsigned slots) {
    int64_t total = 0;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if ((slots & (1u << slot)) != 0) total += artOptionStruct.artDirPoints[slot];
    }
    return SaturateToInt32(total);
}

struct ArtMatch {
    unsigned slots;  // the enabled slots holding art for the name
    int points;
};

// One look-up in the table last built: which enabled slots hold art for a
// name, and the points they give (2 for a name without any ".").
ArtMatch MatchArt(const char* fileName, unsigned enabled) {
    bool hasDot = false;
    char folded[FILE_NAME_FIELD_LEN];
    const std::string_view base = FoldInto(BaseNameOf(fileName, hasDot), folded);
    if (!hasDot) return {0, 2};
    uint32_t tag = 0;
    const ArtEntry& entry = Probe(base, tag);
    const unsigned slots = entry.used != 0 ? entry.slotMask & enabled : 0;
    return {slots, PointsOfSlots(slots)};
}

}  // namespace

uint8_t artSlotMaskArray[MAX_ROM_FILES];

unsigned ArtSlotsOf(const char* fileName) { return MatchArt(fileName, EnabledSlots()).slots; }

int GetArtRank(const char* fileName) { return MatchArt(fileName, EnabledSlots()).points; }

int GetArtworkRankings(RunContext& context, int count) {
    UiServices& ui = context.ui;
    ui.ShowProgressFace("Searching for artwork files");
    if (context.artSearch != nullptr) {
        // Waiting for the art directories is an event point: a cancel must
        // not wait for a listing that blocks.
        const bool finished = context.artSearch->Finish([&ui, &context] {
            ui.ProcessEvents();
            return !context.cancel.Cancelled();
        });
        if (!finished) return -1;
    } else {
        BuildArtIndex(count);
    }
    const unsigned enabled = EnabledSlots();
    for (int i = 0; i < count; ++i) {
        RomRecord& rom = romStructArray[i];
        const ArtMatch art = MatchArt(fileNameArray[i], enabled);
        artSlotMaskArray[i] = static_cast<uint8_t>(art.slots);
        rom.artPoints = art.points;
        if (artOptionStruct.artClearsExclusion != 0 && rom.artPoints > 0) {
            rom.excludeFlag = EXCLUDE_NONE;
        }
        if (!ui.SetCurrentFile(fileNameArray[i])) return -1;
        if (!PlotItemSteps(ui, i, count)) return -1;
        if (!ShowItemPercent(ui, i, count)) return -1;
        if (i % 5 == 0) ui.ProcessEvents();
    }
    return 0;
}

}  // namespace varevor
