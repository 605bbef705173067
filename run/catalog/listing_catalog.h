// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan's way to an archive's listing: served from the catalog when the
// file's key (run/catalog/file_key.h) is what it was when the listing was
// read, else read afresh and kept, so that the next run reads only what
// changed. A catalog that cannot be used costs the run nothing but the
// reading: it reads every listing afresh and says once why.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "run/archive/archive_contents.h"
#include "run/catalog/catalog_store.h"
#include "run/catalog/file_key.h"

namespace varevor {

class ListingCatalog {
public:
    // The catalog of `dataDirectory`, for a run over `collection` (its
    // source directory). The catalog is opened and this collection's
    // entries loaded on a thread of their own at once, while the scan lists
    // the source; the first listing asked for waits for them.
    ListingCatalog(std::filesystem::path dataDirectory, const std::string& collection);
    ~ListingCatalog();
    ListingCatalog(const ListingCatalog&) = delete;
    ListingCatalog& operator=(const ListingCatalog&) = delete;

    // What the archive at `path` holds. Safe to call from several threads.
    ArchiveContents ContentsOf(const std::string& path);

    // Writes the listings read afresh and forgets the collection's entries
    // whose files are gone, in one transaction; a failure is said in
    // notice() and the run keeps what it read.
    void Save();

    // Why the catalog was not used (or not saved to), as one sentence for
    // the run's problems; empty when it was, or when no listing was asked
    // for.
    std::string notice() const;

    std::size_t served() const;  // listings the catalog gave
    std::size_t read() const;    // listings read from the archives

private:
    void LoadOnce();
    void Load();
    bool StartAgainAside(const std::filesystem::path& file, const std::optional<FileKey>& damaged,
                         const std::string& error);
    void Keep(CatalogEntry entry);

    const std::filesystem::path dataDirectory_;
    const std::string collection_;
    mutable std::mutex mutex_;
    std::future<void> loading_;
    bool loaded_ = false;
    bool usable_ = false;
    CatalogDatabase database_;
    struct FileIdHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& id) const {
            return std::hash<std::uint64_t>()(id.first * 0x9E3779B97F4A7C15ull ^ id.second);
        }
    };
    // An entry of the collection, and whether this run took it.
    struct KnownEntry {
        CatalogEntry entry;
        bool taken = false;
    };
    std::vector<std::string> GonePaths() const;

    // By device and inode.
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, KnownEntry, FileIdHash> known_;
    std::vector<CatalogEntry> fresh_;
    std::string notice_;
    std::size_t served_ = 0;
    std::size_t read_ = 0;
};

}  // namespace varevor
