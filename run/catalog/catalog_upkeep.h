// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user sees of the catalog and how it is cleared: where it is,
// how many entries it holds for which collections, how large it is, and
// its removal (the next run then reads every archive afresh).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/catalog/catalog_store.h"

namespace varevor {

struct CatalogDescription {
    std::filesystem::path file;
    bool exists = false;
    std::uintmax_t bytes = 0;  // the database and its WAL companions
    CatalogSummary summary;
    std::string error;  // why its entries could not be counted
};

CatalogDescription DescribeCatalog(const std::filesystem::path& dataDirectory);

struct CatalogRemoval {
    std::vector<std::filesystem::path> removed;
    std::uintmax_t bytes = 0;
    std::string error;  // "file: reason" of the first that could not be removed
};

// Removes the catalog's files; what else lies in the data directory stays.
CatalogRemoval ClearCatalog(const std::filesystem::path& dataDirectory);

}  // namespace varevor
