// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the files a disc sheet names: cue sheets, gdi track lists and
// CloneCD control files. Sheet texts are shaped like real Redump sheets and
// use real Redump game names.

#include "engine/disc_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/listed_file_name.h"

namespace {

using varevor::DiscSheetKind;
using varevor::DiscSheetReading;
using varevor::ReadDiscSheet;
using varevor::SheetReference;
using Names = std::vector<std::string>;

Names NamesOf(const DiscSheetReading& reading) {
    Names names;
    for (const SheetReference& reference : reading.references) {
        EXPECT_TRUE(reference.required) << reference.name;
        names.push_back(reference.name);
    }
    return names;
}

// Expects the sheet to be read and returns its references' names.
Names ReadNames(const std::string& sheetName, const std::string& text) {
    const DiscSheetReading reading = ReadDiscSheet(sheetName, text);
    EXPECT_FALSE(reading.Refused()) << reading.refusal;
    return NamesOf(reading);
}

// Expects the sheet to be refused with no reference and returns the reason.
std::string Refusal(const std::string& sheetName, const std::string& text) {
    const DiscSheetReading reading = ReadDiscSheet(sheetName, text);
    EXPECT_TRUE(reading.Refused());
    EXPECT_TRUE(reading.references.empty());
    return reading.refusal;
}

TEST(DiscSheetKinds, TheExtensionGivesTheKindCaseAside) {
    const struct {
        const char* name;
        DiscSheetKind kind;
    } cases[] = {
        {"Lunar - The Silver Star (USA).cue", DiscSheetKind::Cue},
        {"SNATCHER.CUE", DiscSheetKind::Cue},
        {"Sonic CD (Europe).Gdi", DiscSheetKind::Gdi},
        {"Snatcher (USA).ccd", DiscSheetKind::CloneCd},
        {"roms/Sega CD/Snatcher (USA).CCD", DiscSheetKind::CloneCd},
        {"Nights into Dreams... (Europe).cue", DiscSheetKind::Cue},
        {"Snatcher (USA) (Track 1).bin", DiscSheetKind::None},
        {"Snatcher (USA).cue.bin", DiscSheetKind::None},
        {"Snatcher (USA).cuex", DiscSheetKind::None},
        {"Snatcher (USA).m3u", DiscSheetKind::None},
        {"cue", DiscSheetKind::None},
        {".cue", DiscSheetKind::None},
        {"cue/Snatcher (USA)", DiscSheetKind::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varevor::DiscSheetKindOf(c.name), c.kind) << c.name;
    }
}

TEST(CueSheets, ReadsEveryFileNamedInOrderOnce) {
    const struct {
        const char* what;
        std::string sheetName;
        std::string text;
        Names expected;
    } cases[] = {
        {"a Redump multi-track sheet",
         "Lunar - The Silver Star (USA).cue",
         "FILE \"Lunar - The Silver Star (USA) (Track 01).bin\" BINARY\n"
         "  TRACK 01 MODE1/2352\n"
         "    INDEX 01 00:00:00\n"
         "FILE \"Lunar - The Silver Star (USA) (Track 02).bin\" BINARY\n"
         "  TRACK 02 AUDIO\n"
         "    INDEX 00 00:00:00\n"
         "    INDEX 01 00:02:00\n"
         "FILE \"Lunar - The Silver Star (USA) (Track 03).bin\" BINARY\n"
         "  TRACK 03 AUDIO\n"
         "    INDEX 00 00:00:00\n"
         "    INDEX 01 00:02:00\n",
         {"Lunar - The Silver Star (USA) (Track 01).bin",
          "Lunar - The Silver Star (USA) (Track 02).bin",
          "Lunar - The Silver Star (USA) (Track 03).bin"}},
        {"CRLF, a byte order mark, tabs and lower-case keywords",
         "Snatcher (USA).cue",
         "\xEF\xBB\xBF"
         "file \"Snatcher (USA) (Track 1).bin\" binary\r\n"
         "\ttrack 01 mode1/2352\r\n"
         "\t\tindex 01 00:00:00\r\n"
         " \tFile \"Snatcher (USA) (Track 2).bin\" Binary\r\n"
         "\ttrack 02 audio\r\n",
         {"Snatcher (USA) (Track 1).bin", "Snatcher (USA) (Track 2).bin"}},
        {"unquoted names, one of them with blanks, and every file type",
         "Night Trap (USA) (Disc 1).cue",
         "FILE track01.bin BINARY\n"
         "FILE Night Trap (USA) (Disc 1) (Track 2).wav WAVE\n"
         "FILE track03.raw MOTOROLA\n"
         "FILE \"track04.aiff\" AIFF\n"
         "FILE track05.mp3   mp3  \n",
         {"track01.bin", "Night Trap (USA) (Disc 1) (Track 2).wav", "track03.raw", "track04.aiff",
          "track05.mp3"}},
        {"other commands are ignored, also ones that mention FILE",
         "Popful Mail (USA).cue",
         "REM GENRE Role-playing\n"
         "REM FILE \"not a track.bin\" BINARY\n"
         "CATALOG 0000000000000\n"
         "PERFORMER \"FILE\"\n"
         "TITLE \"Popful Mail\"\n"
         "FILES \"nothing.bin\" BINARY\n"
         "FILE \"Popful Mail (USA) (Track 01).bin\" BINARY\n"
         "  TRACK 01 MODE1/2352\n"
         "    PREGAP 00:02:00\n"
         "    INDEX 01 00:00:00\n",
         {"Popful Mail (USA) (Track 01).bin"}},
        {"a file named twice is one file",
         "Sonic CD (Europe).cue",
         "FILE \"Sonic CD (Europe).bin\" BINARY\n"
         "  TRACK 01 MODE1/2352\n"
         "FILE \"Sonic CD (Europe).bin\" BINARY\n"
         "  TRACK 02 AUDIO\n",
         {"Sonic CD (Europe).bin"}},
        {"dots inside a name are not a parent directory",
         "Nights into Dreams... (Europe).cue",
         "FILE \"Nights into Dreams... (Europe).bin\" BINARY\n"
         "FILE \"..bin\" BINARY\n"
         "FILE \".hidden track.bin\" BINARY\n",
         {"Nights into Dreams... (Europe).bin", "..bin", ".hidden track.bin"}},
        {"lone CR line ends and no line end at all on the last line",
         "Snatcher (Europe).cue",
         "FILE \"Snatcher (Europe) (Track 1).bin\" BINARY\r  TRACK 01 MODE1/2352\r"
         "FILE \"Snatcher (Europe) (Track 2).bin\" BINARY",
         {"Snatcher (Europe) (Track 1).bin", "Snatcher (Europe) (Track 2).bin"}},
        {"names in UTF-8 are bytes like any other",
         "Lunar - Eternal Blue (Japan).cue",
         "FILE \"\xE3\x83\xAB\xE3\x83\x8A (Track 1).bin\" BINARY\n",
         {"\xE3\x83\xAB\xE3\x83\x8A (Track 1).bin"}},
        {"a lone Latin-1 byte inside a name is kept byte for byte",
         "Snatcher (USA).cue",
         "FILE \"Snatche\xE9 (Track 1).bin\" BINARY\nFILE Snatche\xE9 (Track 2).bin BINARY\n",
         {"Snatche\xE9 (Track 1).bin", "Snatche\xE9 (Track 2).bin"}},
        {"a name that only starts like a sheet's is a track",
         "Snatcher (USA).cue",
         "FILE \"Snatcher (USA).cue.bin\" BINARY\nFILE \".cue\" BINARY\n",
         {"Snatcher (USA).cue.bin", ".cue"}},
        {"the sheet's own directory does not matter",
         "/media/games/Sega CD/Snatcher (USA).cue",
         "FILE \"Snatcher (USA) (Track 1).bin\" BINARY\n",
         {"Snatcher (USA) (Track 1).bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadNames(c.sheetName, c.text), c.expected);
    }
}

TEST(CueSheets, RefusesFileLinesItCannotRead) {
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"REM COMMENT \"x\"\nFILE\n", "line 2: FILE without a file name"},
        {"FILE   \t\n", "line 1: FILE without a file name"},
        {"FILE BINARY\n", "line 1: FILE without a file name"},
        {"FILE \"Snatcher (USA) (Track 1).bin BINARY\n",
         "line 1: the file name after FILE has no closing quote"},
        {"FILE \"Snatcher (USA) (Track 1).bin\"\n",
         "line 1: FILE \"Snatcher (USA) (Track 1).bin\" without a file type"},
        {"FILE track01.bin\n", "line 1: FILE \"track01.bin\" without a file type"},
        {"FILE \"Snatcher (USA) (Track 1).bin\" BINARY MODE1\n",
         "line 1: unexpected text after the file type of \"Snatcher (USA) (Track 1).bin\""},
        {"FILE \"Snatcher (USA) (Track 1).bin\" ISO\n",
         "line 1: unknown file type \"ISO\" (BINARY, MOTOROLA, AIFF, WAVE or MP3)"},
        // An unquoted name with blanks but no type cannot be told apart.
        {"FILE Snatcher (USA) (Track 1).bin\n",
         "line 1: unknown file type \"1).bin\" (BINARY, MOTOROLA, AIFF, WAVE or MP3)"},
        {"FILE \"\" BINARY\n", "line 1: \"\" is an empty file name"},
        // CRLF ends one line, not two: the line number says so.
        {"REM COMMENT\r\n  TRACK 01 AUDIO\r\nFILE \"\" BINARY\r\n",
         "line 3: \"\" is an empty file name"},
        {"FILE \"snatcher (usa).CUE\" BINARY\n",
         "line 1: \"snatcher (usa).CUE\" names the listing file itself"},
        // The name is judged before the type: leaving the directory is what matters.
        {"FILE \"../x.bin\" ISO\n", "line 1: \"../x.bin\" leaves the directory"},
        // A drive letter alone is a path on Windows, not a file name.
        {"FILE \"C:\" BINARY\n", "line 1: \"C:\" is an absolute path"},
        {"FILE C: BINARY\n", "line 1: \"C:\" is an absolute path"},
        // Another sheet would travel as a track and arrive without its own.
        {"FILE \"Snatcher (USA) (Disc 1).cue\" BINARY\n",
         "line 1: \"Snatcher (USA) (Disc 1).cue\" is another disc sheet, not a track file"},
        {"FILE \"Snatcher (USA) (Track 1).bin\" BINARY\nFILE \"Snatcher (USA).GDI\" BINARY\n",
         "line 2: \"Snatcher (USA).GDI\" is another disc sheet, not a track file"},
        {"FILE \"Snatcher (USA).ccd\" BINARY\n",
         "line 1: \"Snatcher (USA).ccd\" is another disc sheet, not a track file"},
        // A Latin-1 byte is no control byte: the reason shows it as it is.
        {"FILE \"Snatche\xE9 (Disc 1).cue\" BINARY\n",
         "line 1: \"Snatche\xE9 (Disc 1).cue\" is another disc sheet, not a track file"},
        {"", "the sheet names no file (no FILE command)"},
        {"REM only a comment\r\n  TRACK 01 MODE1/2352\r\n",
         "the sheet names no file (no FILE command)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Refusal("Snatcher (USA).cue", c.text), c.reason);
    }
}

// A Redump Dreamcast-style track list, here with Saturn names.
const std::string kGdiTracks =
    "1 0 4 2352 \"Radiant Silvergun (Japan) (Track 1).bin\" 0\r\n"
    "2 756 0 2352 \"Radiant Silvergun (Japan) (Track 2).raw\" 0\r\n"
    "3 45000 4 2352 \"Radiant Silvergun (Japan) (Track 3).bin\" 0\r\n";

TEST(GdiSheets, ReadsOneFilePerTrackLine) {
    const Names redump = {"Radiant Silvergun (Japan) (Track 1).bin",
                          "Radiant Silvergun (Japan) (Track 2).raw",
                          "Radiant Silvergun (Japan) (Track 3).bin"};
    const struct {
        const char* what;
        std::string text;
        Names expected;
    } cases[] = {
        {"quoted names with blanks, CRLF", "3\r\n" + kGdiTracks, redump},
        {"a byte order mark, blank lines and blanks around the lines",
         "\xEF\xBB\xBF\n  3 \n\n" + kGdiTracks + "\n\n", redump},
        {"unquoted names, tabs between the fields, no final line end",
         "2\n1\t0\t4\t2352\ttrack01.bin\t0\n2 600 0 2352 track02.raw 0",
         {"track01.bin", "track02.raw"}},
        {"a count with leading zeros",
         "02\n1 0 4 2352 a.bin 0\n2 600 0 2352 b.raw 0\n",
         {"a.bin", "b.raw"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadNames("Radiant Silvergun (Japan).gdi", c.text), c.expected);
    }
}

TEST(GdiSheets, RefusesACountThatDisagreesAndMalformedTrackLines) {
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"4\r\n" + kGdiTracks, "the sheet announces 4 tracks but has 3 track lines"},
        {"2\r\n" + kGdiTracks, "the sheet announces 2 tracks but has 3 track lines"},
        {"", "the sheet is empty: no track count"},
        {"\r\n  \r\n", "the sheet is empty: no track count"},
        {"three\n" + kGdiTracks, "line 1: \"three\" is not a track count"},
        {"-3\n" + kGdiTracks, "line 1: \"-3\" is not a track count"},
        {"0\n", "line 1: the track count is 0"},
        {"1000\n", "line 1: more than 999 tracks"},
        {"99999999999999999999999\n", "line 1: more than 999 tracks"},
        {"1\n1 0 4 2352 Radiant Silvergun (Japan) (Track 1).bin 0\n",
         "line 2: a track line has 10 fields; expected 6: number, start sector, type, sector size, "
         "file name, offset"},
        {"1\n1 0 4 2352 \"track01.bin\"\n",
         "line 2: a track line has 5 fields; expected 6: number, start sector, type, sector size, "
         "file name, offset"},
        {"1\n1 0 4 2352 \"Radiant Silvergun (Japan) (Track 1).bin 0\n",
         "line 2: the file name has no closing quote"},
        {"1\n1 0 4 2352 \"track01\".bin 0\n",
         "line 2: text right after the closing quote of \"track01\""},
        {"1\n1 0 x 2352 track01.bin 0\n", "line 2: \"x\" is not a number"},
        {"1\n1 0 4 2352 track01.bin \"0\"\n", "line 2: \"0\" is not a number"},
        {"2\n1 0 4 2352 a.bin 0\n3 600 0 2352 b.raw 0\n",
         "line 3: track 3 where track 2 was expected"},
        {"1\n1 0 4 2352 \"../Radiant Silvergun (Japan) (Track 1).bin\" 0\n",
         "line 2: \"../Radiant Silvergun (Japan) (Track 1).bin\" leaves the directory"},
        {"1\n1 0 4 2352 \"Radiant Silvergun (Japan).cue\" 0\n",
         "line 2: \"Radiant Silvergun (Japan).cue\" is another disc sheet, not a track file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Refusal("Radiant Silvergun (Japan).gdi", c.text), c.reason);
    }
}

const char kCloneCdText[] =
    "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=4\r\nSessions=1\r\n"
    "[Session 1]\r\nPreGapMode=1\r\n[Entry 0]\r\nSession=1\r\nPoint=0xa0\r\n";

TEST(CloneCdSheets, NameTheirImageAndOptionalSubchannelByBaseName) {
    const struct {
        std::string sheetName;
        std::string text;
        std::vector<SheetReference> expected;
    } cases[] = {
        {"Snatcher (USA).ccd",
         kCloneCdText,
         {{"Snatcher (USA).img", true}, {"Snatcher (USA).sub", false}}},
        {"SNATCHER.CCD", kCloneCdText, {{"SNATCHER.IMG", true}, {"SNATCHER.SUB", false}}},
        {"roms/Night Trap (USA) (Disc 1).Ccd",
         "\xEF\xBB\xBF\n\n  [clonecd]\nVersion=3\n",
         {{"Night Trap (USA) (Disc 1).img", true}, {"Night Trap (USA) (Disc 1).sub", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheetName);
        const DiscSheetReading reading = ReadDiscSheet(c.sheetName, c.text);
        EXPECT_FALSE(reading.Refused()) << reading.refusal;
        EXPECT_EQ(reading.references, c.expected);
    }
}

TEST(CloneCdSheets, RefuseATextThatIsNotACloneCdControlFile) {
    for (const std::string text :
         {"", "\r\n", "Version=3\r\n[CloneCD]\r\n", "FILE \"x.img\" BINARY\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Refusal("Snatcher (USA).ccd", text),
                  "the sheet does not start with \"[CloneCD]\"");
    }
}

TEST(DiscSheets, RefuseANameThatIsNoSheet) {
    EXPECT_EQ(Refusal("Snatcher (USA) (Track 1).bin", "FILE \"x.bin\" BINARY\n"),
              "\"Snatcher (USA) (Track 1).bin\" is not a disc sheet (.cue, .gdi or .ccd)");
}

TEST(DiscSheets, ReadUpToTheSizeAndCountBoundsAndRefuseBeyond) {
    const std::string fileLine = "FILE \"Snatcher (USA) (Track 1).bin\" BINARY\n";
    std::string atBound = fileLine;
    atBound += std::string(varevor::MAX_LISTING_TEXT_BYTES - fileLine.size(), '\n');
    EXPECT_EQ(ReadNames("Snatcher (USA).cue", atBound), Names{"Snatcher (USA) (Track 1).bin"});
    for (const char* sheetName :
         {"Snatcher (USA).cue", "Snatcher (USA).gdi", "Snatcher (USA).ccd"}) {
        SCOPED_TRACE(sheetName);
        EXPECT_EQ(Refusal(sheetName, atBound + "\n"), "the sheet is larger than 1 MiB");
    }

    std::string cue;
    std::string gdi = "999\n";
    for (int track = 1; track <= 1000; ++track) {
        const std::string name = "Snatcher (USA) (Track " + std::to_string(track) + ").bin";
        cue += "FILE \"" + name + "\" BINARY\n";
        if (track <= 999) gdi += std::to_string(track) + " 0 4 2352 \"" + name + "\" 0\n";
        if (track == 999) {
            EXPECT_EQ(ReadNames("Snatcher (USA).cue", cue).size(), 999u);
            EXPECT_EQ(ReadNames("Snatcher (USA).gdi", gdi).size(), 999u);
        }
    }
    EXPECT_EQ(Refusal("Snatcher (USA).cue", cue), "line 1000: more than 999 files are listed");
}

}  // namespace
