// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a generated collection to disk: DIR/source, DIR/art1..art8 and a
// settings file in DIR/data with every art directory enabled.

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/collection.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"

namespace fs = std::filesystem;

namespace {

bool WriteFile(const fs::path& path, const std::vector<char>& contents) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generate a ROM collection for benchmarks", "varevor-generate-collection"};
    std::string out;
    varevor::bench::CollectionPlan plan;
    std::size_t fileSize = 0;
    app.add_option("--out", out, "Directory to create the collection in")->required();
    app.add_option("--names", plan.names, "Number of ROM names")->capture_default_str();
    app.add_option("--seed", plan.seed, "Seed; the same seed gives the same collection")
        ->capture_default_str();
    app.add_option("--file-size", fileSize, "Bytes of content per ROM file (0: empty files)")
        ->capture_default_str();
    app.add_option("--art-share", plan.artShare, "Chance that an art directory holds a dump's art")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    const varevor::bench::Collection collection = varevor::bench::PlanCollection(plan);
    const fs::path root = fs::absolute(out);
    fs::create_directories(root / "source");
    fs::create_directories(root / "data");

    std::vector<char> contents(fileSize);
    for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 131 + 7);
    const std::vector<char> empty;
    for (const std::string& name : collection.romNames) {
        if (!WriteFile(root / "source" / name, contents)) {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }
    for (const std::string& name : collection.otherNames) WriteFile(root / "source" / name, empty);

    varevor::StoredSettings settings = varevor::DefaultStoredSettings();
    varevor::SelectionSettings& selection = settings.selection;
    selection.optionStruct.extEnabled[1] = 1;
    varevor::SetFieldText(selection.optionStruct.extension[1], "7z");
    for (std::size_t dir = 0; dir < collection.artNames.size(); ++dir) {
        const fs::path artDir = root / ("art" + std::to_string(dir + 1));
        fs::create_directories(artDir);
        for (const std::string& name : collection.artNames[dir]) WriteFile(artDir / name, empty);
        if (dir < static_cast<std::size_t>(varevor::ART_DIRS)) {
            selection.artOptionStruct.artDirEnabled[dir] = 1;
            varevor::SetFieldText(selection.artOptionStruct.artDirectory[dir], artDir.string());
        }
    }
    varevor::SetFieldText(settings.source, (root / "source").string());
    const varevor::SettingsContext context{
        root / "data",
        [](std::string_view t, std::string_view m) { std::cerr << t << ": " << m << "\n"; }};
    if (!varevor::SaveOptionInfo(context, settings)) return 1;

    std::size_t art = 0;
    for (const auto& names : collection.artNames) art += names.size();
    std::cout << collection.romNames.size() << " ROM names, " << collection.otherNames.size()
              << " other files, " << art << " art files in " << collection.artNames.size()
              << " directories under " << root.string() << "\n";
    return 0;
}
