// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a merged GoodTools collection built from the real name lists of
// bench/data: DIR/source holds one archive per game (7z or zip, written
// through libarchive) holding every dump of it, DIR/data the goodtools
// preset's settings with merged archives taken apart.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/archive_writer.h"
#include "bench/dump_contents.h"
#include "bench/merged_sets.h"
#include "bench/name_lists.h"
#include "engine/archive_options.h"
#include "engine/text_field.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"

namespace fs = std::filesystem;

namespace {

// The goodtools preset's tables and release rules, with merged archives
// taken apart whatever the preset says of them.
bool PrepareSettings(varevor::StoredSettings& settings, varevor::SidecarSettings& sidecar) {
    varevor::Preset preset;
    std::string error;
    if (!varevor::LoadPreset("goodtools", preset, error)) {
        std::cerr << "cannot load the goodtools preset: " << error << "\n";
        return false;
    }
    settings = varevor::DefaultStoredSettings();
    varevor::ApplyPreset(preset, settings.selection);
    sidecar.releases = settings.selection.releaseRules;
    sidecar.archives = preset.archives;
    sidecar.archives.mode = varevor::ArchiveMode::Merged;
    sidecar.preset = varevor::PresetOrigin{"goodtools", false};
    return true;
}

// The GoodTools lists of bench/data, in the order they claim shared titles.
std::vector<std::string> GoodToolsLists() {
    std::vector<std::string> ids;
    for (const std::string& id : varevor::bench::KnownNameLists()) {
        if (id.rfind("goodtools-", 0) == 0) ids.push_back(id);
    }
    return ids;
}

double MiB(long long bytes) { return static_cast<double>(bytes) / 1048576.0; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generate a merged GoodTools collection from the real name lists",
                 "varevor-generate-archives"};
    std::string out;
    std::string format = "7z";
    std::string lists = VAREVOR_BENCH_DATA_DIR;
    std::vector<std::string> listIds = GoodToolsLists();
    varevor::bench::MergedPlan plan;
    int imageKiB = 0;
    uint64_t seed = 1;
    app.add_option("--out", out, "Directory to create the collection in (DIR/source, DIR/data)")
        ->required();
    app.add_option("--archives", plan.archives, "Archives, one per game")->capture_default_str();
    app.add_option("--members", plan.members, "Dumps in all archives together")
        ->capture_default_str();
    app.add_option("--format", format, "7z: LZMA2, solid; zip: deflate")
        ->check(CLI::IsMember({"7z", "zip"}))
        ->capture_default_str();
    app.add_option("--list", listIds,
                   "The GoodTools name lists the games come from; a title that two lists share "
                   "is taken from the first")
        ->check(CLI::IsMember(GoodToolsLists()))
        ->capture_default_str();
    app.add_option("--lists", lists, "Directory of the name lists")->capture_default_str();
    app.add_option("--kib", imageKiB,
                   "KiB of every dump (0: 2, 4 or 8 KiB, chosen per game as cartridges differ)")
        ->check(CLI::Range(0, 4096))
        ->capture_default_str();
    app.add_option("--seed", seed, "Seed; the same seed gives the same collection")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    std::vector<varevor::bench::NameList> read(listIds.size());
    std::vector<const varevor::bench::NameList*> chosen;
    for (std::size_t k = 0; k < listIds.size(); ++k) {
        std::string error;
        if (!varevor::bench::ReadNameList(lists, listIds[k], read[k], error)) {
            std::cerr << error << "\n";
            return 1;
        }
        chosen.push_back(&read[k]);
    }

    varevor::bench::Random random(seed);
    const varevor::bench::MergedCollection collection =
        varevor::bench::PlanMergedSets(chosen, plan, random);

    const fs::path root = fs::absolute(out);
    const fs::path source = root / "source";
    fs::create_directories(source);
    fs::create_directories(root / "data");
    const varevor::bench::ArchiveFormat archiveFormat =
        format == "7z" ? varevor::bench::ArchiveFormat::SevenZip
                       : varevor::bench::ArchiveFormat::Zip;
    long long dumpBytes = 0;
    long long archiveBytes = 0;
    uint64_t gameSeed = seed * 1000003;
    // A fixed date in the years these sets were made, one second per game.
    int64_t modified = 1104537600;
    for (const varevor::bench::MergedGame& game : collection.games) {
        ++gameSeed;
        ++modified;
        const std::size_t kib =
            imageKiB > 0 ? static_cast<std::size_t>(imageKiB) : std::size_t{2} << random.Below(3);
        const std::string image = varevor::bench::GameImage(kib * 1024, gameSeed);
        std::vector<varevor::bench::ArchiveEntry> entries;
        for (std::size_t d = 0; d < game.dumps.size(); ++d) {
            entries.push_back(varevor::bench::ArchiveEntry{
                game.dumps[d].name, varevor::bench::DumpOf(image, static_cast<int>(d), gameSeed),
                modified});
            dumpBytes += static_cast<long long>(entries.back().bytes.size());
        }
        const fs::path path =
            source / (game.title + "." + varevor::bench::ArchiveFormatExtension(archiveFormat));
        std::string error;
        if (!varevor::bench::WriteArchive(path.string(), archiveFormat, entries, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        archiveBytes += static_cast<long long>(fs::file_size(path));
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

    const long dumps = collection.listedDumps + collection.derivedDumps;
    std::printf(
        "%zu %s archives (%s) holding %ld dumps under %s: %ld named as in the lists, %ld with a "
        "dump code added; %d archives hold one dump; %.1f MiB of dumps in %.1f MiB of archives; "
        "%ld candidates\n",
        collection.games.size(), format.c_str(), format == "7z" ? "LZMA2, solid" : "deflate", dumps,
        source.string().c_str(), collection.listedDumps, collection.derivedDumps,
        collection.singleDumpGames, MiB(dumpBytes), MiB(archiveBytes), dumps);
    return 0;
}
