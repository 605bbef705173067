// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/scan.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/directory_listing.h"
#include "engine/archive_names.h"
#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "engine/wildcard.h"
#include "run/archive/archive_contents.h"
#include "run/leftover_copies.h"
#include "run/scan/archive_by_name.h"
#include "run/scan/archive_candidates.h"
#include "run/scan/extension_pattern.h"
#include "run/scan/one_container.h"
#include "run/scan/sheets_and_playlists.h"

namespace varevor {
bool MatchesExtension(const char* name, const char* extension) {
    const ExtensionPattern pattern(
        std::string_view(extension, strnlen(extension, NAME_FIELD_LEN - 1)));
    return pattern.Matches(std::string_view(name, strnlen(name, MAX_FILE_NAME_LEN)));
}

SourceListing ListSource(const std::string& sourceDirectory) {
    SourceListing listing;
    listing.directory = sourceDirectory;
    ListingFailure failure;
    const bool listed = ListDirectory(
        sourceDirectory.c_str(),
        [&](std::string_view name, EntryKind kind) {
            if (name.size() > static_cast<std::size_t>(MAX_FILE_NAME_LEN)) return;
            if (IsTemporaryCopyName(name)) return;
            listing.offsets.push_back(static_cast<uint32_t>(listing.names.size()));
            listing.kinds.push_back(kind);
            listing.names.insert(listing.names.end(), name.begin(), name.end());
            listing.names.push_back('\0');
        },
        &failure);
    if (!listed) {
        listing = SourceListing{};
        listing.directory = sourceDirectory;
        listing.failed = true;
        listing.error = failure.error;
        return listing;
    }
    // The subdirectories themselves, never a link to one: a link to a
    // directory may lead back up the tree.
    for (std::size_t k = 0; k < listing.size(); ++k) {
        if (listing.kinds[k] == EntryKind::Unknown) {
            struct stat info {};
            const std::string path = listing.PathOf(k);
            if (::lstat(path.c_str(), &info) == 0) {
                listing.kinds[k] = S_ISDIR(info.st_mode)   ? EntryKind::Directory
                                   : S_ISREG(info.st_mode) ? EntryKind::RegularFile
                                                           : EntryKind::Other;
            }
        }
        if (listing.kinds[k] == EntryKind::Directory)
            listing.subdirectories.push_back(static_cast<uint32_t>(k));
    }
    return listing;
}

std::string SourceListing::PathOf(std::size_t k) const {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    return path += NameAt(k);
}

bool SourceListing::IsRegularFile(std::size_t k) {
    // Links and entries of unknown kind are looked at once, and only when
    // asked for: a link counts as the file it leads to.
    if (kinds[k] == EntryKind::Unknown || kinds[k] == EntryKind::Other) {
        struct stat info {};
        // Resolved once: whatever is no regular file (a dangling link too)
        // is marked as a directory so that it is not looked at again.
        kinds[k] = ::stat(PathOf(k).c_str(), &info) == 0 && S_ISREG(info.st_mode)
                       ? EntryKind::RegularFile
                       : EntryKind::Directory;
    }
    return kinds[k] == EntryKind::RegularFile;
}

namespace {

// The extension of a file name as the passed-over count shows it: after the
// last ".", in lower case; "" for a name without one.
std::string ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string();
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// One directory's scan as it goes: what it has read of its sheets and
// archives, and, with a container order, where each of its candidates'
// dumps lives.
struct DirectoryScan {
    SourceListing& listing;
    const std::string& relative;
    const DirectorySheets& sheets;
    DirectoryArchives& archives;
    ScanResult& result;
    std::vector<DumpPlace> places;  // per candidate of this directory
    DirectoryStems stems;           // when archives are taken whole with a container order
};

// The archive extension of entry k when the scan reads what it holds: an
// archive of an archive extension, no sheet, whose name does not decide
// (run/scan/archive_by_name.h); "" for anything else.
std::string_view ExtensionToRead(const DirectoryScan& scan, std::size_t k, const ListFile* sheet) {
    if (!scan.archives.looking() || sheet != nullptr) return {};
    const std::string_view extension = ArchiveExtensionOf(scan.listing.NameAt(k));
    if (extension.empty() || scan.stems.TakenWholeByName(scan.listing, k, extension)) return {};
    return extension;
}

// Entry k, which the slot's pattern takes: a sheet with its tracks, the
// members of a merged archive, or one file (an archive taken whole too).
void TakeEntry(DirectoryScan& scan, std::size_t k) {
    const std::string_view name = scan.listing.NameAt(k);
    const ListFile* sheet = scan.sheets.SheetOf(k);
    const std::string_view archiveExtension = ExtensionToRead(scan, k, sheet);
    const ArchiveContents* contents =
        archiveExtension.empty() ? nullptr : &scan.archives.ContentsOf(k);
    if (scan.archives.merged() && contents != nullptr && contents->IsMerged()) {
        TakeArchiveMembers(*contents, name, archiveExtension, scan.relative, scan.result,
                           scan.places);
        return;
    }
    if (scan.archives.looking()) {
        // An archive its name decides stands alone under its name: no other
        // file can hold its dump, so it is always kept.
        const bool unopened = contents == nullptr && !ArchiveExtensionOf(name).empty();
        scan.places.push_back(sheet != nullptr || unopened ? DumpPlace{}
                              : contents == nullptr
                                  ? LooseFilePlace(name)
                                  : WholeArchivePlace(name, archiveExtension, *contents));
    }
    scan.result.candidates.push_back(
        sheet != nullptr ? SheetCandidate(*sheet, scan.listing, std::string(name), scan.relative)
                         : Candidate{std::string(name), scan.relative});
    ++scan.result.stored;
}

// Whether the slot's pattern takes entry k (a file or not).
bool SlotTakes(const DirectoryScan& scan, const ExtensionPattern& pattern, std::size_t k) {
    return !scan.sheets.IsTravelling(k) && pattern.Matches(scan.listing.NameAt(k));
}

// One slot's candidates, in directory order; a matching name that is no
// regular file is skipped and counted.
void TakeSlot(DirectoryScan& scan, const ExtensionPattern& pattern) {
    for (std::size_t k = 0; k < scan.listing.size(); ++k) {
        if (!SlotTakes(scan, pattern, k)) continue;
        if (!scan.listing.IsRegularFile(k)) {
            ++scan.result.skipped;
            continue;
        }
        TakeEntry(scan, k);
    }
}

// Every archive the slots will look into, once, in the order they will:
// read ahead on several threads, the slots then find them read.
void ReadArchivesAhead(DirectoryScan& scan, const std::vector<ExtensionPattern>& patterns) {
    if (!scan.archives.looking()) return;
    std::vector<std::size_t> entries;
    std::vector<char> listed(scan.listing.size(), 0);
    for (const ExtensionPattern& pattern : patterns) {
        for (std::size_t k = 0; k < scan.listing.size(); ++k) {
            if (listed[k] != 0 || !SlotTakes(scan, pattern, k) || !scan.listing.IsRegularFile(k) ||
                ExtensionToRead(scan, k, scan.sheets.SheetOf(k)).empty()) {
                continue;
            }
            listed[k] = 1;
            entries.push_back(k);
        }
    }
    scan.archives.ReadAhead(entries);
}

// With a container order, a dump found in several files is taken from one;
// the others are counted as passed over.
void KeepOneContainerPerDump(DirectoryScan& scan, std::size_t first,
                             const std::vector<std::string>& order) {
    if (order.empty()) return;
    const int removed = KeepPreferredContainers(scan.result.candidates, first, scan.places, order);
    scan.result.stored -= removed;
    scan.result.passedOver.otherContainers += removed;
}

// What the table does not take is counted, so the run can say so.
void CountPassedOver(const std::vector<ExtensionPattern>& patterns, SourceListing& listing,
                     const DirectorySheets& sheets, ScanResult& result) {
    for (std::size_t k = 0; k < listing.size(); ++k) {
        if (listing.kinds[k] == EntryKind::Directory) continue;
        const std::string_view name = listing.NameAt(k);
        if (sheets.IsTravelling(k) || MatchesAny(patterns, name) || !listing.IsRegularFile(k))
            continue;
        ++result.passedOver.otherFiles;
        ++result.passedOver.extensions[ExtensionOf(name)];
    }
}

}  // namespace

void TakeCandidates(const OptionSettings& options, SourceListing& listing,
                    const std::string& relative, ScanResult& result, const ArchiveOptions& archives,
                    const ArchiveReading& reading) {
    const std::vector<ExtensionPattern> patterns = EnabledPatterns(options);
    const DirectorySheets sheets = TakeSheetsAndPlaylists(patterns, listing, relative, result);
    DirectoryArchives opened(listing, archives, result, reading);
    DirectoryScan scan{listing, relative, sheets, opened, result, {}, {}};
    const std::size_t first = result.candidates.size();
    // Taken whole, an archive matters only where another file shares its
    // name; taken apart, what each holds can only be learnt by opening it
    // (merged sets name an archive after the dump it is kept under, tags
    // and all).
    if (opened.looking() && !opened.merged()) scan.stems = DirectoryStems(listing);
    ReadArchivesAhead(scan, patterns);
    for (const ExtensionPattern& pattern : patterns) TakeSlot(scan, pattern);
    KeepOneContainerPerDump(scan, first, archives.containers);
    CountPassedOver(patterns, listing, sheets, result);
}

ScanResult TakeCandidates(const OptionSettings& options, SourceListing& listing,
                          const ArchiveOptions& archives, const ArchiveReading& reading) {
    ScanResult result;
    if (listing.failed) {
        result.failed = true;
        result.error = listing.error;
        return result;
    }
    TakeCandidates(options, listing, std::string(), result, archives, reading);
    return result;
}

}  // namespace varevor
