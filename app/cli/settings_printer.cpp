// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/settings_printer.h"

#include <iomanip>
#include <string>
#include <string_view>
#include <vector>

#include "engine/release_rules.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/escape_text.h"

namespace varevor {
namespace {

const char* OnOff(int32_t flag) { return flag != 0 ? "on" : "off"; }

// A stored text as the terminal should show it: control bytes escaped.
std::string Shown(std::string_view text) { return EscapeForTerminal(text, false); }

void PrintCodeTable(std::ostream& out, const char* title, const char (*codes)[NAME_FIELD_LEN],
                    const int32_t* include, const int32_t* exclude, const int32_t* points) {
    out << title << "\n  row  include  exclude   points  code\n";
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        out << "  " << std::setw(3) << row << "  " << std::setw(7) << OnOff(include[row]) << "  "
            << std::setw(7) << OnOff(exclude[row]) << "  " << std::setw(7) << points[row] << "  \""
            << Shown(FieldText(codes[row])) << "\"" << (row == DEFAULT_ROW ? "  (default row)" : "")
            << "\n";
    }
}

// " zip, 7z, loose files", or " none".
std::string ContainerOrder(const std::vector<std::string>& containers) {
    if (containers.empty()) return " none (a dump found in several containers is taken from each)";
    std::string text;
    for (const std::string& container : containers) {
        text += (text.empty() ? " " : ", ") +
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

void PrintSettings(std::ostream& out, const StoredSettings& settings,
                   const TransferOptions& transfer, const ScanChoice& scan,
                   const ArchiveOptions& archives, const CloneListSetting& groups) {
    const SelectionSettings& selection = settings.selection;
    const OptionSettings& optionStruct = selection.optionStruct;
    const ArtSettings& artOptionStruct = selection.artOptionStruct;
    const TextSettings& textOptionStruct = selection.textOptionStruct;
    out << "Source directory:      \"" << Shown(FieldText(settings.source)) << "\"\n"
        << "Destination directory: \"" << Shown(FieldText(settings.destination)) << "\"\n"
        << "Transfer mode:         " << TransferModeName(transfer.mode) << "\n"
        << "Skip identical files:  " << OnOff(transfer.skipIdentical) << "\n"
        << "Identical files found: " << IdenticalCheckName(transfer.identicalCheck)
        << " (quick: size and time; content: the bytes)\n"
        << "Archive members:       "
        << (transfer.repack == MemberRepack::Zip ? "zip (each a one-file zip named after it)"
                                                 : "none (each extracted as its own file)")
        << "\n"
        << "Include subfolders:    " << OnOff(scan.recursive) << "\n"
        << "Game folders:          "
        << (scan.foldersAreGames ? "every folder" : "folders holding a file of their own name")
        << "\n"
        << "Archives:              "
        << (archives.mode == ArchiveMode::Merged
                ? "merged (an archive of several ROMs gives one candidate per ROM)"
                : "whole (every archive is one file)")
        << "\n"
        << "Container order:      " << ContainerOrder(archives.containers) << "\n"
        << "Clone list:            " << CloneListText(groups) << "\n"
        << "Own groups:            " << groups.user.same.size() << " same, "
        << groups.user.apart.size() << " apart\n"
        << "Point cutoff:          " << selection.pointCutoff << " ("
        << OnOff(selection.ignorePCFlag) << ")\n"
        << "Sum points:            " << (optionStruct.sumPoints == 1 ? "on" : "off") << "\n"
        << "Region wildcards:      " << OnOff(selection.wildCardFlag) << "\n"
        << "Option wildcards:      " << OnOff(selection.wildCardFlag2) << "\n"
        << "Text wildcards:        " << OnOff(selection.wildCardFlag3) << "\n"
        << "Text case sensitive:   " << OnOff(textOptionStruct.caseSensitive) << "\n"
        << "Options panel expanded: " << OnOff(settings.miscState) << "\n\n";

    out << "Extensions\n  row  enabled  extension\n";
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        out << "  " << std::setw(3) << row << "  " << std::setw(7)
            << OnOff(optionStruct.extEnabled[row]) << "  \""
            << Shown(FieldText(optionStruct.extension[row])) << "\"\n";
    }
    out << "\n";
    PrintCodeTable(out, "Region codes", optionStruct.regionCode, optionStruct.regionInclude,
                   optionStruct.regionExclude, optionStruct.regionPoints);
    out << "\n";
    PrintCodeTable(out, "Option codes", optionStruct.optionCode, optionStruct.optionInclude,
                   optionStruct.optionExclude, optionStruct.optionPoints);
    out << "\n";
    PrintCodeTable(out, "Text tags", textOptionStruct.textTag, textOptionStruct.textInclude,
                   textOptionStruct.textExclude, textOptionStruct.textPoints);
    out << "\nArt directories (art clears exclusion: " << OnOff(artOptionStruct.artClearsExclusion)
        << ", art points in total: " << OnOff(artOptionStruct.artInTotal) << ")\n"
        << "  row  enabled   points  directory\n";
    for (int row = 0; row < ART_DIRS; ++row) {
        out << "  " << std::setw(3) << row + 1 << "  " << std::setw(7)
            << OnOff(artOptionStruct.artDirEnabled[row]) << "  " << std::setw(7)
            << artOptionStruct.artDirPoints[row] << "  \""
            << Shown(FieldText(artOptionStruct.artDirectory[row])) << "\"\n";
    }
    const ReleaseRules& rules = selection.releaseRules;
    out << "\nReleases\n"
        << "  Whole multi-disc releases:     " << OnOff(rules.wholeDiscReleases) << "\n"
        << "  Keep different games apart:    " << OnOff(rules.keepGamesApart) << "\n"
        << "  Tags that mark another game:  ";
    for (const std::string& tag : rules.gameTags) out << " \"" << Shown(tag) << "\"";
    out << (rules.gameTags.empty() ? " none\n" : "\n")
        << "  Prefer the plain, latest release: " << OnOff(rules.preferPlainRelease) << "\n"
        << "  Compare names as text:         " << OnOff(rules.namesAsText)
        << (rules.namesAsText ? " (Unicode: composed and decomposed accents, case folded)\n"
                              : " (bytes: only a..z ignore case)\n");
}

}  // namespace varevor
