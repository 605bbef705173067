// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything a sorting run or a copy-all needs: the settings it runs by,
// the user interface it talks to, where its files go, what it works on and
// what happened.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/settings_model.h"
#include "engine/transfer_mode.h"
#include "run/cancel_token.h"
#include "run/run_values.h"
#include "run/user_interface.h"
#include "settings/clone_lists.h"

namespace varevor {

struct CopyTally {
    bool ran = false;
    TransferMode mode = TransferMode::Copy;
    int requested = 0;       // files the stage was asked to copy
    int copied = 0;          // files put into the destination: copied, cloned or linked
    int alreadyInPlace = 0;  // source and destination are the same file
    int skipped = 0;         // already identical in the destination, left alone
    int copiedInFull = 0;    // clones the destination's file system could not make
    // Among the files put into the destination: discs (a sheet with its
    // track files, one file of the count) and game folders (one each).
    int discs = 0;
    int trackFiles = 0;  // the track files of those discs
    int folders = 0;
    int folderFiles = 0;  // the files in those folders
    int playlists = 0;    // playlists that went along with all their discs
    // Members of merged archives extracted (as files or one-file zips),
    // whatever the mode: a member cannot be linked or cloned.
    int members = 0;
    // Those members whose archives record no checksum to check them by.
    std::vector<std::string> unverified;
    std::vector<std::string> failures;  // "name: reason", by path below the source
    // "A could not be read: B copied instead", one per chosen file whose
    // place another file of its game took.
    std::vector<std::string> standIns;
};

// A chosen file that could not be read, and the file of its game put in
// place instead.
struct StandIn {
    std::size_t position = 0;  // in the winners
    int32_t candidate = -1;    // the file put in place
    std::string reason;        // why the chosen file could not be read
};

struct RunOutcome {
    int found = 0;             // names the run takes: stored by the scan, within the limit
    int ignored = 0;           // matching names beyond the table's capacity
    LeftOutByLimit leftOut;    // which games and folders those are
    int chosen = 0;            // files selected for copying
    bool showResults = false;  // the user asked to see the results before the copy
    int skipped = 0;           // matching names that are no regular file
    std::string source;        // the directories the run used
    std::string destination;
    bool selected = false;  // every candidate has its result
    bool cancelled = false;
    bool reportFailed = false;
    bool logFailed = false;     // "varevor.log" could not be written; the run went on
    bool sourceFailed = false;  // the source directory could not be read (in whole or in part)
    std::vector<std::string> incompleteArtDirectories;  // "directory: reason", read only in part
    std::vector<std::string> unreadableArtDirectories;  // "directory: reason", not read at all
    PassedOver passedOver;                              // what the scan looked at and left alone
    std::vector<std::string>
        scanProblems;               // directories below the source not read, playlists left out
    int unreadableDirectories = 0;  // directories below the source that could not be read
    int unreadableArchives = 0;     // archives the scan could not list, taken whole
    std::chrono::system_clock::time_point started;  // when the run began
    RunSummary summary;  // the figures before the copy, once every candidate has its result
    CopyTally copy;
    // What the copy stage did with each chosen file, in the order of the
    // run's winners; shorter when the stage was cancelled or never ran.
    std::vector<CopyStatus> chosenFiles;
    // Chosen files that the copy could not read and whose place another
    // file of their game took; chosenFiles holds what became of that one.
    std::vector<StandIn> standIns;
    // Said of the chosen files before anything is written: those set aside
    // for another one's name in the destination, those that cannot be read.
    std::vector<std::string> chosenFileNotes;
};

// What one run works on, from the scan to the copy, owned by the run: the
// candidates (sorted once the sort stage has run), one record per
// candidate, the chosen candidates by index, and per candidate the art
// slots that gave it points (bit s for slot s).
struct RunTables {
    std::vector<Candidate> candidates;
    std::vector<RomRecord> records;
    std::vector<int32_t> winners;
    std::vector<uint8_t> artSlots;
    std::vector<Playlist> playlists;  // go with their discs when all of them are chosen
    // The game group of every candidate by its folder's clone list; empty
    // when no list applies.
    GameGroups groups;
    FolderCloneLists cloneLists;  // the list each collection folder used
};

// What the reports say about the program and the settings behind a run; the
// front end that starts the run knows them.
struct RunIdentity {
    std::string version;       // the program's version
    std::string preset;        // the preset the tables came from, "" for the stored settings
    std::string settingsFile;  // the settings file read, "" when none
};

// What the front end asks of a run, built before it starts and never
// changed by it: the directories, the settings, how the files go across,
// how far the scan looks, and where the reports go. Every stage takes the
// directories and choices from here, never from the user interface.
struct RunRequest {
    std::string source;  // the directories as the user gave them
    std::string destination;
    SelectionSettings settings;
    TransferOptions transfer;  // how files reach the destination
    ScanOptions scan;          // how far the scan looks below the source
    LookFurther lookFurther;   // the front end's controls, named where the run
                               // says what it passed over
    bool dryRun = false;       // stop before copying anything
    // A dry run that shows the results panel without asking first and ends
    // quietly when the panel is closed (the desktop program's preview).
    bool preview = false;
    // The most matching files the run takes, cut between whole games; 0
    // takes every file. The front end decides it from the settings.
    int fileLimit = MAX_ROM_FILES;
    RunIdentity identity;                 // named in the reports
    CloneListSetting groups;              // which clone list each folder uses, the user's groups
    std::filesystem::path dataDirectory;  // "varevor.log" and "results.txt" go here
};

// A run under way: its request, the user interface it talks to, its cancel
// token, and what the stages have returned so far (the tables and the
// outcome, which the front end reads once the run is over).
struct RunContext : RunRequest {
    explicit RunContext(UiServices& ui, RunRequest request = {})
        : RunRequest(std::move(request)), ui(ui) {}

    UiServices& ui;
    RunOutcome outcome;
    CancelToken cancel;  // set by the cancel button; the stages ask it
    RunTables tables;    // the run's candidates, records and winners
    // The destination lies inside the source (as the kernel resolves both):
    // the copy stage then never replaces an entry of other data there.
    bool destinationInsideSource = false;
};

}  // namespace varevor
