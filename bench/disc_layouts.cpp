// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/disc_layouts.h"

#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "engine/case_fold.h"
#include "engine/release_rules.h"

namespace varevor::bench {
namespace {

constexpr int kMaxTracks = 99;

std::string Joined(const std::string& directory, const std::string& name) {
    return directory.empty() ? name : directory + "/" + name;
}

// "A" to "Z" by a name's first letter, case aside; "#" for the rest.
std::string LetterFolder(const std::string& name) {
    const char first = static_cast<char>(FoldCase(name.empty() ? '#' : name[0]));
    return (first >= 'A' && first <= 'Z') ? std::string(1, first) : std::string("#");
}

// The name of a disc's release: the disc's name without its disc tag, in
// the disc's own case (the engine gives the release text only folded).
std::string ReleaseName(const std::string& disc, const std::string& foldedRelease) {
    for (std::size_t open = disc.find(" ("); open != std::string::npos;
         open = disc.find(" (", open + 1)) {
        const std::size_t close = disc.find(')', open);
        if (close == std::string::npos) break;
        const std::string without = disc.substr(0, open) + disc.substr(close + 1);
        if (EqualsFolded(without, foldedRelease)) return without;
    }
    return foldedRelease;
}

void AddSheetDisc(const std::string& directory, const std::string& disc, int tracks,
                  const std::string& sheetExtension, PlannedCollection& plan) {
    plan.files.push_back(PlannedFile{Joined(directory, disc + "." + sheetExtension),
                                     CueSheetText(disc, tracks), true});
    for (int track = 1; track <= tracks; ++track) {
        plan.files.push_back(
            PlannedFile{Joined(directory, TrackFileName(disc, track, tracks)), {}, false});
    }
    plan.counts.tracks += tracks;
}

}  // namespace

std::string TrackFileName(const std::string& disc, int track, int tracks) {
    if (tracks == 1) return disc + ".bin";
    char number[8];
    std::snprintf(number, sizeof number, tracks >= 10 ? "%02d" : "%d", track);
    return disc + " (Track " + number + ").bin";
}

std::string CueSheetText(const std::string& disc, int tracks) {
    std::string text;
    for (int track = 1; track <= tracks; ++track) {
        char lines[160];
        if (track == 1) {
            std::snprintf(lines, sizeof lines,
                          "  TRACK %02d MODE1/2352\r\n    INDEX 01 00:00:00\r\n", track);
        } else {
            std::snprintf(
                lines, sizeof lines,
                "  TRACK %02d AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n", track);
        }
        text += "FILE \"" + TrackFileName(disc, track, tracks) + "\" BINARY\r\n";
        text += lines;
    }
    return text;
}

std::vector<int> SpreadTracks(int discs, long tracks, Random& random) {
    std::vector<int> spread(static_cast<std::size_t>(discs), 1);
    if (discs <= 0) return spread;
    long extra = tracks - discs;
    if (extra <= 0) return spread;
    // Cubed weights: many discs of a track or two, a few with dozens of
    // audio tracks.
    std::vector<double> weights(spread.size());
    double total = 0;
    for (double& weight : weights) {
        const double u = random.Unit();
        weight = u * u * u + 0.02;
        total += weight;
    }
    long given = 0;
    for (std::size_t d = 0; d < spread.size(); ++d) {
        const long share = static_cast<long>(static_cast<double>(extra) * weights[d] / total);
        const long room = kMaxTracks - spread[d];
        const long add = share < room ? share : room;
        spread[d] += static_cast<int>(add);
        given += add;
    }
    // What rounding and the limit left over, one track at a time.
    for (bool added = true; given < extra && added;) {
        added = false;
        for (std::size_t d = 0; d < spread.size() && given < extra; ++d) {
            if (spread[d] >= kMaxTracks) continue;
            ++spread[d];
            ++given;
            added = true;
        }
    }
    return spread;
}

void PlanShelf(const Shelf& shelf, const std::string& sheetExtension, PlannedCollection& plan) {
    std::set<std::string> directories;
    if (!shelf.directory.empty()) directories.insert(shelf.directory);
    const auto directoryOf = [&](const std::string& name) {
        std::string directory =
            shelf.byLetter ? Joined(shelf.directory, LetterFolder(name)) : shelf.directory;
        if (!directory.empty()) directories.insert(directory);
        return directory;
    };
    // Releases of several discs, for their playlists: discs by folded
    // release text, in the order of the names.
    std::map<std::string, std::vector<std::size_t>> releases;
    for (std::size_t k = 0; k < shelf.names.size(); ++k) {
        const std::string& name = shelf.names[k];
        const std::string directory = directoryOf(name);
        switch (shelf.form) {
            case Form::Sheets:
                AddSheetDisc(directory, name, shelf.tracks.at(k), sheetExtension, plan);
                ++plan.counts.sheets;
                break;
            case Form::DiscFolders: {
                const std::string folder = Joined(directory, name);
                directories.insert(folder);
                AddSheetDisc(folder, name, shelf.tracks.at(k), sheetExtension, plan);
                ++plan.counts.discFolders;
                break;
            }
            case Form::ChdPlaylists: {
                plan.files.push_back(PlannedFile{Joined(directory, name + ".chd"), {}, false});
                ++plan.counts.chdImages;
                std::string release;
                if (DiscRelease(name, release)) releases[directory + '\n' + release].push_back(k);
                break;
            }
            case Form::Roms:
                plan.files.push_back(PlannedFile{Joined(directory, name + ".zip"), {}, false});
                ++plan.counts.roms;
                break;
        }
    }
    for (const auto& [key, discs] : releases) {
        if (discs.size() < 2) continue;
        const std::string directory = key.substr(0, key.find('\n'));
        const std::string& first = shelf.names[discs.front()];
        std::string text;
        for (const std::size_t k : discs) text += shelf.names[k] + ".chd\n";
        plan.files.push_back(PlannedFile{
            Joined(directory, ReleaseName(first, key.substr(key.find('\n') + 1)) + ".m3u"),
            std::move(text), true});
        ++plan.counts.playlists;
    }
    plan.counts.directories += static_cast<long>(directories.size());
}

}  // namespace varevor::bench
