// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a disc sheet names. A disc image kept as a sheet (".cue",
// ".gdi", ".ccd") and its track files is one game: the tracks travel with
// the sheet. This is a strict reader over the sheet's text alone (no file
// system access): it returns the names the sheet references, each a plain
// file name beside the sheet (see listed_file_name.h), or refuses the whole
// sheet with a reason that names the line and the offending reference.

#include <string>
#include <string_view>
#include <vector>

namespace varevor {

enum class DiscSheetKind {
    None,     // not a sheet file name
    Cue,      // ".cue": FILE lines name the track files
    Gdi,      // ".gdi": a track count, then one line per track
    CloneCd,  // ".ccd": names nothing; its image and subchannel share its base name
};

// The kind of sheet a file name is, by its extension, case aside.
DiscSheetKind DiscSheetKindOf(std::string_view fileName);

struct SheetReference {
    std::string name;      // a plain file name in the sheet's directory
    bool required = true;  // false where the format lets the file be absent

    bool operator==(const SheetReference& other) const {
        return name == other.name && required == other.required;
    }
};

struct DiscSheetReading {
    // In the order the sheet names them, each once; empty when refused.
    std::vector<SheetReference> references;
    // Why the sheet cannot be used; empty when it was read.
    std::string refusal;

    bool Refused() const { return !refusal.empty(); }
};

// Reads the sheet called sheetFileName (its extension gives the kind; a
// leading directory is ignored) whose content is text. A sheet that names no
// file, is larger than MAX_LISTING_TEXT_BYTES, names more than
// MAX_LISTED_FILES files, is malformed, names a file that is not a plain
// name beside it, or names another disc sheet (.cue, .gdi, .ccd) as a track
// is refused.
//
// .cue: every FILE command, keyword case aside, with a quoted name
//   (FILE "Game (Track 1).bin" BINARY) or an unquoted one (FILE game.bin
//   BINARY; blanks inside it are kept, as the type is the line's last word).
//   The type must be BINARY, MOTOROLA, AIFF, WAVE or MP3. Other commands
//   are ignored.
// .gdi: the first non-empty line is the track count (1 to MAX_LISTED_FILES);
//   each following non-empty line is "number start type sector-size name
//   offset", the name quoted or a single word, numbered 1, 2, ... The
//   number of track lines must equal the count.
// .ccd: the text must start with "[CloneCD]". The image "<base>.img" is
//   required, the subchannel "<base>.sub" optional; their extensions are
//   upper case when the sheet's is.
DiscSheetReading ReadDiscSheet(std::string_view sheetFileName, std::string_view text);

}  // namespace varevor
