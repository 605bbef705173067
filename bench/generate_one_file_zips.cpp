// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a flat folder of one-file zips named after the real name lists of
// bench/data, as No-Intro and GoodTools sets are kept: "Game (USA).zip"
// holding "Game (USA).nes" and nothing else. The zips are written through
// libarchive (deflate); their contents are small, so that the time of a run
// over them is the time of finding and judging the files, not of reading
// data.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/archive_writer.h"
#include "bench/dump_contents.h"
#include "bench/name_lists.h"
#include "engine/case_fold.h"

namespace fs = std::filesystem;

namespace {

// The extension a list's dumps are named with inside their zips.
std::string MemberExtension(const varevor::bench::NameList& list) {
    if (list.discs) return "iso";
    const std::pair<const char*, const char*> known[] = {
        {"nes", "nes"},           {"snes", "sfc"},      {"gba", "gba"},     {"2600", "a26"},
        {"master-system", "sms"}, {"pc-engine", "pce"}, {"game-gear", "gg"}};
    for (const auto& [part, extension] : known) {
        if (list.id.find(part) != std::string::npos) return extension;
    }
    return "bin";
}

std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(varevor::FoldCase(c));
    return folded;
}

struct Zip {
    std::string title;
    std::string extension;
};

// `count` zips of distinct names (letter case aside): every name of every
// list first, then, while more are asked for, the cartridge names again as
// GoodTools names a second dump of a game (" [a1]").
std::vector<Zip> PlanZips(const std::vector<varevor::bench::NameList>& lists, std::size_t count) {
    std::vector<Zip> zips;
    std::unordered_set<std::string> taken;
    const auto add = [&](const std::string& title, const std::string& extension) {
        if (zips.size() < count && taken.insert(Folded(title)).second)
            zips.push_back(Zip{title, extension});
    };
    for (const varevor::bench::NameList& list : lists) {
        for (const std::string& name : list.names) add(name, MemberExtension(list));
    }
    for (const varevor::bench::NameList& list : lists) {
        if (list.discs) continue;
        for (const std::string& name : list.names) add(name + " [a1]", MemberExtension(list));
    }
    return zips;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generate a folder of one-file zips from the real name lists",
                 "varevor-generate-one-file-zips"};
    std::string out;
    std::string listsDirectory = VAREVOR_BENCH_DATA_DIR;
    std::size_t count = 30000;
    std::size_t bytes = 512;
    app.add_option("--out", out, "Directory to write the zips into (created)")->required();
    app.add_option("--zips", count, "Zips to write")->capture_default_str();
    app.add_option("--bytes", bytes, "Bytes of the dump in every zip")
        ->check(CLI::Range(1, 1 << 20))
        ->capture_default_str();
    app.add_option("--lists", listsDirectory, "Directory of the name lists")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    std::vector<varevor::bench::NameList> lists;
    for (const std::string& id : varevor::bench::KnownNameLists()) {
        varevor::bench::NameList list;
        std::string error;
        if (!varevor::bench::ReadNameList(listsDirectory, id, list, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        lists.push_back(std::move(list));
    }
    const std::vector<Zip> zips = PlanZips(lists, count);
    if (zips.size() < count) {
        std::cerr << "the name lists give only " << zips.size() << " distinct names\n";
        return 1;
    }

    const fs::path directory = fs::absolute(out);
    fs::create_directories(directory);
    // A fixed date in the years these sets were made, one second per zip.
    int64_t modified = 1104537600;
    uint64_t seed = 1;
    for (const Zip& zip : zips) {
        const std::vector<varevor::bench::ArchiveEntry> entries{varevor::bench::ArchiveEntry{
            zip.title + "." + zip.extension, varevor::bench::GameImage(bytes, seed++), modified++}};
        std::string error;
        if (!varevor::bench::WriteArchive((directory / (zip.title + ".zip")).string(),
                                          varevor::bench::ArchiveFormat::Zip, entries, error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    std::printf("%zu one-file zips under %s\n", zips.size(), directory.string().c_str());
    return 0;
}
