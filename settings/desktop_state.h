// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop program keeps besides the settings, read without Qt so
// that the command line can show it: where its windows were and the
// directories used recently. The desktop program writes them to
// "varevor.conf" in the data directory, an INI file in Qt's format
// ([windows] Name=@Rect(x y width height), [recent] source=a, "b, c").

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varevor {

constexpr const char* DESKTOP_STATE_FILE_NAME = "varevor.conf";

struct WindowPlace {
    std::string window;  // the window's object name, "MainWindow"
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DesktopState {
    std::vector<WindowPlace> windows;  // in the file's order
    std::vector<std::string> recentSources;
    std::vector<std::string> recentDestinations;
};

// The state in an INI text as Qt writes it; entries of another form are
// passed over.
DesktopState ParseDesktopState(std::string_view text);

// One value of a list as Qt writes it: entries split at commas outside
// quotes, blanks around them dropped, quotes and backslash escapes undone;
// "@Invalid()" is the empty list.
std::vector<std::string> ParseIniStringList(std::string_view value);

// Reads varevor.conf of the data directory. A missing file is the empty
// state; `problem` gets why a file that is there could not be read.
DesktopState ReadDesktopState(const std::filesystem::path& dataDirectory, std::string& problem);

}  // namespace varevor
