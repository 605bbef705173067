// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "varevor.dat": the three settings records, the two
// directory lines and the single settings, in a fixed binary layout with no
// header. Read once at start, written once at exit.

#include <filesystem>
#include <functional>
#include <string_view>

#include "settings/stored_settings.h"

namespace varevor {

constexpr const char* SETTINGS_FILE_NAME = "varevor.dat";

// Longest directory text the file can carry: the reader takes at most 999
// bytes per line, line feed included.
constexpr std::size_t MAX_STORED_DIR_LEN = 998;

// Shows a message (title, text) to the user and waits until it is read.
using MessageHook = std::function<void(std::string_view title, std::string_view text)>;

// What the first start is told: there is no settings file yet.
constexpr const char* FIRST_START_TEXT =
    "Could not find varevor.dat (this is normal when running for the first time) - loading "
    "defaults\n";

// Where the settings file lives and how its messages reach the user.
struct SettingsContext {
    std::filesystem::path dataDirectory;
    MessageHook message;
    // The title of FIRST_START_TEXT, or nullptr to leave it unsaid: the
    // command line calls a first start a note, and says nothing of it where
    // the stored settings are not used.
    const char* firstStartTitle = "Error";
};

std::filesystem::path SettingsFilePath(const std::filesystem::path& dataDirectory);

// True when a directory text can be stored as one line of the settings file
// and read back unchanged: at most 998 bytes and no line feed.
bool IsStorableDirectory(std::string_view directory);

// What a load found in place of the settings file.
enum class SettingsFileState {
    Read,        // a regular file was read (perhaps only in part)
    Missing,     // there is no file: the first start
    Unreadable,  // something is there but could not be read: never write over it
};

// Loads the settings file over `settings`. Whatever the file lacks keeps
// its value; every problem is reported once. Only a regular file is read,
// and opening it never blocks (a named pipe in its place is refused, not
// waited on).
SettingsFileState ReadOptionInfo(const SettingsContext& context, StoredSettings& settings);

// Loads settings from the bytes of a settings file, as ReadOptionInfo does
// once it has the file's contents.
void ReadOptionInfoFromBytes(std::string_view bytes, const MessageHook& message,
                             StoredSettings& settings);

// Writes the settings. The file is written beside the old one under a
// temporary name and renamed over it only when complete, so a failed save
// leaves the previous file intact. Returns false (after a message) when the
// settings could not be saved.
bool SaveOptionInfo(const SettingsContext& context, const StoredSettings& settings);

}  // namespace varevor
