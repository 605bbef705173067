// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/archive_options_toml.h"

#include <optional>

namespace varevor {
namespace {

constexpr const char* kArchives = "archives";
constexpr const char* kContainers = "containers";

}  // namespace

void ReadArchiveOptions(const toml::table& table, ArchiveOptions& options,
                        std::vector<std::string>& problems) {
    if (const toml::node* mode = table.get(kArchives)) {
        const std::optional<std::string> name = mode->value_exact<std::string>();
        if (!name || !ParseArchiveMode(*name, options.mode)) {
            problems.push_back("scan.archives must be \"merged\" or \"whole\"");
        }
    }
    if (const toml::node* node = table.get(kContainers)) {
        const toml::array* list = node->as_array();
        std::vector<std::string> containers;
        bool usable = list != nullptr;
        for (std::size_t i = 0; usable && i < list->size(); ++i) {
            const std::optional<std::string> container = list->get(i)->value_exact<std::string>();
            usable = container && IsContainerName(*container);
            if (usable) containers.push_back(*container);
        }
        if (usable) {
            options.containers = std::move(containers);
        } else {
            problems.push_back(
                "scan.containers must be a list of archive extensions (\"zip\", \"7z\", \"rar\", "
                "\"tar\", \"tar.gz\", ...) and \"\" for a loose file");
        }
    }
}

void WriteArchiveOptions(toml::table& table, const ArchiveOptions& options) {
    table.insert_or_assign(kArchives, ArchiveModeName(options.mode));
    toml::array containers;
    for (const std::string& container : options.containers) containers.push_back(container);
    table.insert_or_assign(kContainers, std::move(containers));
}

}  // namespace varevor
