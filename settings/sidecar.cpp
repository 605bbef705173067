// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/sidecar.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <toml++/toml.h>

#include "settings/atomic_write.h"
#include "settings/release_rules_toml.h"

namespace varevor {
namespace {

constexpr const char* kReleasesSection = "releases";
constexpr const char* kTransferSection = "transfer";

void ReadTransfer(const toml::table& table, TransferOptions& transfer,
                  std::vector<std::string>& problems) {
    if (const toml::node* mode = table.get("mode")) {
        const std::optional<std::string> name = mode->value<std::string>();
        if (!name || !ParseTransferMode(*name, transfer.mode)) {
            problems.push_back("transfer.mode must be \"copy\", \"hardlink\", \"symlink\" or "
                               "\"reflink\"");
        }
    }
    if (const toml::node* skip = table.get("skip_identical")) {
        if (const std::optional<bool> value = skip->value<bool>()) {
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
}

void Report(const MessageHook& message, std::string_view title, std::string_view text) {
    if (message) message(title, text);
}

std::string Describe(const toml::parse_error& error) {
    std::ostringstream text;
    text << "line " << error.source().begin.line << ": " << error.description();
    return text.str();
}

// Reads the whole file; false when it does not exist or cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, bool& missing) {
    std::error_code ec;
    missing = !std::filesystem::exists(path, ec) && !ec;
    if (missing) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = buffer.str();
    return true;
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
    error.clear();
    for (const std::string& problem : problems) {
        if (!error.empty()) error += "; ";
        error += problem;
    }
    return problems.empty();
}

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

    std::ostringstream out;
    out << "# varevor settings that varevor.dat has no room for. Keys varevor does not know\n"
           "# are kept when it saves this file.\n\n"
        << root << "\n";
    text = out.str();
    return readable;
}

SidecarSettings ReadSidecar(const SettingsContext& context) {
    SidecarSettings settings;
    const std::filesystem::path path = SidecarFilePath(context.dataDirectory);
    std::string text;
    bool missing = false;
    if (!ReadWholeFile(path, text, missing)) {
        if (!missing) Report(context.message, "Error", "Could not read " + path.string() + "\n");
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
    bool missing = false;
    const bool haveExisting = ReadWholeFile(path, existing, missing);
    if (!haveExisting && !missing) {
        // Writing now would lose whatever the unreadable file holds.
        Report(context.message, "ERROR",
               "Could not save settings to " + path.string() + ": the file cannot be read\n");
        return false;
    }

    std::string text;
    if (!MergeSidecar(haveExisting ? existing : std::string(), settings, text)) {
        const std::filesystem::path aside = context.dataDirectory / DAMAGED_SIDECAR_FILE_NAME;
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            Report(context.message, "ERROR",
                   "Could not save settings to " + path.string() +
                       ": it is damaged and could not be moved aside (" + ec.message() + ")\n");
            return false;
        }
        Report(context.message, "Error",
               "Settings file " + path.string() + " could not be read; it was moved to " +
                   aside.string() + "\n");
    }
    const std::string error = WriteFileAtomically(path, text);
    if (!error.empty()) {
        Report(context.message, "ERROR",
               "Could not save settings to " + path.string() + ": " + error + "\n");
        return false;
    }
    return true;
}

}  // namespace varevor
