// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalog file in the data directory: an SQLite database of what runs
// read from their collections (today: archive listings), one row per file,
// keyed by device and inode, with the size and modification time it had
// when it was read. WAL and a busy timeout let two runs share it; each
// write is one short transaction.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run/archive/archive_contents.h"
#include "run/catalog/file_key.h"

struct sqlite3;

namespace varevor {

constexpr const char* CATALOG_FILE_NAME = "catalog.sqlite";

std::filesystem::path CatalogPath(const std::filesystem::path& dataDirectory);

// One archive as the catalog holds it: its absolute path, the collection
// (the run's source) it was read for, its key then and what it held.
struct CatalogEntry {
    FileKey key;
    std::string path;
    std::string collection;
    ArchiveContents contents;
};

struct CatalogSummary {
    std::int64_t entries = 0;
    // The collections the entries were read for, with their entries.
    std::vector<std::pair<std::string, std::int64_t>> collections;
};

class CatalogDatabase {
public:
    CatalogDatabase() = default;
    CatalogDatabase(const CatalogDatabase&) = delete;
    CatalogDatabase& operator=(const CatalogDatabase&) = delete;
    ~CatalogDatabase();

    // Opens the catalog at `file`; with `create` makes it (and its table)
    // when missing. Returns an empty text, or why it cannot be used.
    std::string Open(const std::filesystem::path& file, bool create);
    void Close();
    // Whether the last failure was the file's own: not a database, or
    // corrupt. Such a file can be moved aside and a new one started.
    bool damaged() const { return damaged_; }

    // The entries whose path lies below `collection`; entries that do not
    // read back whole are left out.
    std::string LoadBelow(const std::string& collection, std::vector<CatalogEntry>& entries);
    // Writes `entries` and removes the rows of the paths `gone`, in one
    // transaction; each entry replaces the row of its file and the row of
    // its path.
    std::string Store(const std::vector<CatalogEntry>& entries,
                      const std::vector<std::string>& gone = {});
    std::string Summarize(CatalogSummary& summary);

private:
    std::string Failed(int code);
    std::string OpenOnce(const std::filesystem::path& file, bool create);
    std::string Execute(const char* sql);
    std::string SchemaVersion(int& version);
    int Run(const char* sql, const std::vector<std::string>& paths);

    sqlite3* db_ = nullptr;
    bool damaged_ = false;
    bool busy_ = false;  // the last failure was another connection's lock
};

// The catalog's files: the database and its WAL companions.
std::vector<std::filesystem::path> CatalogFiles(const std::filesystem::path& dataDirectory);

}  // namespace varevor
