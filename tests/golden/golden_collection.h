// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The collections of the golden runs: real names from the lists in
// bench/data, each given a file extension, and art files for a fixed part of
// them, all chosen by a hash of the name so that every build makes the same
// folders.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/golden/golden_settings.h"

namespace varevor_golden {

// FNV-1a: the same value on every machine, unlike std::hash.
uint64_t StableHash(std::string_view text);

// The names of a gzip-compressed list, one a line, in list order; the list
// is read through "gzip -dc" as the benchmarks read it. Empty when the list
// cannot be read.
std::vector<std::string> ReadNameList(const std::filesystem::path& list);

// An extension and how many of every 100 names get it (by their hash).
struct ExtensionShare {
    std::string extension;  // without the dot, written as given (".ZIP" stays upper case)
    int percent = 0;
};

struct CollectionPlan {
    std::vector<std::string> lists;  // file names in bench/data
    // Keep only every other game (names that agree up to their first " ("),
    // so that a long list gives a smaller collection with its sets whole.
    bool everyOtherGame = false;
    std::vector<ExtensionShare> extensions;  // shares add up to 100
    // Per list, in the same order: the extension of the dump inside the
    // ".zip" and ".7z" files of its names, which are then real one-file
    // archives holding "<name>.<extension>", as individually zipped sets
    // are. Empty: every file holds its name as text, whatever its extension.
    std::vector<std::string> memberExtensions;
    // Entries beside the ROM files that are no candidates: other files, and
    // directories whose names match an enabled extension.
    std::vector<std::string> otherFiles;
    std::vector<std::string> directories;
};

// Fills root/<source> with one file per name, and every existing art
// directory of the settings with art for its share of the names. Names
// that differ only in letter case are kept once: the program orders them
// by directory order, which differs between file systems. Returns the
// number of ROM files made.
int MakeCollection(const CollectionPlan& plan, const StoredSettings& settings,
                   const std::filesystem::path& listDirectory, const std::filesystem::path& root);

}  // namespace varevor_golden
