// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a source directory: its own files, its game folders, and with
// recursion every directory below it, each a collection of its own.

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/disc_sheet.h"
#include "engine/text_field.h"
#include "run/scan.h"

namespace varevor {
namespace {

// Whether a folder holds a game of its own name: a sheet, or a file the
// extension table takes, named as the folder is up to its extension.
bool HoldsGameOfItsName(const OptionSettings& options, SourceListing& folder, std::string_view folderName) {
    for (std::size_t k = 0; k < folder.size(); ++k) {
        const std::string_view name = folder.NameAt(k);
        if (name.size() <= folderName.size() + 1 || name.compare(0, folderName.size(), folderName) != 0 ||
            name[folderName.size()] != '.' ||
            name.find('.', folderName.size() + 1) != std::string_view::npos) {
            continue;
        }
        bool taken = DiscSheetKindOf(name) != DiscSheetKind::None;
        for (int slot = 0; slot < SETTINGS_ROWS && !taken; ++slot) {
            taken = options.extEnabled[slot] != 0 &&
                    MatchesExtension(folder.NameAt(k), options.extension[slot]);
        }
        if (taken && folder.IsRegularFile(k)) return true;
    }
    return false;
}

struct Pending {
    SourceListing listing;
    std::string relative;
};

}  // namespace

ScanResult ScanSourceDirectory(const OptionSettings& options, const std::string& sourceDirectory,
                               const ScanOptions& scan) {
    ScanResult result;
    SourceListing root = ListSource(sourceDirectory);
    if (root.failed) {
        result.failed = true;
        result.error = root.error;
        return result;
    }
    // Depth first, without recursion in the program: a deep tree cannot
    // exhaust the stack.
    std::vector<Pending> pending;
    pending.push_back(Pending{std::move(root), std::string()});
    while (!pending.empty()) {
        Pending at = std::move(pending.back());
        pending.pop_back();
        TakeCandidates(options, at.listing, at.relative, result, scan.archives);
        std::vector<Pending> below;
        for (const uint32_t k : at.listing.subdirectories) {
            const std::string name = at.listing.NameAt(k);
            SourceListing folder = ListSource(at.listing.PathOf(k));
            if (folder.failed) {
                ++result.unreadableDirectories;
                result.problems.push_back("Could not read the directory " + at.listing.PathOf(k) + ": " +
                                          std::strerror(folder.error));
                continue;
            }
            if (scan.foldersAreGames || HoldsGameOfItsName(options, folder, name)) {
                if (result.stored >= MAX_ROM_FILES) {
                    ++result.ignored;
                    continue;
                }
                Candidate game{name, at.relative};
                game.kind = CandidateKind::GameFolder;
                result.candidates.push_back(std::move(game));
                ++result.stored;
            } else if (scan.recursive) {
                below.push_back(Pending{std::move(folder), at.relative.empty() ? name : at.relative + "/" + name});
            } else {
                ++result.passedOver.subdirectories;
            }
        }
        // Taken in listing order: the last pushed is walked first.
        for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(std::move(*it));
    }
    return result;
}

}  // namespace varevor
