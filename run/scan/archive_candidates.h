// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archives of one directory as the scan takes them: looked into only
// where that can change what is taken (the archives are taken apart, or a
// container order is set); otherwise an archive is a file like any other,
// never opened.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/archive_options.h"
#include "run/archive/archive_contents.h"
#include "run/catalog/listing_catalog.h"
#include "run/run_values.h"
#include "run/scan/one_container.h"

namespace varevor {

struct SourceListing;

// The archives of one directory the scan has looked into, each read once.
class DirectoryArchives {
public:
    DirectoryArchives(const SourceListing& listing, const ArchiveOptions& archives,
                      ScanResult& result, ListingCatalog* catalog = nullptr);

    // Whether the archives are taken apart.
    bool merged() const { return merged_; }
    // Whether an archive is looked into at all.
    bool looking() const { return looking_; }
    // What entry k, an archive, holds; read the first time it is asked for.
    // One that cannot be read is said in the result, counted, and taken
    // whole; the files a merged archive holds that can be no ROM are
    // counted as passed over.
    const ArchiveContents& ContentsOf(std::size_t k);

private:
    const SourceListing& listing_;
    ScanResult& result_;
    ListingCatalog* catalog_ = nullptr;
    bool merged_ = false;
    bool looking_ = false;
    std::unordered_map<std::size_t, ArchiveContents> opened_;  // by entry
};

// One ArchiveMember candidate per file of merged archive `archive` (of
// extension `extension`) that can be a ROM, in archive order, each with
// its place.
void TakeArchiveMembers(const ArchiveContents& contents, std::string_view archive,
                        std::string_view extension, const std::string& relative, ScanResult& result,
                        std::vector<DumpPlace>& places);

// Where the dump of a loose file lives: the file itself.
DumpPlace LooseFilePlace(std::string_view name);

// Where the dump of an archive taken whole lives: an archive holding one
// file that can be a ROM and named after it ("Game (U) [!].zip" holding
// "Game (U) [!].sms") holds that dump; any other is no single dump.
DumpPlace WholeArchivePlace(std::string_view archiveName, std::string_view extension,
                            const ArchiveContents& contents);

}  // namespace varevor
