// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/settings_printer.h"

#include <algorithm>
#include <iomanip>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/release_rules.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/escape_text.h"

namespace varevor {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

const char* OnOff(int32_t flag) { return flag != 0 ? "on" : "off"; }

// A stored text as the terminal should show it: control bytes escaped.
std::string Shown(std::string_view text) { return EscapeForTerminal(text, false); }

std::string Quoted(std::string_view text) { return "\"" + Shown(text) + "\""; }

// "label: value" lines with every value in one column, the longest label's.
void PrintAligned(std::ostream& out, const Rows& rows, const std::string& indent = "") {
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    for (const auto& [label, value] : rows) {
        out << indent << label << ":" << std::string(width - label.size() + 1, ' ') << value
            << "\n";
    }
}

// "2-5, 11": the rows, numbered from 1, as runs of neighbours.
std::string RowRuns(const std::vector<int>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(rows[i] + 1);
        if (j > i) text += "-" + std::to_string(rows[j] + 1);
        i = j + 1;
    }
    return text;
}

// The line under a table that names the rows it left out.
void PrintLeftOut(std::ostream& out, const std::vector<int>& empty) {
    if (empty.empty()) return;
    out << "  (empty, not shown: " << (empty.size() == 1 ? "row " : "rows ") << RowRuns(empty)
        << ")\n";
}

void PrintCodeTable(std::ostream& out, const char* title, const char (*codes)[NAME_FIELD_LEN],
                    const int32_t* include, const int32_t* exclude, const int32_t* points) {
    out << title << "\n  row  include  exclude   points  code\n";
    std::vector<int> empty;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        const std::string_view code = FieldText(codes[row]);
        // The default row counts for every name its table does not match.
        if (row != DEFAULT_ROW && code.empty() && include[row] == 0 && exclude[row] == 0 &&
            points[row] == 0) {
            empty.push_back(row);
            continue;
        }
        out << "  " << std::setw(3) << row + 1 << "  " << std::setw(7) << OnOff(include[row])
            << "  " << std::setw(7) << OnOff(exclude[row]) << "  " << std::setw(7) << points[row]
            << "  " << Quoted(code) << (row == DEFAULT_ROW ? "  (default row)" : "") << "\n";
    }
    PrintLeftOut(out, empty);
}

void PrintExtensions(std::ostream& out, const OptionSettings& options) {
    out << "Extensions\n  row  enabled  extension\n";
    std::vector<int> empty;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        const std::string_view extension = FieldText(options.extension[row]);
        if (extension.empty() && options.extEnabled[row] == 0) {
            empty.push_back(row);
            continue;
        }
        out << "  " << std::setw(3) << row + 1 << "  " << std::setw(7)
            << OnOff(options.extEnabled[row]) << "  " << Quoted(extension) << "\n";
    }
    PrintLeftOut(out, empty);
}

void PrintArtDirectories(std::ostream& out, const ArtSettings& art) {
    out << "Art directories\n";
    PrintAligned(out,
                 {{"Files with artwork are never excluded", OnOff(art.artClearsExclusion)},
                  {"Add art points to the total", OnOff(art.artInTotal)}},
                 "  ");
    out << "  row  enabled   points  directory\n";
    std::vector<int> empty;
    for (int row = 0; row < ART_DIRS; ++row) {
        const std::string_view directory = FieldText(art.artDirectory[row]);
        if (directory.empty() && art.artDirEnabled[row] == 0 && art.artDirPoints[row] == 0) {
            empty.push_back(row);
            continue;
        }
        out << "  " << std::setw(3) << row + 1 << "  " << std::setw(7)
            << OnOff(art.artDirEnabled[row]) << "  " << std::setw(7) << art.artDirPoints[row]
            << "  " << Quoted(directory) << "\n";
    }
    PrintLeftOut(out, empty);
}

void PrintReleases(std::ostream& out, const ReleaseRules& rules) {
    std::string tags;
    for (const std::string& tag : rules.gameTags) tags += (tags.empty() ? "" : " ") + Quoted(tag);
    out << "Releases\n";
    PrintAligned(
        out,
        {{"Copy every disc of a release", OnOff(rules.wholeDiscReleases)},
         {"Keep different games apart", OnOff(rules.keepGamesApart)},
         {"Tags that mark another game", tags.empty() ? "none" : tags},
         {"Prefer the plain, latest release", OnOff(rules.preferPlainRelease)},
         {"Names as text",
          std::string(OnOff(rules.namesAsText)) +
              (rules.namesAsText ? " (Unicode: composed and decomposed accents, case folded)"
                                 : " (bytes: only a..z ignore case)")}},
        "  ");
}

// A list of directories, one a line under its label.
void AddDirectories(Rows& rows, const std::string& label, const std::vector<std::string>& list) {
    if (list.empty()) rows.emplace_back(label, "none");
    for (std::size_t i = 0; i < list.size(); ++i) {
        rows.emplace_back(i == 0 ? label : std::string(), Quoted(list[i]));
    }
}

// What only the desktop program uses: how its Options panel opens, where
// its windows were, the directories it offers again.
void PrintDesktopState(std::ostream& out, int32_t miscState, const DesktopState& desktop) {
    Rows rows = {{"Options panel expanded", OnOff(miscState)}};
    for (const WindowPlace& place : desktop.windows) {
        rows.emplace_back("Window " + Shown(place.window),
                          std::to_string(place.width) + " x " + std::to_string(place.height) +
                              " at " + std::to_string(place.x) + ", " + std::to_string(place.y));
    }
    if (desktop.windows.empty()) rows.emplace_back("Windows", "where the desktop places them");
    AddDirectories(rows, "Recent sources", desktop.recentSources);
    AddDirectories(rows, "Recent destinations", desktop.recentDestinations);
    out << "Desktop program\n";
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    // The further lines of a list stand under its first value.
    for (const auto& [label, value] : rows) {
        out << "  " << label << (label.empty() ? " " : ":")
            << std::string(width - label.size() + 1, ' ') << value << "\n";
    }
}

// "zip, 7z, loose files", or "none".
std::string ContainerOrder(const std::vector<std::string>& containers) {
    if (containers.empty()) return "none (a dump found in several containers is taken from each)";
    std::string text;
    for (const std::string& container : containers) {
        text += (text.empty() ? "" : ", ") +
                (container.empty() ? std::string("loose files") : Shown(container));
    }
    return text;
}

// The clone list a sort uses, in words.
std::string CloneListText(const CloneListSetting& groups) {
    switch (groups.mode) {
        case CloneListSetting::Mode::None:
            return "none (games are grouped by their names alone)";
        case CloneListSetting::Mode::Auto:
            return "auto (the list named as each folder, else the one its names clearly match)";
        case CloneListSetting::Mode::Named:
            return "\"" + Shown(groups.value) + "\"";
        case CloneListSetting::Mode::File:
            return "the file \"" + Shown(groups.value) + "\"";
    }
    return {};
}

}  // namespace

void PrintSettings(std::ostream& out, const SettingsOrigin& origin, const StoredSettings& settings,
                   const TransferOptions& transfer, const ScanChoice& scan,
                   const ArchiveOptions& archives, const CloneListSetting& groups,
                   const DesktopState& desktop) {
    const SelectionSettings& selection = settings.selection;
    const OptionSettings& optionStruct = selection.optionStruct;
    const TextSettings& textOptionStruct = selection.textOptionStruct;
    PrintAligned(out, {{"Data directory", Shown(origin.dataDirectory)},
                       {"Preset", Shown(origin.preset)},
                       {"Source directory", Quoted(FieldText(settings.source))},
                       {"Destination directory", Quoted(FieldText(settings.destination))}});
    const bool byContent = transfer.identicalCheck == IdenticalCheck::Content;
    out << "\nCopying\n";
    PrintAligned(
        out,
        {{"Files reach the destination as", TransferModeName(transfer.mode)},
         {"Skip identical files", OnOff(transfer.skipIdentical)},
         {"Compare contents",
          std::string(OnOff(byContent)) +
              (byContent ? " (the bytes are compared)"
                         : " (the same size and modification time count as identical)")},
         {"Extract members as one-file zips", OnOff(transfer.repack == MemberRepack::Zip)}},
        "  ");
    out << "\nScanning\n";
    PrintAligned(
        out,
        {{"Include subfolders", OnOff(scan.recursive)},
         {"Game folders",
          scan.foldersAreGames ? "every folder" : "folders holding a file of their own name"},
         {"Open merged archives",
          archives.mode == ArchiveMode::Merged
              ? "on (an archive of several ROMs gives one candidate per ROM)"
              : "off (every archive is one file)"},
         {"Container order", ContainerOrder(archives.containers)},
         {"Clone list", CloneListText(groups)},
         {"Own groups", std::to_string(groups.user.same.size()) + " same, " +
                            std::to_string(groups.user.apart.size()) + " apart"}},
        "  ");
    out << "\nScoring\n";
    PrintAligned(
        out,
        {{"Point cutoff",
          std::to_string(selection.pointCutoff) + " (" + OnOff(selection.ignorePCFlag) + ")"},
         {"Add the points of all matching codes", optionStruct.sumPoints == 1 ? "on" : "off"},
         {"Region codes are wildcards", OnOff(selection.wildCardFlag)},
         {"Option codes are wildcards", OnOff(selection.wildCardFlag2)},
         {"Text tags are wildcards", OnOff(selection.wildCardFlag3)},
         {"Case sensitive", OnOff(textOptionStruct.caseSensitive)}},
        "  ");
    out << "\n";
    PrintExtensions(out, optionStruct);
    out << "\n";
    PrintCodeTable(out, "Region codes", optionStruct.regionCode, optionStruct.regionInclude,
                   optionStruct.regionExclude, optionStruct.regionPoints);
    out << "\n";
    PrintCodeTable(out, "Option codes", optionStruct.optionCode, optionStruct.optionInclude,
                   optionStruct.optionExclude, optionStruct.optionPoints);
    out << "\n";
    PrintCodeTable(out, "Text tags", textOptionStruct.textTag, textOptionStruct.textInclude,
                   textOptionStruct.textExclude, textOptionStruct.textPoints);
    out << "\n";
    PrintArtDirectories(out, selection.artOptionStruct);
    out << "\n";
    PrintReleases(out, selection.releaseRules);
    out << "\n";
    PrintDesktopState(out, settings.miscState, desktop);
}

}  // namespace varevor
