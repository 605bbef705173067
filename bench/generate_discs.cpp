// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a collection built from the real name lists of bench/data in one of
// the layouts people keep: DIR/source holds it, DIR/data a settings file
// whose extension table takes what the layout needs, with the no-intro
// preset's tables and release rules (the naming of these lists).

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/collection_tree.h"
#include "bench/disc_layouts.h"
#include "bench/name_lists.h"
#include "engine/candidates.h"
#include "engine/text_field.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"

namespace fs = std::filesystem;

namespace {

bool WriteFile(const fs::path& path, const char* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

// The extensions these layouts need beside the preset's own: playlists.
constexpr const char* kExtraExtensions[] = {"m3u"};

// The no-intro preset's tables and release rules, with every extension of
// kExtraExtensions enabled as well.
bool PrepareSettings(varevor::StoredSettings& settings, varevor::SidecarSettings& sidecar) {
    varevor::Preset preset;
    std::string error;
    if (!varevor::LoadPreset("no-intro", preset, error)) {
        std::cerr << "cannot load the no-intro preset: " << error << "\n";
        return false;
    }
    settings = varevor::DefaultStoredSettings();
    varevor::ApplyPreset(preset, settings.selection);
    varevor::OptionSettings& options = settings.selection.optionStruct;
    for (const char* extension : kExtraExtensions) {
        int slot = 0;
        while (slot < varevor::SETTINGS_ROWS &&
               !varevor::FieldText(options.extension[slot]).empty())
            ++slot;
        if (slot == varevor::SETTINGS_ROWS) {
            std::cerr << "no free row in the extension table for " << extension << "\n";
            return false;
        }
        varevor::SetFieldText(options.extension[slot], extension);
        options.extEnabled[slot] = 1;
    }
    sidecar.releases = settings.selection.releaseRules;
    sidecar.preset = varevor::PresetOrigin{"no-intro", true};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generate a disc and ROM collection from the real name lists",
                 "varevor-generate-discs"};
    std::string out;
    std::string layout = "tree";
    std::string listId = "redump-sega-saturn";
    std::string lists = VAREVOR_BENCH_DATA_DIR;
    std::string sheetExtension = "cue";
    double tracksPerDisc = 4;
    std::size_t fileSize = 0;
    uint64_t seed = 1;
    varevor::bench::TreePlan tree;
    app.add_option("--out", out, "Directory to create the collection in (DIR/source, DIR/data)")
        ->required();
    app.add_option(
           "--layout", layout,
           "tree: one folder per system, in every form below; sheets: sheets beside their track "
           "files; folders: one folder per disc; chd: images with a playlist per release of "
           "several discs; letters: sheets (or archives, for a cartridge list) in A/, B/, ...")
        ->check(CLI::IsMember({"tree", "sheets", "folders", "chd", "letters"}))
        ->capture_default_str();
    app.add_option("--list", listId, "The name list of a layout other than tree")
        ->check(CLI::IsMember(varevor::bench::KnownNameLists()))
        ->capture_default_str();
    app.add_option("--lists", lists, "Directory of the name lists")->capture_default_str();
    app.add_option("--tracks", tracksPerDisc, "Track files per disc on average (not for tree)")
        ->capture_default_str();
    app.add_option("--systems", tree.systems, "tree: system folders")->capture_default_str();
    app.add_option("--files", tree.files, "tree: files in all")->capture_default_str();
    app.add_option("--candidates", tree.candidates,
                   "tree: names in all (each one candidate), spread evenly over the systems")
        ->capture_default_str();
    app.add_option("--sheet-extension", sheetExtension,
                   "Extension the sheets are written under: another than cue gives the same files, "
                   "none of them read as a sheet")
        ->capture_default_str();
    app.add_option("--file-size", fileSize, "Bytes of every image, track and archive (0: empty)")
        ->capture_default_str();
    app.add_option("--seed", seed, "Seed; the same seed gives the same collection")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // Every list for a tree, the chosen one otherwise.
    std::map<std::string, varevor::bench::NameList> read;
    for (const std::string& id :
         layout == "tree" ? varevor::bench::KnownNameLists() : std::vector<std::string>{listId}) {
        std::string error;
        if (!varevor::bench::ReadNameList(lists, id, read[id], error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }

    varevor::bench::Random random(seed);
    varevor::bench::PlannedCollection plan;
    if (layout == "tree") {
        plan = varevor::bench::PlanTree(read, tree, random);
    } else {
        const varevor::bench::NameList& list = read.at(listId);
        varevor::bench::Shelf shelf;
        shelf.names = list.names;
        if (layout == "letters") {
            shelf.byLetter = true;
            shelf.form = list.discs ? varevor::bench::Form::Sheets : varevor::bench::Form::Roms;
        } else if (!list.discs) {
            std::cerr << "the layout " << layout << " needs a list of discs, not " << listId
                      << "\n";
            return 1;
        } else {
            shelf.form = layout == "sheets"    ? varevor::bench::Form::Sheets
                         : layout == "folders" ? varevor::bench::Form::DiscFolders
                                               : varevor::bench::Form::ChdPlaylists;
        }
        const int discs = static_cast<int>(shelf.names.size());
        shelf.tracks =
            varevor::bench::SpreadTracks(discs, static_cast<long>(tracksPerDisc * discs), random);
        varevor::bench::PlanShelf(shelf, sheetExtension, plan);
    }

    const fs::path root = fs::absolute(out);
    const fs::path source = root / "source";
    fs::create_directories(source);
    fs::create_directories(root / "data");
    std::set<fs::path> made;
    std::vector<char> contents(fileSize);
    for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 131 + 7);
    for (const varevor::bench::PlannedFile& file : plan.files) {
        const fs::path path = source / file.path;
        if (made.insert(path.parent_path()).second) fs::create_directories(path.parent_path());
        const bool written = file.listing ? WriteFile(path, file.text.data(), file.text.size())
                                          : WriteFile(path, contents.data(), contents.size());
        if (!written) {
            std::cerr << "cannot write " << path.string() << "\n";
            return 1;
        }
    }

    varevor::StoredSettings settings;
    varevor::SidecarSettings sidecar;
    if (!PrepareSettings(settings, sidecar)) return 1;
    varevor::SetFieldText(settings.source, source.string());
    const varevor::SettingsContext context{
        root / "data",
        [](std::string_view t, std::string_view m) { std::cerr << t << ": " << m << "\n"; }};
    if (!varevor::SaveOptionInfo(context, settings) || !varevor::SaveSidecar(context, sidecar))
        return 1;

    const varevor::bench::PlanCounts& c = plan.counts;
    std::cout << c.Files() << " files in " << c.directories << " directories under "
              << source.string() << ": " << c.sheets << " sheets and " << c.discFolders
              << " disc folders with " << c.tracks << " track files, " << c.chdImages
              << " chd images, " << c.playlists << " playlists, " << c.roms << " archives; "
              << c.Candidates() << " candidates\n";
    if (c.Candidates() > varevor::MAX_ROM_FILES) {
        std::cerr << "warning: more candidates than a run takes (" << varevor::MAX_ROM_FILES
                  << ")\n";
    }
    return 0;
}
