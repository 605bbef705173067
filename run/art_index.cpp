#include "run/art_index.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/candidates.h"
#include "engine/case_fold.h"
#include "engine/points.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/directory_listing.h"
#include "run/progress.h"

namespace varevor {
namespace {

// Open-addressing table of base names, sized once for the largest run: at
// most half full, so probes stay short. Entries point into fileNameArray,
// so building it allocates nothing.
constexpr int kTableBits = 17;
constexpr uint32_t kTableSize = 1u << kTableBits;
static_assert(kTableSize >= 2 * MAX_ROM_FILES, "the art table must stay at most half full");

struct ArtEntry {
    int32_t nameRef;  // index in fileNameArray + 1; 0 marks an empty entry
    uint32_t hashTag;  // high hash bits, to skip most comparisons of names
    uint16_t baseLength;
    uint8_t slotMask;  // bit s: art slot s holds a matching file
};

ArtEntry artTable[kTableSize];

std::string_view BaseNameOf(const char* fileName, bool& hasDot) {
    const std::string_view name(fileName, strnlen(fileName, MAX_FILE_NAME_LEN));
    const std::size_t dot = name.find('.');
    hasDot = dot != std::string_view::npos;
    return hasDot ? name.substr(0, dot) : name;
}

// Returns the entry holding `base`, or the empty entry where it belongs;
// `tag` receives the hash bits an entry for `base` carries.
ArtEntry& Probe(std::string_view base, uint32_t& tag) {
    // Multiplicative mixing spreads names that differ only at the end.
    const uint64_t mixed = HashFolded(base) * 0x9E3779B97F4A7C15ULL;
    uint32_t at = static_cast<uint32_t>(mixed >> (64 - kTableBits));
    tag = static_cast<uint32_t>(mixed);
    while (true) {
        ArtEntry& entry = artTable[at];
        if (entry.nameRef == 0) return entry;
        if (entry.hashTag == tag && entry.baseLength == base.size() &&
            EqualsFolded(std::string_view(fileNameArray[entry.nameRef - 1], entry.baseLength), base)) {
            return entry;
        }
        at = (at + 1) & (kTableSize - 1);
    }
}

}  // namespace

void BuildArtIndex(int count) {
    for (ArtEntry& entry : artTable) entry = ArtEntry{0, 0, 0, 0};
    bool anySlot = false;
    for (int slot = 0; slot < ART_DIRS; ++slot) anySlot |= artOptionStruct.artDirEnabled[slot] != 0;
    if (!anySlot) return;

    for (int i = 0; i < count; ++i) {
        bool hasDot = false;
        const std::string_view base = BaseNameOf(fileNameArray[i], hasDot);
        if (!hasDot) continue;
        uint32_t tag = 0;
        ArtEntry& entry = Probe(base, tag);
        if (entry.nameRef == 0) entry = ArtEntry{i + 1, tag, static_cast<uint16_t>(base.size()), 0};
    }

    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (artOptionStruct.artDirEnabled[slot] == 0) continue;
        const std::string_view directory = FieldText(artOptionStruct.artDirectory[slot]);
        if (directory.empty()) continue;  // an empty directory names no place to look
        const std::string path(directory);
        const uint8_t bit = static_cast<uint8_t>(1u << slot);
        ListDirectory(path.c_str(), [bit](std::string_view name, EntryKind) {
            // Base names hold no ".", so only the part before the entry's
            // first "." can equal one.
            const std::size_t dot = name.find('.');
            if (dot == std::string_view::npos) return;
            uint32_t tag = 0;
            ArtEntry& entry = Probe(name.substr(0, dot), tag);
            if (entry.nameRef != 0) entry.slotMask |= bit;
        });
    }
}

int GetArtRank(const char* fileName) {
    bool hasDot = false;
    const std::string_view base = BaseNameOf(fileName, hasDot);
    if (!hasDot) return 2;
    uint32_t tag = 0;
    const ArtEntry& entry = Probe(base, tag);
    if (entry.nameRef == 0) return 0;
    int64_t total = 0;
    for (int slot = 0; slot < ART_DIRS; ++slot) {
        if (artOptionStruct.artDirEnabled[slot] != 0 && (entry.slotMask & (1u << slot)) != 0) {
            total += artOptionStruct.artDirPoints[slot];
        }
    }
    return SaturateToInt32(total);
}

int GetArtworkRankings(RunContext& context, int count) {
    UiServices& ui = context.ui;
    ui.ShowProgressFace("Searching for artwork files");
    BuildArtIndex(count);
    for (int i = 0; i < count; ++i) {
        RomRecord& rom = romStructArray[i];
        rom.artPoints = GetArtRank(fileNameArray[i]);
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
