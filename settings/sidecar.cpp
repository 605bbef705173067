// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/sidecar.h"

#include <sys/stat.h>
#include <toml++/toml.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include "base/replacing_file.h"
#include "settings/archive_options_toml.h"
#include "settings/groups_toml.h"
#include "settings/move_aside.h"
#include "settings/regular_file.h"
#include "settings/release_rules_toml.h"

namespace varevor {
namespace {

constexpr const char* kReleasesSection = "releases";
constexpr const char* kTransferSection = "transfer";
constexpr const char* kPresetSection = "preset";
constexpr const char* kScanSection = "scan";
constexpr const char* kGroupsSection = "groups";
constexpr const char* kNotesSection = "notes";
constexpr const char* kFirstStartToldKey = "first_start_told";

void ReadPresetOrigin(const toml::table& table, PresetOrigin& origin,
                      std::vector<std::string>& problems) {
    if (const toml::node* name = table.get("name")) {
        if (const std::optional<std::string> value = name->value<std::string>()) {
            origin.name = *value;
        } else {
            problems.push_back("preset.name must be a text");
        }
    }
    if (const toml::node* changed = table.get("changed")) {
        if (const std::optional<bool> value = changed->value<bool>()) {
            origin.changed = *value;
        } else {
            problems.push_back("preset.changed must be true or false");
        }
    }
}

void ReadTransfer(const toml::table& table, TransferOptions& transfer,
                  std::vector<std::string>& problems) {
    if (const toml::node* mode = table.get("mode")) {
        const std::optional<std::string> name = mode->value<std::string>();
        if (!name || !ParseTransferMode(*name, transfer.mode)) {
            problems.push_back(
                "transfer.mode must be \"copy\", \"hardlink\", \"symlink\" or "
                "\"reflink\"");
        }
    }
    if (const toml::node* skip = table.get("skip_identical")) {
        if (const std::optional<bool> value = skip->value_exact<bool>()) {
            transfer.skipIdentical = *value;
        } else {
            problems.push_back("transfer.skip_identical must be true or false");
        }
    }
    if (const toml::node* compare = table.get("compare")) {
        const std::optional<std::string> name = compare->value<std::string>();
        if (!name || !ParseIdenticalCheck(*name, transfer.identicalCheck)) {
            problems.push_back("transfer.compare must be \"quick\" or \"content\"");
        }
    }
    if (const toml::node* repack = table.get("repack")) {
        const std::optional<std::string> name = repack->value<std::string>();
        if (!name || !ParseMemberRepack(*name, transfer.repack)) {
            problems.push_back("transfer.repack must be \"none\" or \"zip\"");
        }
    }
}

void ReadScan(const toml::table& table, ScanChoice& scan, std::vector<std::string>& problems) {
    if (const toml::node* recursive = table.get("recursive")) {
        if (const std::optional<bool> value = recursive->value_exact<bool>()) {
            scan.recursive = *value;
        } else {
            problems.push_back("scan.recursive must be true or false");
        }
    }
    if (const toml::node* folders = table.get("folders")) {
        const std::optional<std::string> value = folders->value<std::string>();
        if (value && (*value == FOLDERS_ARE_GAMES || *value == FOLDERS_BY_NAME)) {
            scan.foldersAreGames = *value == FOLDERS_ARE_GAMES;
        } else {
            problems.push_back(std::string("scan.folders must be \"") + FOLDERS_BY_NAME +
                               "\" or \"" + FOLDERS_ARE_GAMES + "\"");
        }
    }
}

// [scan] file_limit: "none" or a positive number of files. Only read: the
// programs never change it, and a save keeps it as the user wrote it.
void ReadFileLimit(const toml::table& table, FileLimitChoice& limit,
                   std::vector<std::string>& problems) {
    const toml::node* node = table.get("file_limit");
    if (node == nullptr) return;
    const std::optional<std::string> text = node->value_exact<std::string>();
    const std::optional<int64_t> count = node->value_exact<int64_t>();
    if (text && *text == NO_FILE_LIMIT) {
        limit = {true, 0};
    } else if (count && *count > 0 && *count <= INT32_MAX) {
        limit = {true, static_cast<int>(*count)};
    } else {
        problems.push_back(std::string("scan.file_limit must be \"") + NO_FILE_LIMIT +
                           "\" or a positive number of files");
    }
}

void Report(const MessageHook& message, std::string_view title, std::string_view text) {
    if (message) message(title, text);
}

std::string Describe(const toml::parse_error& error) {
    std::ostringstream text;
    text << "line " << error.source().begin.line << ": " << error.description();
    return text.str();
}

}  // namespace

std::filesystem::path SidecarFilePath(const std::filesystem::path& dataDirectory) {
    return dataDirectory / SIDECAR_FILE_NAME;
}

bool ParseSidecar(std::string_view text, SidecarSettings& settings, std::string& error) {
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& failure) {
        error = Describe(failure);
        return false;
    }
    std::vector<std::string> problems;
    if (const toml::node* node = root.get(kReleasesSection)) {
        if (const toml::table* releases = node->as_table()) {
            ReadReleaseRules(*releases, settings.releases, problems);
        } else {
            problems.push_back(std::string(kReleasesSection) + " must be a table");
        }
    }
    if (const toml::node* node = root.get(kTransferSection)) {
        if (const toml::table* transfer = node->as_table()) {
            ReadTransfer(*transfer, settings.transfer, problems);
        } else {
            problems.push_back(std::string(kTransferSection) + " must be a table");
        }
    }
    if (const toml::node* node = root.get(kPresetSection)) {
        if (const toml::table* preset = node->as_table()) {
            ReadPresetOrigin(*preset, settings.preset, problems);
        } else {
            problems.push_back(std::string(kPresetSection) + " must be a table");
        }
    }
    if (const toml::node* node = root.get(kScanSection)) {
        if (const toml::table* scan = node->as_table()) {
            ReadScan(*scan, settings.scan, problems);
            ReadArchiveOptions(*scan, settings.archives, problems);
            ReadFileLimit(*scan, settings.fileLimit, problems);
        } else {
            problems.push_back(std::string(kScanSection) + " must be a table");
        }
    }
    if (const toml::node* node = root.get(kGroupsSection)) {
        if (const toml::table* groups = node->as_table()) {
            ReadGroups(*groups, settings.groups, problems);
        } else {
            problems.push_back(std::string(kGroupsSection) + " must be a table");
        }
    }
    if (const toml::node* node = root.get(kNotesSection)) {
        const toml::table* notes = node->as_table();
        const toml::node* told = notes != nullptr ? notes->get(kFirstStartToldKey) : nullptr;
        if (told != nullptr) settings.firstStartTold = told->value_exact<bool>().value_or(false);
    }
    error.clear();
    for (const std::string& problem : problems) {
        if (!error.empty()) error += "; ";
        error += problem;
    }
    return problems.empty();
}

namespace {

std::string SidecarText(const toml::table& root) {
    std::ostringstream out;
    out << "# varevor settings that varevor.dat has no room for. Keys varevor does not know\n"
           "# are kept when it saves this file.\n\n"
        << root << "\n";
    return out.str();
}

}  // namespace

bool MergeSidecar(std::string_view existingText, const SidecarSettings& settings,
                  std::string& text) {
    toml::table root;
    bool readable = true;
    try {
        root = toml::parse(existingText);
    } catch (const toml::parse_error&) {
        root = toml::table{};
        readable = false;
    }
    toml::node* node = root.get(kReleasesSection);
    if (node == nullptr || !node->is_table()) {
        root.insert_or_assign(kReleasesSection, toml::table{});
        node = root.get(kReleasesSection);
    }
    WriteReleaseRules(*node->as_table(), settings.releases);
    toml::node* transfer = root.get(kTransferSection);
    if (transfer == nullptr || !transfer->is_table()) {
        root.insert_or_assign(kTransferSection, toml::table{});
        transfer = root.get(kTransferSection);
    }
    transfer->as_table()->insert_or_assign("mode", TransferModeName(settings.transfer.mode));
    transfer->as_table()->insert_or_assign("skip_identical", settings.transfer.skipIdentical);
    transfer->as_table()->insert_or_assign("compare",
                                           IdenticalCheckName(settings.transfer.identicalCheck));
    // Members written as files are what a sidecar without the key means; a
    // file that never had it keeps its text.
    if (transfer->as_table()->contains("repack") ||
        settings.transfer.repack != MemberRepack::None) {
        transfer->as_table()->insert_or_assign("repack",
                                               MemberRepackName(settings.transfer.repack));
    }
    toml::node* preset = root.get(kPresetSection);
    if (preset == nullptr || !preset->is_table()) {
        root.insert_or_assign(kPresetSection, toml::table{});
        preset = root.get(kPresetSection);
    }
    preset->as_table()->insert_or_assign("name", settings.preset.name);
    preset->as_table()->insert_or_assign("changed", settings.preset.changed);
    toml::node* scan = root.get(kScanSection);
    // Archives taken whole and no container order are what a sidecar
    // without those keys means; a file that never had them keeps its text.
    const bool hadArchiveKeys =
        scan != nullptr && scan->is_table() &&
        (scan->as_table()->contains("archives") || scan->as_table()->contains("containers"));
    if (scan == nullptr || !scan->is_table()) {
        root.insert_or_assign(kScanSection, toml::table{});
        scan = root.get(kScanSection);
    }
    scan->as_table()->insert_or_assign("recursive", settings.scan.recursive);
    scan->as_table()->insert_or_assign(
        "folders",
        std::string(settings.scan.foldersAreGames ? FOLDERS_ARE_GAMES : FOLDERS_BY_NAME));
    if (hadArchiveKeys || settings.archives != ArchiveOptions{}) {
        WriteArchiveOptions(*scan->as_table(), settings.archives);
    }
    // No list and no groups of the user's are what a sidecar without
    // [groups] means; a file that never had it keeps its text.
    toml::node* groups = root.get(kGroupsSection);
    if (groups != nullptr && groups->is_table()) {
        WriteGroups(*groups->as_table(), settings.groups);
    } else if (!IsDefaultGroups(settings.groups)) {
        toml::table table;
        WriteGroups(table, settings.groups);
        root.insert_or_assign(kGroupsSection, std::move(table));
    }
    // A note told is kept; a file that never told one keeps its text.
    if (settings.firstStartTold) {
        toml::node* notes = root.get(kNotesSection);
        if (notes == nullptr || !notes->is_table()) {
            root.insert_or_assign(kNotesSection, toml::table{});
            notes = root.get(kNotesSection);
        }
        notes->as_table()->insert_or_assign(kFirstStartToldKey, true);
    }

    text = SidecarText(root);
    return readable;
}

SidecarSettings ReadSidecar(const SettingsContext& context) {
    SidecarSettings settings;
    const std::filesystem::path path = SidecarFilePath(context.dataDirectory);
    std::string text;
    std::string reason;
    const RegularFileState state = ReadRegularFile(path, MAX_SETTINGS_TEXT_BYTES, text, reason);
    if (state == RegularFileState::Missing) return settings;
    if (state != RegularFileState::Read) {
        Report(context.message, "Error",
               "Could not read the settings file " + path.string() + " (" + reason +
                   ") - its settings keep their defaults\n");
        return settings;
    }
    std::string error;
    if (!ParseSidecar(text, settings, error)) {
        Report(context.message, "Error",
               "Settings file " + path.string() + " is damaged (" + error +
                   ") - what could not be read keeps its default\n");
    }
    return settings;
}

bool SaveSidecar(const SettingsContext& context, const SidecarSettings& settings) {
    const std::filesystem::path path = SidecarFilePath(context.dataDirectory);
    std::string existing;
    std::string reason;
    const RegularFileState state = ReadRegularFile(path, MAX_SETTINGS_TEXT_BYTES, existing, reason);
    if (state == RegularFileState::Refused) {
        // Writing now would replace something that is no settings file of
        // ours, or lose whatever the unreadable file holds.
        Report(context.message, "ERROR",
               "Could not save settings to " + path.string() + ": " + reason + "\n");
        return false;
    }

    std::string text;
    const bool merged = MergeSidecar(existing, settings, text);
    if (state == RegularFileState::TooLarge || (state == RegularFileState::Read && !merged)) {
        // Kept under a name of its own; an earlier damaged file stays too.
        std::filesystem::path aside;
        const std::string error =
            MoveAsideUnderFreeName(path, context.dataDirectory / DAMAGED_SIDECAR_FILE_NAME, aside);
        if (!error.empty()) {
            Report(context.message, "ERROR",
                   "Could not save settings to " + path.string() +
                       ": it is damaged and could not be moved aside (" + error + ")\n");
            return false;
        }
        Report(context.message, "Error",
               "Settings file " + path.string() + " could not be read" +
                   (reason.empty() ? "" : " (" + reason + ")") + "; it was moved to " +
                   aside.string() + "\n");
    }
    ReplacingFile file(path, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    file.Write(text);
    const int failure = file.Commit(true);
    if (failure != 0) {
        Report(
            context.message, "ERROR",
            "Could not save settings to " + path.string() + ": " + std::strerror(failure) + "\n");
        return false;
    }
    return true;
}

bool RememberFirstStartTold(const std::filesystem::path& dataDirectory) {
    const std::filesystem::path path = SidecarFilePath(dataDirectory);
    std::string existing;
    std::string reason;
    const RegularFileState state = ReadRegularFile(path, MAX_SETTINGS_TEXT_BYTES, existing, reason);
    if (state != RegularFileState::Read && state != RegularFileState::Missing) return false;
    toml::table root;
    try {
        root = toml::parse(existing);
    } catch (const toml::parse_error&) {
        return false;  // a damaged file is the user's to see, not to be rewritten for a note
    }
    toml::node* notes = root.get(kNotesSection);
    std::string text;
    if (notes == nullptr) {
        // The user's text stays as it is, byte for byte, with the table
        // added at its end.
        text = existing;
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += std::string(text.empty() ? "" : "\n") + "[" + kNotesSection + "]\n" +
                kFirstStartToldKey + " = true\n";
    } else if (notes->is_table()) {
        notes->as_table()->insert_or_assign(kFirstStartToldKey, true);
        text = SidecarText(root);
    } else {
        return false;  // "notes" is something else: not ours to replace
    }
    ReplacingFile file(path, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    file.Write(text);
    return file.Commit(true) == 0;
}

}  // namespace varevor
