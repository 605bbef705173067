// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real names for the run suites: the GoodTools and No-Intro name lists of
// bench/data (gzip-compressed, one name a line, without extensions), read
// through libarchive's gzip filter, and grouped into games.

#include <archive.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace varevor_test {

// The names of a list file in bench/data, e.g. "goodtools-nec-pc-engine.txt.gz".
inline std::vector<std::string> NameList(const std::string& listFile) {
    const std::string path = std::string(VAREVOR_NAME_LISTS_DIR) + "/" + listFile;
    std::unique_ptr<archive, int (*)(archive*)> in(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_raw(in.get());
    archive_entry* entry = nullptr;
    if (archive_read_open_filename(in.get(), path.c_str(), 65536) != ARCHIVE_OK ||
        archive_read_next_header(in.get(), &entry) != ARCHIVE_OK) {
        throw std::runtime_error("cannot read the name list " + path);
    }
    std::string text;
    char buffer[65536];
    for (la_ssize_t got; (got = archive_read_data(in.get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0) throw std::runtime_error("cannot read the name list " + path);
        text.append(buffer, static_cast<std::size_t>(got));
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

// The names grouped by game, as GoodTools merges a set: the title up to the
// first " (" or " [" ("Aero Blasters (U) [h1]" is a dump of "Aero
// Blasters"), each game's names in list order.
inline std::map<std::string, std::vector<std::string>> GamesOf(
    const std::vector<std::string>& names) {
    std::map<std::string, std::vector<std::string>> games;
    for (const std::string& name : names) {
        games[name.substr(0, std::min(name.find(" ("), name.find(" [")))].push_back(name);
    }
    return games;
}

// The dumps of one game of a list, each with `extension` added.
inline std::vector<std::string> DumpsOf(const std::string& listFile, const std::string& game,
                                        const std::string& extension) {
    const std::map<std::string, std::vector<std::string>> games = GamesOf(NameList(listFile));
    const auto found = games.find(game);
    if (found == games.end()) throw std::runtime_error("no game \"" + game + "\" in " + listFile);
    std::vector<std::string> dumps;
    for (const std::string& name : found->second) {
        dumps.push_back(name + extension);
    }
    return dumps;
}

}  // namespace varevor_test
