// SPDX-License-Identifier: GPL-3.0-or-later
// The rule every sheet and playlist reference keeps: a plain file name in
// the list's own directory. Each case goes through a cue sheet, a gdi track
// list and a playlist, as the three must agree.

#include "engine/listed_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/disc_sheet.h"
#include "engine/playlist.h"

namespace {

using varevor::QuotedName;

// The refusal of the one name in each format; empty where it was read.
struct Refusals {
    std::string cue;
    std::string gdi;
    std::string playlist;
};

Refusals ReadInEveryFormat(const std::string& name) {
    const std::string cue = "REM Snatcher (USA)\nFILE \"" + name + "\" BINARY\n";
    const std::string gdi = "1\n1 0 4 2352 \"" + name + "\" 0\n";
    const std::string playlist = "#EXTM3U\n" + name + "\n";
    Refusals refusals;
    refusals.cue = varevor::ReadDiscSheet("Snatcher (USA).cue", cue).refusal;
    refusals.gdi = varevor::ReadDiscSheet("Snatcher (USA).gdi", gdi).refusal;
    refusals.playlist = varevor::ReadPlaylist("Snatcher (USA).m3u", playlist).refusal;
    return refusals;
}

TEST(ListedFileNames, AReferenceOutsideTheDirectoryIsRefusedAndNamed) {
    const std::string leaves = "leaves the directory";
    const std::string absolute = "is an absolute path";
    const std::string subdirectory =
        "is a path into a subdirectory; only files in the same directory are taken";
    const struct {
        std::string name;
        std::string problem;
    } cases[] = {
        {"../Snatcher (USA) (Track 1).bin", leaves},
        {"..", leaves},
        {"tracks/../../Snatcher (USA) (Track 1).bin", leaves},
        {"tracks/..", leaves},
        {"..\\Snatcher (USA) (Track 1).bin", leaves},
        {"/media/games/Snatcher (USA) (Track 1).bin", absolute},
        {"/", absolute},
        {"\\\\server\\games\\Snatcher (USA) (Track 1).bin", absolute},
        {"C:\\Games\\Snatcher (USA) (Track 1).bin", absolute},
        {"c:Snatcher (USA) (Track 1).bin", absolute},
        // A subdirectory stays below the sheet but would be flattened by the
        // copy, which puts every track beside the sheet.
        {"tracks/Snatcher (USA) (Track 1).bin", subdirectory},
        {"./Snatcher (USA) (Track 1).bin", subdirectory},
        {"Snatcher (USA)\\Snatcher (USA) (Track 1).bin", subdirectory},
        {"Snatcher (USA) (Track 1).bin/", subdirectory},
        {".", "names the directory itself"},
        {std::string("Snatcher\0(USA).bin", 18), "holds a control character"},
        {"Snatcher\x01(USA).bin", "holds a control character"},
        {"Snatcher\t(USA).bin", "holds a control character"},
        {"Snatcher\x7F(USA).bin", "holds a control character"},
        {std::string(252, 'S') + ".bin", "is longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QuotedName(c.name));
        const std::string expected = QuotedName(c.name) + " " + c.problem;
        const Refusals refusals = ReadInEveryFormat(c.name);
        EXPECT_EQ(refusals.cue, "line 2: " + expected);
        EXPECT_EQ(refusals.gdi, "line 2: " + expected);
        EXPECT_EQ(refusals.playlist, "line 2: " + expected);
    }
}

TEST(ListedFileNames, PlainNamesThatLookCloseAreTaken) {
    const std::string names[] = {
        "Nights into Dreams... (Europe) (Track 1).bin",
        "..bin",
        "...",
        ".hidden.bin",
        "Snatcher (USA) - Act 2: The Murder.bin",
        std::string(251, 'S') + ".bin",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Refusals refusals = ReadInEveryFormat(name);
        EXPECT_EQ(refusals.cue, "");
        EXPECT_EQ(refusals.gdi, "");
        EXPECT_EQ(refusals.playlist, "");
    }
}

TEST(ListedFileNames, MessagesShowControlBytesAndCutLongNames) {
    EXPECT_EQ(QuotedName("Track\x01\n\x7F.bin"), "\"Track\\x01\\x0A\\x7F.bin\"");
    EXPECT_EQ(QuotedName(std::string("a\0b", 3)), "\"a\\x00b\"");
    EXPECT_EQ(QuotedName(std::string(1000, 'x')), "\"" + std::string(160, 'x') + "...\"");
    // A cut never splits a UTF-8 sequence ("\xE3\x83\xAB" is one character).
    std::string japanese;
    for (int i = 0; i < 100; ++i) japanese += "\xE3\x83\xAB";
    EXPECT_EQ(QuotedName(japanese), "\"" + japanese.substr(0, 159) + "...\"");
}

}  // namespace
