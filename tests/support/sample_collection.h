// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small collection whose scoring is worked out by hand below, shared by the
// run suite (in process) and the command-line suite (as a process).
//
// Settings: the defaults, plus
//   - option row 8 ("x") excludes,
//   - the point cutoff is on at 5 (art-first mode, the default),
//   - art slot 0 (20 points) is enabled and holds "Other (J).png".
//
// Region rows: U 10, J 4, an untagged name takes the empty row (0), E matches
// nothing and gets DEFAULT (0). Option rows: ! 10, untagged 9, b -100, h -10,
// x excluded (DEFAULT 0). No text row is included or excluded.
//
//   sorted name         reg  opt  tag art  set  outcome
//   Game (E).ZIP          0    9    9   0   1   beaten by [!] (9 < 20)
//   Game (U) [!].zip     10   10   20   0   1   WILL COPY
//   Game (U) [b].zip     10 -100  -90   0   1   Low Points (-90 and 0 below 5)
//   Game (U) [x].zip     10    0   10   0   1   Excluded, total 0
//   Other (J).zip         4    9   13  20   2   WILL COPY (art first)
//   Other (U) [h].zip    10  -10    0   0   2   Low Points (0 and 0 below 5)
//
// "readme.txt" has no enabled extension and is never a candidate: the log
// and the report end by saying it was passed over.

#include <string>
#include <vector>

#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "tests/support/fixture_files.h"

namespace varevor_test {

inline const std::vector<std::string>& SampleRomNames() {
    static const std::vector<std::string> names = {
        "Other (U) [h].zip", "Game (U) [x].zip", "Game (E).ZIP",
        "Other (J).zip",     "Game (U) [b].zip", "Game (U) [!].zip",
    };
    return names;
}

inline const std::vector<std::string>& SampleWinners() {
    static const std::vector<std::string> names = {"Game (U) [!].zip", "Other (J).zip"};
    return names;
}

// Fills `source` with the collection and `art` with its one art file.
inline void WriteSampleCollection(const fs::path& source, const fs::path& art) {
    for (const std::string& name : SampleRomNames())
        WriteFile(source / name, DistinctContents(name));
    WriteFile(source / "readme.txt", "not a rom\n");
    WriteFile(art / "Other (J).png", "picture");
}

// Puts the sample's changes into default settings.
inline void ApplySampleSettings(varevor::SelectionSettings& settings, const fs::path& art) {
    settings.optionStruct.optionExclude[8] = 1;
    settings.ignorePCFlag = 1;
    settings.pointCutoff = 5;
    settings.artOptionStruct.artDirEnabled[0] = 1;
    varevor::SetFieldText(settings.artOptionStruct.artDirectory[0], art.string());
}

inline const std::string& SampleDebugLog() {
    static const std::string log =
        "Region:   0 Option:   9 Text:   0 FileNum:   1 ExcludeFlag: 0 ArtPoints:   0 File: Game "
        "(E).ZIP\n"
        "Region:  10 Option:  10 Text:   0 FileNum:   1 ExcludeFlag: 0 ArtPoints:   0 File: Game "
        "(U) [!].zip\n"
        "Region:  10 Option: -100 Text:   0 FileNum:   1 ExcludeFlag: 2 ArtPoints:   0 File: Game "
        "(U) [b].zip\n"
        "Region:  10 Option:   0 Text:   0 FileNum:   1 ExcludeFlag: 1 ArtPoints:   0 File: Game "
        "(U) [x].zip\n"
        "Region:   4 Option:   9 Text:   0 FileNum:   2 ExcludeFlag: 0 ArtPoints:  20 File: Other "
        "(J).zip\n"
        "Region:  10 Option: -10 Text:   0 FileNum:   2 ExcludeFlag: 2 ArtPoints:   0 File: Other "
        "(U) [h].zip\n"
        "Passed over: 1 file whose extension is not enabled (1 .txt)\n";
    return log;
}

inline const std::string& SampleResults() {
    static const std::string results =
        "Result    | Points(reg/opt/txt/art)| Filename\n"
        "\n"
        "Outranked |     9 (  0/  9/  0/  0)| Game (E).ZIP\n"
        "WILL COPY |    20 ( 10/ 10/  0/  0)| Game (U) [!].zip\n"
        "Low Points|   -90 ( 10/-100/  0/  0)| Game (U) [b].zip\n"
        "Excluded  |     0 ( 10/  0/  0/  0)| Game (U) [x].zip\n"
        "WILL COPY |    13 (  4/  9/  0/ 20)| Other (J).zip\n"
        "Low Points|     0 ( 10/-10/  0/  0)| Other (U) [h].zip\n"
        "\n"
        "Passed over: 1 file whose extension is not enabled (1 .txt)\n";
    return results;
}

}  // namespace varevor_test
