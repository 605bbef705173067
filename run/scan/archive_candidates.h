// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archives of one directory as the scan takes them: looked into only
// where that can change what is taken (the archives are taken apart, or a
// container order is set); otherwise an archive is a file like any other,
// never opened.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/archive_options.h"
#include "run/archive/archive_contents.h"
#include "run/cancel_token.h"
#include "run/catalog/listing_catalog.h"
#include "run/run_values.h"
#include "run/scan/one_container.h"

namespace varevor {

struct SourceListing;

// How a scan reads archives: the one function that reads an archive's
// listing (it is called from several threads at once), the token that
// stops the reading when the run is cancelled, and the catalog.
struct ArchiveReading {
    ArchiveContents (*read)(const std::string& path) = ReadArchiveContents;
    const CancelToken* cancel = nullptr;
    // Where listings are looked up first, and kept (run/catalog/); none:
    // each is read afresh with `read`.
    ListingCatalog* catalog = nullptr;
    // The threads reading archives now in every folder of one walk, so that
    // together they stay within the file system's threads (the opens and
    // closes of one process wait on each other); none: this scan alone.
    std::atomic<int>* readers = nullptr;
};

// One archive's listing as `reading` gives it: a plain one-file zip read
// from its last bytes; any other from the catalog when it holds the file
// unchanged, else read (and kept in the catalog).
ArchiveContents ReadOneArchive(const ArchiveReading& reading, const std::string& path);

// The archives of one directory the scan has looked into, each read once.
class DirectoryArchives {
public:
    DirectoryArchives(const SourceListing& listing, const ArchiveOptions& archives,
                      ScanResult& result, const ArchiveReading& reading = {});

    // Whether the archives are taken apart.
    bool merged() const { return merged_; }
    // Whether an archive is looked into at all.
    bool looking() const { return looking_; }
    // Reads the archives of `entries` (in the order the scan will ask for
    // them, each once) on several threads, so that ContentsOf finds them
    // read. Once the run is cancelled no further archive is read.
    void ReadAhead(const std::vector<std::size_t>& entries);
    // What entry k, an archive, holds; read the first time it is asked for
    // unless read ahead. One that cannot be read is said in the result,
    // counted, and taken whole; the files a merged archive holds that can be
    // no ROM are counted as passed over. Both happen when it is first asked
    // for, so they come in the scan's order. After a cancel, an archive not
    // read yet is not read: it stays one file and nothing is said of it.
    const ArchiveContents& ContentsOf(std::size_t k);

private:
    struct Read {
        ArchiveContents contents;
        bool counted = false;  // said and counted in the result
    };
    // Says entry k in the result (unreadable, or the other files of a
    // merged archive) the first time it is asked for.
    void SayOnce(std::size_t k, Read& read);

    const SourceListing& listing_;
    ScanResult& result_;
    ArchiveReading reading_;
    bool merged_ = false;
    bool looking_ = false;
    std::unordered_map<std::size_t, Read> read_;  // by entry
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
