// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/sheets_and_playlists.h"

#include <string_view>
#include <utility>

#include "engine/disc_sheet.h"
#include "run/scan/scan.h"

namespace varevor {
namespace {

// The listing indices of the sheets and playlists the table takes.
std::vector<std::size_t> ListFilesTaken(const std::vector<ExtensionPattern>& patterns,
                                        SourceListing& listing) {
    std::vector<std::size_t> listFiles;
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const std::string_view name = listing.NameAt(k);
        // The name tests come first because IsRegularFile may have to stat a link or an entry of
        // unknown kind; it stores the answer in the listing, which is why the listing is not const
        // here.
        if ((DiscSheetKindOf(name) != DiscSheetKind::None || IsPlaylistName(name)) &&
            MatchesAny(patterns, name) && listing.IsRegularFile(k)) {
            listFiles.push_back(k);
        }
    }
    return listFiles;
}

// A playlist is kept aside, or said why it is not.
void TakePlaylist(ListFile& file, const SourceListing& listing, const std::string& relative,
                  ScanResult& result) {
    const std::size_t k = file.entry;
    if (!file.read) {
        result.problems.push_back("Could not read the playlist " + listing.PathOf(k) + ": " +
                                  file.reason);
        return;
    }
    if (file.playlist.Refused()) {
        result.problems.push_back("The playlist " + listing.PathOf(k) +
                                  " is left out: " + file.playlist.refusal);
        return;
    }
    // The entries are moved out, so file.playlist must not be read after this.
    result.playlists.push_back(
        Playlist{relative, std::string(listing.NameAt(k)), std::move(file.playlist.entries)});
}

// A sheet takes its tracks along; each is counted once.
void TakeSheet(ListFile& file, DirectorySheets& sheets, ScanResult& result) {
    for (const uint32_t track : file.companions) {
        // The flag doubles as the duplicate check: when two sheets name entry 7, both keep it as a
        // companion but referencedFiles grows by 1.
        if (!sheets.travelling[track]) {
            sheets.travelling[track] = true;
            ++result.passedOver.referencedFiles;
        }
    }
    // The index is the size before the push, so the third sheet gets 2; file.entry has to be read
    // before file is moved away.
    sheets.sheetAt[file.entry] = static_cast<int32_t>(sheets.sheets.size());
    sheets.sheets.push_back(std::move(file));
}

}  // namespace

DirectorySheets TakeSheetsAndPlaylists(const std::vector<ExtensionPattern>& patterns,
                                       SourceListing& listing, const std::string& relative,
                                       ScanResult& result) {
    DirectorySheets sheets;
    std::vector<ListFile> lists = ReadListFiles(listing, ListFilesTaken(patterns, listing));
    // Without list files both vectors stay empty instead of matching the listing's size, so a
    // lookup by entry has to allow for that.
    if (lists.empty()) return sheets;
    sheets.travelling.assign(listing.size(), false);
    sheets.sheetAt.assign(listing.size(), -1);
    for (ListFile& file : lists) {
        if (file.isPlaylist) {
            // Set even for a playlist that is unreadable or refused, so the slots do not take it
            // as a game and it is not counted as passed over.
            sheets.travelling[file.entry] = true;
            TakePlaylist(file, listing, relative, result);
        } else {
            TakeSheet(file, sheets, result);
        }
    }
    return sheets;
}

// Copies from the sheet and leaves it intact, since TakeEntry asks again for each further slot
// that matches the same sheet.
Candidate SheetCandidate(const ListFile& sheet, const SourceListing& listing, std::string name,
                         const std::string& relative) {
    Candidate candidate{std::move(name), relative};
    candidate.kind = CandidateKind::DiscSheet;
    candidate.EditExtra().companions.reserve(sheet.companions.size());
    for (const uint32_t track : sheet.companions)
        candidate.EditExtra().companions.emplace_back(listing.NameAt(track));
    // A sheet with a problem still becomes a candidate and carries the reason along.
    candidate.EditExtra().problem = sheet.problem;
    if (sheet.read) candidate.EditExtra().scannedBytes = sheet.bytes;
    return candidate;
}

}  // namespace varevor
