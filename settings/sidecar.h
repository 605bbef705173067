// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sidecar file "varevor.toml": settings that the fixed layout of
// "varevor.dat" has no room for, in a readable file beside it. The binary
// file keeps its layout for the programs and older copies that read it.
//
// To add a setting: give SidecarSettings (or a new section struct in it) a
// field whose default means "as before", and read and write it in
// sidecar.cpp. Keys the program does not know are kept when it saves, so a
// newer copy's settings survive an older copy.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/archive_options.h"
#include "engine/release_rules.h"
#include "engine/transfer_mode.h"
#include "settings/clone_lists.h"
#include "settings/file_limit_choice.h"
#include "settings/preset_origin.h"
#include "settings/settings_file.h"

namespace varevor {

constexpr const char* SIDECAR_FILE_NAME = "varevor.toml";
// Where a sidecar that could not be read is moved before a save replaces it;
// when that name is taken, the first free one of "varevor.toml.damaged.1",
// ".2", ...
constexpr const char* DAMAGED_SIDECAR_FILE_NAME = "varevor.toml.damaged";

// How far a run looks below the source: into every folder ("Include
// subfolders", --recursive), and whether every folder is one game. The
// defaults look at the source's own files and its game folders only.
struct ScanChoice {
    bool recursive = false;        // recursive = true
    bool foldersAreGames = false;  // folders = "games" (else "named")
};

struct SidecarSettings {
    ReleaseRules releases;     // [releases]
    TransferOptions transfer;  // [transfer]: mode, skip_identical, compare, repack
    PresetOrigin preset;       // [preset]: name, changed
    ScanChoice scan;           // [scan]: recursive, folders
    ArchiveOptions archives;   // [scan]: archives, containers
    CloneListSetting groups;   // [groups]: clone_list, same, apart
    // [notes] first_start_told: the command line has said once that there
    // is no varevor.dat and how to choose settings, and says it no more.
    bool firstStartTold = false;
    // [scan]: file_limit
    FileLimitChoice fileLimit;
};

// The values of [scan] folders: "games" takes every folder for a game;
// "named" only a folder that holds a file of its own name.
constexpr const char* FOLDERS_ARE_GAMES = "games";
constexpr const char* FOLDERS_BY_NAME = "named";

std::filesystem::path SidecarFilePath(const std::filesystem::path& dataDirectory);

// Settings from the text of a sidecar file. Keys that are missing keep
// their defaults. Returns false, with a description in error, when the
// text is no TOML or a known key has the wrong type; what could be read is
// still in settings.
bool ParseSidecar(std::string_view text, SidecarSettings& settings, std::string& error);

// The text of a sidecar file that holds settings and, from existingText (a
// sidecar read earlier, or empty), every key the program does not know.
// Returns false when existingText is no TOML; the result then holds only
// the settings.
bool MergeSidecar(std::string_view existingText, const SidecarSettings& settings,
                  std::string& text);

// Reads the sidecar of the data directory. A missing file gives the
// defaults without a word; a damaged one gives what could be read and a
// message. Only a regular file of at most 1 MiB is read; anything else in
// its place (a directory, a named pipe, a device) or a file that cannot be
// opened gives the defaults and a message with the reason.
SidecarSettings ReadSidecar(const SettingsContext& context);

// Writes the settings to the sidecar through a temporary file and a rename,
// keeping the keys it does not know. A sidecar that is no TOML or too large
// is first moved to the first free damaged name, with a message; something
// that is not a regular file, or a file that cannot be opened, is left
// alone and nothing is saved. Returns false (after a message) when the file
// could not be written.
bool SaveSidecar(const SettingsContext& context, const SidecarSettings& settings);

// Keeps in varevor.toml that the first-start note was told, touching no
// other key: a missing file becomes one holding only that. False (nothing
// written) when the file cannot be read or is damaged, or cannot be
// written.
bool RememberFirstStartTold(const std::filesystem::path& dataDirectory);

}  // namespace varevor
