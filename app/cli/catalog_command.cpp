// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli catalog show and catalog clear: the catalog of what runs read
// from the collections (the archives' listings), in the data directory.

#include <iostream>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "run/catalog/catalog_upkeep.h"
#include "run/escape_text.h"
#include "run/text_format.h"

namespace varevor {
namespace {

// Prints or removes the catalog in the data directory and turns the outcome into an exit code.
// Each command makes one call into the catalog upkeep code and then reports only what the returned
// struct says. Paths on stdout are escaped for the terminal first, while error text goes to
// PrintError, which escapes it itself. Each return passes through CheckStandardOutput, so a failed
// write to stdout turns a success into a failure.
std::string Shown(const std::filesystem::path& path) {
    return EscapeForTerminal(path.string(), false);
}

}  // namespace

int RunCatalogShow(const ResolvedCatalog& catalog) {
    const CatalogDescription description = DescribeCatalog(catalog.dataDirectory);
    std::cout << "Catalog: " << Shown(description.file) << "\n";
    // A missing catalog is a normal state, so it ends with exit code 0.
    if (!description.exists) {
        std::cout << "No catalog yet: a run that looks into archives keeps their listings here\n";
        return CheckStandardOutput(kExitSuccess);
    }
    std::cout << "Size: " << ReadableBytes(description.bytes) << "\n";
    // A catalog that exists but carries an error keeps its place and size on stdout; the counts
    // are left out and the exit code is 1.
    if (!description.error.empty()) {
        PrintError("could not read the catalog " + description.file.string() + ": " +
                   description.error +
                   " - the next run that looks into archives moves a damaged one aside and "
                   "starts a new one");
        return CheckStandardOutput(kExitFailed);
    }
    std::cout << "Entries: " << CountOf(description.summary.entries, "archive", "archives") << "\n";
    for (const auto& [collection, entries] : description.summary.collections) {
        std::cout << "Collection: " << Shown(collection) << " ("
                  << CountOf(entries, "archive", "archives") << ")\n";
    }
    return CheckStandardOutput(kExitSuccess);
}

int RunCatalogClear(const ResolvedCatalog& catalog) {
    const CatalogRemoval removal = ClearCatalog(catalog.dataDirectory);
    // The removed files are named before the error is looked at, so a removal that stopped halfway
    // still shows what is gone.
    for (const std::filesystem::path& file : removal.removed) {
        std::cout << "Removed " << Shown(file) << "\n";
    }
    if (!removal.error.empty()) {
        PrintError("could not remove " + removal.error);
        return CheckStandardOutput(kExitFailed);
    }
    if (removal.removed.empty()) {
        std::cout << "No catalog to remove in " << Shown(catalog.dataDirectory) << "\n";
    } else {
        std::cout << "The catalog is cleared (" << ReadableBytes(removal.bytes)
                  << "): the next run reads every archive afresh\n";
    }
    return CheckStandardOutput(kExitSuccess);
}

}  // namespace varevor
