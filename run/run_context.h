// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything a sorting run or a copy-all needs besides the global settings:
// the user interface it talks to, where its files go, and what happened.

#include <filesystem>
#include <string>
#include <vector>

#include "run/user_interface.h"

namespace varevor {

struct CopyTally {
    bool ran = false;
    int requested = 0;  // files the stage was asked to copy
    int copied = 0;
    int alreadyInPlace = 0;  // source and destination are the same file
    std::vector<std::string> failures;  // "name: reason"
};

struct RunOutcome {
    int found = 0;    // names stored by the scan
    int ignored = 0;  // matching names beyond the table's capacity
    int chosen = 0;   // files selected for copying
    int skipped = 0;  // matching names that are no regular file
    bool cancelled = false;
    bool reportFailed = false;
    bool sourceFailed = false;  // the source directory could not be read (in whole or in part)
    std::vector<std::string> incompleteArtDirectories;  // "directory: reason", read only in part
    CopyTally copy;
};

class ArtSearch;

struct RunContext {
    UiServices& ui;
    std::filesystem::path dataDirectory;  // "varevor.log" and "results.txt" go here
    bool dryRun = false;                  // stop before copying anything
    RunOutcome outcome;
    ArtSearch* artSearch = nullptr;       // the art directories, searched while the run goes on
};

}  // namespace varevor
