// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Disc images as Redump sets keep them, for the copy-stage suites: a sheet
// "<name>.cue" and its track files "<name> (Track N).bin" ("<name>.bin"
// for a disc of one track), named after real entries of the Redump lists
// in bench/data (Sega CD and Saturn), with small contents of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/disc_sheet.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "tests/support/fixture_files.h"

namespace varevor_test {

// The track files of a disc of `tracks` tracks, as Redump names them.
inline std::vector<std::string> TrackFileNames(const std::string& disc, int tracks) {
    if (tracks == 1) return {disc + ".bin"};
    std::vector<std::string> names;
    for (int track = 1; track <= tracks; ++track) {
        names.push_back(disc + " (Track " + std::to_string(track) + ").bin");
    }
    return names;
}

// A cue sheet naming the files, a data track first and audio after it.
inline std::string CueSheetText(const std::vector<std::string>& files) {
    std::string text;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string number = (k + 1 < 10 ? "0" : "") + std::to_string(k + 1);
        text += "FILE \"" + files[k] + "\" BINARY\r\n";
        text += std::string("  TRACK ") + number + (k == 0 ? " MODE1/2352\r\n" : " AUDIO\r\n");
        if (k != 0) text += "    INDEX 00 00:00:00\r\n";
        text += std::string("    INDEX 01 00:0") + (k == 0 ? "0" : "2") + ":00\r\n";
    }
    return text;
}

// Writes the disc `disc` (a Redump name without extension) into directory:
// its sheet and track files. Returns every file name written, the sheet last.
inline std::vector<std::string> WriteDisc(const fs::path& directory, const std::string& disc,
                                          int tracks) {
    std::vector<std::string> files = TrackFileNames(disc, tracks);
    for (const std::string& file : files) {
        WriteFile(directory / file, DistinctContents((directory / file).string(), 700));
    }
    WriteFile(directory / (disc + ".cue"), CueSheetText(files));
    files.push_back(disc + ".cue");
    return files;
}

// An ".m3u" playlist of the given entries.
inline void WritePlaylist(const fs::path& path, const std::vector<std::string>& entries) {
    std::string text = "#EXTM3U\n";
    for (const std::string& entry : entries) text += entry + "\n";
    WriteFile(path, text);
}

// Settings for Redump names: USA before Europe before Japan; the table
// takes "zip", "cue" and "m3u".
inline void UseRedumpSettings(varevor::SelectionSettings& settings) {
    varevor::OptionSettings& options = settings.optionStruct;
    const struct {
        const char* code;
        int points;
    } regions[] = {{"USA", 10}, {"Europe", 7}, {"Japan", 4}};
    for (int row = 0; row < 3; ++row) {
        varevor::SetFieldText(options.regionCode[row], regions[row].code);
        options.regionPoints[row] = regions[row].points;
        options.regionInclude[row] = 1;
    }
    const char* extensions[] = {"zip", "cue", "m3u"};
    for (int slot = 0; slot < 3; ++slot) {
        options.extEnabled[slot] = 1;
        varevor::SetFieldText(options.extension[slot], extensions[slot]);
    }
}

// Every sheet found below `destination` arrived with every file it names,
// each with the bytes of the file beside the sheet's source below `source`.
// Returns the number of sheets looked at.
inline int ExpectEverySheetComplete(const fs::path& source, const fs::path& destination) {
    int sheets = 0;
    for (auto it = fs::recursive_directory_iterator(destination);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path path = it->path();
        if (!it->is_regular_file() ||
            varevor::DiscSheetKindOf(path.filename().string()) == varevor::DiscSheetKind::None) {
            continue;
        }
        ++sheets;
        const fs::path relative = fs::relative(path.parent_path(), destination);
        const varevor::DiscSheetReading reading =
            varevor::ReadDiscSheet(path.filename().string(), ReadFile(path));
        EXPECT_FALSE(reading.Refused()) << path << ": " << reading.refusal;
        EXPECT_FALSE(reading.references.empty()) << path;
        for (const varevor::SheetReference& reference : reading.references) {
            const fs::path copied = path.parent_path() / reference.name;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copied))) << copied;
            EXPECT_TRUE(ReadFile(copied) == ReadFile(source / relative / reference.name)) << copied;
        }
    }
    return sheets;
}

// The sizes of every regular file below `root`.
inline std::uintmax_t BytesBelow(const fs::path& root) {
    std::uintmax_t bytes = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_regular_file()) bytes += it->file_size();
    }
    return bytes;
}

// Whether any entry below `root` has the name of an unfinished copy.
inline bool HoldsTemporaryEntries(const fs::path& root) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path().filename().string().rfind(".varevor-copy-", 0) == 0) return true;
    }
    return false;
}

}  // namespace varevor_test
