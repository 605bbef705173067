// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/catalog/catalog_store.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

#include "run/catalog/contents_record.h"

namespace varevor {
namespace {

// How long a run waits for another one's write before it does without.
constexpr int kBusyMilliseconds = 5000;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS archives ("
    " device INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL,"
    " path TEXT NOT NULL PRIMARY KEY, collection TEXT NOT NULL,"
    " readable INTEGER NOT NULL, reason TEXT NOT NULL,"
    " other_members INTEGER NOT NULL, holds_list_file INTEGER NOT NULL,"
    " roms BLOB NOT NULL,"
    " UNIQUE (device, inode)) WITHOUT ROWID";

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string()
                           : std::string(text, sqlite3_column_bytes(statement, column));
}

std::string ColumnBlob(sqlite3_stmt* statement, int column) {
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return blob == nullptr ? std::string()
                           : std::string(blob, sqlite3_column_bytes(statement, column));
}

// The row of one entry; false when its members do not read back.
bool ReadRow(sqlite3_stmt* row, CatalogEntry& entry) {
    entry.key.device = static_cast<std::uint64_t>(sqlite3_column_int64(row, 0));
    entry.key.inode = static_cast<std::uint64_t>(sqlite3_column_int64(row, 1));
    entry.key.size = static_cast<std::uint64_t>(sqlite3_column_int64(row, 2));
    entry.key.modifiedNs = sqlite3_column_int64(row, 3);
    entry.path = ColumnText(row, 4);
    entry.collection = ColumnText(row, 5);
    ArchiveContents& contents = entry.contents;
    contents.readable = sqlite3_column_int(row, 6) != 0;
    contents.reason = ColumnText(row, 7);
    contents.otherMembers = sqlite3_column_int(row, 8);
    contents.holdsListFile = sqlite3_column_int(row, 9) != 0;
    auto roms = DecodeMembers(ColumnBlob(row, 10));
    if (!roms) return false;
    contents.roms = std::move(*roms);
    return true;
}

void BindEntry(sqlite3_stmt* insert, const CatalogEntry& entry) {
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(entry.key.device));
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(entry.key.inode));
    sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(entry.key.size));
    sqlite3_bind_int64(insert, 4, entry.key.modifiedNs);
    sqlite3_bind_text(insert, 5, entry.path.data(), static_cast<int>(entry.path.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, entry.collection.data(), static_cast<int>(entry.collection.size()),
                      SQLITE_TRANSIENT);
    const ArchiveContents& contents = entry.contents;
    sqlite3_bind_int(insert, 7, contents.readable ? 1 : 0);
    sqlite3_bind_text(insert, 8, contents.reason.data(), static_cast<int>(contents.reason.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 9, contents.otherMembers);
    sqlite3_bind_int(insert, 10, contents.holdsListFile ? 1 : 0);
    const std::string roms = EncodeMembers(contents.roms);
    sqlite3_bind_blob(insert, 11, roms.data(), static_cast<int>(roms.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::filesystem::path CatalogPath(const std::filesystem::path& dataDirectory) {
    return dataDirectory / CATALOG_FILE_NAME;
}

std::vector<std::filesystem::path> CatalogFiles(const std::filesystem::path& dataDirectory) {
    const std::filesystem::path file = CatalogPath(dataDirectory);
    return {file, file.string() + "-wal", file.string() + "-shm"};
}

CatalogDatabase::~CatalogDatabase() { Close(); }

void CatalogDatabase::Close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    damaged_ = false;
}

std::string CatalogDatabase::Failed(int code) {
    const int primary = code & 0xff;
    damaged_ = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    busy_ = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    return db_ != nullptr && sqlite3_errcode(db_) == code ? sqlite3_errmsg(db_)
                                                          : sqlite3_errstr(code);
}

std::string CatalogDatabase::Execute(const char* sql) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? std::string() : Failed(code);
}

std::string CatalogDatabase::Open(const std::filesystem::path& file, bool create) {
    // While another run makes the catalog or switches it to WAL, SQLite
    // answers "locked" at once, without waiting through the busy timeout:
    // the open is tried again for as long as that timeout.
    constexpr int kPauseMilliseconds = 10;
    std::string error;
    for (int waited = 0;; waited += kPauseMilliseconds) {
        error = OpenOnce(file, create);
        if (error.empty() || !busy_ || waited >= kBusyMilliseconds) return error;
        Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMilliseconds));
    }
}

std::string CatalogDatabase::OpenOnce(const std::filesystem::path& file, bool create) {
    Close();
    busy_ = false;
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) return Failed(code);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    // WAL: a run reads while another writes; NORMAL is safe with WAL, and a
    // lost last transaction only means archives read again.
    std::string error = Execute("PRAGMA journal_mode=WAL");
    if (error.empty()) error = Execute("PRAGMA synchronous=NORMAL");
    int version = 0;
    if (error.empty()) error = SchemaVersion(version);
    if (!error.empty() || version == kSchemaVersion) return error;
    if (version != 0) return "it was written by another version of varevor";
    // A new catalog: its table, made once, not at every open (a write).
    if (create) {
        error = Execute(("BEGIN IMMEDIATE; " + std::string(kCreate) +
                         "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT")
                            .c_str());
        if (!error.empty()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return error;
}

std::string CatalogDatabase::SchemaVersion(int& version) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &raw, nullptr);
    Statement pragma(raw);
    if (code == SQLITE_OK) code = sqlite3_step(raw);
    if (code != SQLITE_ROW) return Failed(code);
    version = sqlite3_column_int(raw, 0);
    return {};
}

std::string CatalogDatabase::LoadBelow(const std::string& collection,
                                       std::vector<CatalogEntry>& entries) {
    // Every path that starts with "collection/": from "collection/" up to
    // "collection0", '0' being the character after '/'.
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_,
                                  "SELECT device, inode, size, modified_ns, path, collection,"
                                  " readable, reason, other_members, holds_list_file, roms"
                                  " FROM archives WHERE path >= ?1 AND path < ?2",
                                  -1, &raw, nullptr);
    Statement select(raw);
    if (code != SQLITE_OK) return Failed(code);
    const std::string from = collection + "/";
    const std::string to = collection + "0";
    sqlite3_bind_text(raw, 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        CatalogEntry entry;
        if (ReadRow(raw, entry)) entries.push_back(std::move(entry));
    }
    return code == SQLITE_DONE ? std::string() : Failed(code);
}

// Runs `sql` once per path, the path bound to ?1; SQLITE_OK or the failure.
int CatalogDatabase::Run(const char* sql, const std::vector<std::string>& paths) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
    Statement statement(raw);
    for (std::size_t i = 0; code == SQLITE_OK && i < paths.size(); ++i) {
        sqlite3_bind_text(raw, 1, paths[i].data(), static_cast<int>(paths[i].size()),
                          SQLITE_TRANSIENT);
        code = sqlite3_step(raw);
        if (code == SQLITE_DONE) code = sqlite3_reset(raw);
    }
    return code;
}

std::string CatalogDatabase::Store(const std::vector<CatalogEntry>& entries,
                                   const std::vector<std::string>& gone) {
    if (entries.empty() && gone.empty()) return {};
    std::string error = Execute("BEGIN IMMEDIATE");
    if (!error.empty()) return error;
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_,
                                  "INSERT OR REPLACE INTO archives VALUES"
                                  " (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                                  -1, &raw, nullptr);
    Statement insert(raw);
    for (std::size_t i = 0; code == SQLITE_OK && i < entries.size(); ++i) {
        BindEntry(raw, entries[i]);
        code = sqlite3_step(raw);
        if (code == SQLITE_DONE) code = sqlite3_reset(raw);
    }
    if (code == SQLITE_OK) code = Run("DELETE FROM archives WHERE path = ?1", gone);
    if (code != SQLITE_OK) {
        error = Failed(code);
        insert.reset();
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    insert.reset();
    error = Execute("COMMIT");
    if (!error.empty()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

std::string CatalogDatabase::Summarize(CatalogSummary& summary) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(
        db_, "SELECT collection, count(*) FROM archives GROUP BY collection ORDER BY collection",
        -1, &raw, nullptr);
    Statement select(raw);
    if (code != SQLITE_OK) return Failed(code);
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::int64_t count = sqlite3_column_int64(raw, 1);
        summary.collections.emplace_back(ColumnText(raw, 0), count);
        summary.entries += count;
    }
    return code == SQLITE_DONE ? std::string() : Failed(code);
}

}  // namespace varevor
