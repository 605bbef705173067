// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/catalog/catalog_upkeep.h"

#include <system_error>

namespace varevor {
namespace {

// The size of a regular file at `path`, when there is one.
bool RegularFileSize(const std::filesystem::path& path, std::uintmax_t& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return false;
    }
    bytes = std::filesystem::file_size(path, error);
    return !error;
}

}  // namespace

CatalogDescription DescribeCatalog(const std::filesystem::path& dataDirectory) {
    CatalogDescription description;
    description.file = CatalogPath(dataDirectory);
    for (const std::filesystem::path& file : CatalogFiles(dataDirectory)) {
        std::uintmax_t bytes = 0;
        if (!RegularFileSize(file, bytes)) continue;
        description.bytes += bytes;
        if (file == description.file) description.exists = true;
    }
    if (!description.exists) return description;
    CatalogDatabase database;
    description.error = database.Open(description.file, false);
    if (description.error.empty()) description.error = database.Summarize(description.summary);
    return description;
}

CatalogRemoval ClearCatalog(const std::filesystem::path& dataDirectory) {
    CatalogRemoval removal;
    for (const std::filesystem::path& file : CatalogFiles(dataDirectory)) {
        std::uintmax_t bytes = 0;
        if (!RegularFileSize(file, bytes)) continue;
        std::error_code error;
        if (std::filesystem::remove(file, error)) {
            removal.removed.push_back(file);
            removal.bytes += bytes;
        } else if (error && removal.error.empty()) {
            removal.error = file.string() + ": " + error.message();
        }
    }
    return removal;
}

}  // namespace varevor
