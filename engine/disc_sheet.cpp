// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/disc_sheet.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/case_fold.h"
#include "engine/listed_file_name.h"
#include "engine/text_lines.h"

namespace varevor {

namespace {

static_assert(MAX_LISTING_TEXT_BYTES == 1024 * 1024, "the refusal text says 1 MiB");

DiscSheetReading Refuse(std::string reason) {
    DiscSheetReading reading;
    reading.refusal = std::move(reason);
    return reading;
}

DiscSheetReading Read(const ListedFiles& files) {
    DiscSheetReading reading;
    for (const std::string& name : files.Names()) reading.references.push_back({name, true});
    return reading;
}

// The extension after the last ".", empty for none; a leading "." (a hidden
// file's name) does not start one.
std::string_view ExtensionOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view()
                                                     : fileName.substr(dot + 1);
}

std::size_t FirstBlank(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    return i;
}

// Takes a track file the sheet names. Another sheet is refused: it would
// travel as a track, so it would stop being a candidate of its own and
// arrive without the tracks it names.
bool TakeTrack(ListedFiles& files, std::string_view name, int lineNumber, std::string& refusal) {
    if (!files.Add(name, lineNumber, refusal)) return false;
    if (DiscSheetKindOf(name) == DiscSheetKind::None) return true;
    refusal = OnLine(lineNumber, QuotedName(name) + " is another disc sheet, not a track file");
    return false;
}

bool IsCueFileType(std::string_view type) {
    for (const char* known : {"BINARY", "MOTOROLA", "AIFF", "WAVE", "MP3"}) {
        if (EqualsFolded(type, known)) return true;
    }
    return false;
}

// Splits what follows FILE into the name and the type. False, with what
// set, when the line lacks either or has more.
bool SplitCueFile(std::string_view rest, std::string_view& name, std::string_view& type,
                  std::string& what) {
    if (rest.empty()) {
        what = "FILE without a file name";
        return false;
    }
    if (rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) {
            what = "the file name after FILE has no closing quote";
            return false;
        }
        name = rest.substr(1, close - 1);
        type = TrimBlanks(rest.substr(close + 1));
        if (FirstBlank(type) != type.size()) {
            what = "unexpected text after the file type of " + QuotedName(name);
            return false;
        }
    } else {
        // Unquoted: the type is the last word, the name everything before it.
        const std::size_t lastBlank = rest.find_last_of(" \t");
        if (lastBlank == std::string_view::npos) {
            what = IsCueFileType(rest) ? "FILE without a file name"
                                       : "FILE " + QuotedName(rest) + " without a file type";
            return false;
        }
        name = TrimBlanks(rest.substr(0, lastBlank));
        type = rest.substr(lastBlank + 1);
    }
    if (type.empty()) {
        what = "FILE " + QuotedName(name) + " without a file type";
        return false;
    }
    return true;
}

DiscSheetReading ReadCue(std::string_view sheetFileName, std::string_view text) {
    ListedFiles files(sheetFileName);
    TextLines lines(text);
    std::string_view line;
    std::string refusal;
    while (lines.Next(line)) {
        std::string_view rest = TrimBlanks(line);
        const std::string_view keyword = rest.substr(0, FirstBlank(rest));
        if (!EqualsFolded(keyword, "FILE")) continue;
        rest = TrimBlanks(rest.substr(keyword.size()));
        std::string_view name;
        std::string_view type;
        std::string what;
        if (!SplitCueFile(rest, name, type, what)) return Refuse(OnLine(lines.LineNumber(), what));
        // The name first: a reference that leaves the directory is the
        // refusal that matters most.
        if (!TakeTrack(files, name, lines.LineNumber(), refusal)) return Refuse(refusal);
        if (!IsCueFileType(type)) {
            return Refuse(OnLine(lines.LineNumber(), "unknown file type " + QuotedName(type) +
                                                         " (BINARY, MOTOROLA, AIFF, WAVE or MP3)"));
        }
    }
    if (files.Names().empty()) return Refuse("the sheet names no file (no FILE command)");
    return Read(files);
}

struct GdiField {
    std::string_view text;
    bool quoted = false;
};

// Splits a track line at blanks; a field that starts with a double quote
// runs to the next one and may hold blanks.
bool SplitGdiFields(std::string_view line, std::vector<GdiField>& fields, std::string& what) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) return true;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                what = "the file name has no closing quote";
                return false;
            }
            fields.push_back({line.substr(i + 1, close - i - 1), true});
            i = close + 1;
            if (i < line.size() && !IsBlank(line[i])) {
                what = "text right after the closing quote of " + QuotedName(fields.back().text);
                return false;
            }
        } else {
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i])) ++i;
            fields.push_back({line.substr(start, i - start), false});
        }
    }
}

bool IsDecimal(const GdiField& field) {
    if (field.quoted || field.text.empty()) return false;
    for (const char c : field.text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The decimal value of a field, saturated at a bound above any real one.
std::size_t DecimalValue(std::string_view digits) {
    constexpr std::size_t kBound = 1000000000;
    std::size_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<std::size_t>(c - '0');
        if (value > kBound) return kBound;
    }
    return value;
}

DiscSheetReading ReadGdi(std::string_view sheetFileName, std::string_view text) {
    ListedFiles files(sheetFileName);
    TextLines lines(text);
    std::string_view line;
    std::string refusal;
    std::size_t announced = 0;
    std::size_t trackLines = 0;
    bool haveCount = false;
    std::vector<GdiField> fields;
    while (lines.Next(line)) {
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty()) continue;
        const int lineNumber = lines.LineNumber();
        if (!haveCount) {
            const GdiField count{trimmed, false};
            if (!IsDecimal(count)) {
                return Refuse(OnLine(lineNumber, QuotedName(trimmed) + " is not a track count"));
            }
            announced = DecimalValue(trimmed);
            if (announced == 0) return Refuse(OnLine(lineNumber, "the track count is 0"));
            if (announced > MAX_LISTED_FILES) {
                return Refuse(OnLine(lineNumber,
                                     "more than " + std::to_string(MAX_LISTED_FILES) + " tracks"));
            }
            haveCount = true;
            continue;
        }
        ++trackLines;
        fields.clear();
        std::string what;
        if (!SplitGdiFields(trimmed, fields, what)) return Refuse(OnLine(lineNumber, what));
        if (fields.size() != 6) {
            return Refuse(
                OnLine(lineNumber, "a track line has " + std::to_string(fields.size()) +
                                       " fields; expected 6: number, start sector, type, sector "
                                       "size, file name, offset"));
        }
        for (const std::size_t numeric : {0, 1, 2, 3, 5}) {
            if (!IsDecimal(fields[numeric])) {
                return Refuse(
                    OnLine(lineNumber, QuotedName(fields[numeric].text) + " is not a number"));
            }
        }
        if (DecimalValue(fields[0].text) != trackLines) {
            return Refuse(OnLine(lineNumber, "track " + std::string(fields[0].text) +
                                                 " where track " + std::to_string(trackLines) +
                                                 " was expected"));
        }
        if (!TakeTrack(files, fields[4].text, lineNumber, refusal)) return Refuse(refusal);
    }
    if (!haveCount) return Refuse("the sheet is empty: no track count");
    if (trackLines != announced) {
        return Refuse("the sheet announces " + std::to_string(announced) + " tracks but has " +
                      std::to_string(trackLines) + " track lines");
    }
    return Read(files);
}

// A CloneCD sheet describes the disc but names no file: its image and
// subchannel are the files of the same base name beside it.
DiscSheetReading ReadCloneCd(std::string_view sheetFileName, std::string_view text) {
    TextLines lines(text);
    std::string_view line;
    std::string_view first;
    while (lines.Next(line)) {
        first = TrimBlanks(line);
        if (!first.empty()) break;
    }
    if (!EqualsFolded(first, "[CloneCD]")) {
        return Refuse("the sheet does not start with \"[CloneCD]\"");
    }
    const std::string_view ownName = LastPathComponent(sheetFileName);
    const std::string_view base = ownName.substr(0, ownName.size() - 4);  // less ".ccd"
    const bool upper = ExtensionOf(ownName) == "CCD";
    ListedFiles files(sheetFileName);
    std::string refusal;
    const std::string image = std::string(base) + (upper ? ".IMG" : ".img");
    const std::string subchannel = std::string(base) + (upper ? ".SUB" : ".sub");
    if (!files.Add(image, 0, refusal) || !files.Add(subchannel, 0, refusal)) {
        return Refuse(refusal);
    }
    DiscSheetReading reading = Read(files);
    reading.references[1].required = false;
    return reading;
}

}  // namespace

DiscSheetKind DiscSheetKindOf(std::string_view fileName) {
    const std::string_view extension = ExtensionOf(LastPathComponent(fileName));
    if (EqualsFolded(extension, "cue")) return DiscSheetKind::Cue;
    if (EqualsFolded(extension, "gdi")) return DiscSheetKind::Gdi;
    if (EqualsFolded(extension, "ccd")) return DiscSheetKind::CloneCd;
    return DiscSheetKind::None;
}

DiscSheetReading ReadDiscSheet(std::string_view sheetFileName, std::string_view text) {
    const DiscSheetKind kind = DiscSheetKindOf(sheetFileName);
    if (kind != DiscSheetKind::None && text.size() > MAX_LISTING_TEXT_BYTES) {
        return Refuse("the sheet is larger than 1 MiB");
    }
    switch (kind) {
        case DiscSheetKind::Cue:
            return ReadCue(sheetFileName, text);
        case DiscSheetKind::Gdi:
            return ReadGdi(sheetFileName, text);
        case DiscSheetKind::CloneCd:
            return ReadCloneCd(sheetFileName, text);
        case DiscSheetKind::None:
            break;
    }
    return Refuse(QuotedName(LastPathComponent(sheetFileName)) +
                  " is not a disc sheet (.cue, .gdi or .ccd)");
}

}  // namespace varevor
