// SPDX-License-Identifier: GPL-3.0-or-later
// Quality of the choices on real, published name lists: builds a collection
// of empty files from each list, runs varevor-cli with each preset, and
// judges the report against the naming convention's rules (see bench/README.md,
// "Choices on real name lists").

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/clone_groups.h"
#include "engine/grouping.h"
#include "engine/release_rules.h"
#include "engine/selection.h"
#include "run/run_values.h"
#include "run/select/game_groups.h"
#include "run/select/sort_names.h"
#include "settings/clone_list_file.h"
#include "settings/presets.h"

namespace fs = std::filesystem;

namespace {

enum class Convention { GoodTools, NoIntro };

struct TagInfo {
    char bracket;
    std::string text;
};

std::vector<TagInfo> TagsOf(const std::string& name) {
    std::vector<TagInfo> tags;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = name.find_first_of("([", pos);
        if (open == std::string::npos) break;
        const char close = name[open] == '(' ? ')' : ']';
        const std::size_t shut = name.find(close, open + 1);
        if (shut == std::string::npos) break;
        tags.push_back({name[open], name.substr(open + 1, shut - open - 1)});
        pos = shut + 1;
    }
    return tags;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The markers of a game for another machine, which the GoodTools lists
// file beside the console's own games.
const std::set<std::string> kOtherMachine = {"S",       "C",       "32X",    "SGX",
                                             "SG-1000", "SC-3000", "SF-7000"};

// The game a name belongs to: its title, case-folded and trimmed, and in
// GoodTools lists the marker of another machine.
std::string GameOf(const std::string& name, Convention convention) {
    std::string title = name.substr(0, name.find_first_of("(["));
    while (!title.empty() && title.back() == ' ') title.pop_back();
    std::string key = Lower(title);
    if (convention == Convention::GoodTools) {
        for (const TagInfo& tag : TagsOf(name)) {
            if (kOtherMachine.count(tag.text) != 0) key += "\x1f" + tag.text;
        }
    }
    return key;
}

std::string ReleaseOf(const std::string& name) {
    std::string release;
    return varevor::DiscRelease(name, release) ? release : Lower(name);
}

double VersionOf(const std::vector<TagInfo>& tags) {
    for (const TagInfo& tag : tags) {
        const std::string t = Lower(tag.text);
        std::string digits;
        if (StartsWith(t, "rev "))
            digits = t.substr(4);
        else if (StartsWith(t, "v") && t.size() > 1 &&
                 std::isdigit(static_cast<unsigned char>(t[1])))
            digits = t.substr(1);
        else
            continue;
        if (digits.size() == 1 && std::isalpha(static_cast<unsigned char>(digits[0]))) {
            return 1 + (digits[0] - 'a');
        }
        return std::atof(digits.c_str()) + (StartsWith(t, "rev") ? 1 : 0);
    }
    return 0;
}

// GoodTools: country codes are letters of U E J B K A W F G, and 1 and 4.
int GoodToolsRegion(const std::vector<TagInfo>& tags) {
    int best = 3;
    bool country = false;
    bool pal = false;
    for (const TagInfo& tag : tags) {
        if (tag.bracket != '(') continue;
        if (tag.text == "PAL" || tag.text == "PAL60" || tag.text == "SECAM") pal = true;
        // "1" and "4" stand alone; "4K" is a memory size.
        const bool combined = tag.text.find_first_not_of("UEJBKAWFG") == std::string::npos;
        if (tag.text.empty() || tag.text.size() > 5 ||
            !(combined || tag.text == "1" || tag.text == "4")) {
            continue;
        }
        country = true;
        int rank = 3;
        if (tag.text.find_first_of("UW4") != std::string::npos)
            rank = 0;
        else if (tag.text.find_first_of("EA") != std::string::npos)
            rank = 1;
        else if (tag.text.find_first_of("J1") != std::string::npos)
            rank = 2;
        best = std::min(best, rank);
    }
    return !country && pal ? 4 : best;
}

using Rank = std::vector<double>;

// Lower is better, element by element. See bench/README.md for the rules.
Rank GoodToolsRank(const std::string& name) {
    const std::vector<TagInfo> tags = TagsOf(name);
    int fault = 0;
    bool prerelease = false;
    bool verified = false;
    bool alternate = false;
    for (const TagInfo& tag : tags) {
        const std::string& t = tag.text;
        if (tag.bracket == '[') {
            int f = 0;
            if (t == "!")
                verified = true;
            else if (StartsWith(t, "a"))
                alternate = true;
            else if (StartsWith(t, "f"))
                f = 1;
            else if (StartsWith(t, "T+") || StartsWith(t, "T-"))
                f = 2;
            else if (StartsWith(t, "t"))
                f = 3;
            else if (StartsWith(t, "p"))
                f = 4;
            else if (StartsWith(t, "h"))
                f = 5;
            else if (StartsWith(t, "o"))
                f = 6;
            else if (StartsWith(t, "b"))
                f = 7;
            fault = std::max(fault, f);
        } else {
            if (t.find("Hack") != std::string::npos) fault = std::max(fault, 5);
            if (StartsWith(t, "Prototype") || StartsWith(t, "Beta") || StartsWith(t, "Demo")) {
                prerelease = true;
            }
        }
    }
    return {double(fault),        prerelease ? 1.0 : 0.0, double(GoodToolsRegion(tags)),
            verified ? 0.0 : 1.0, alternate ? 1.0 : 0.0,  -VersionOf(tags)};
}

const std::set<std::string> kUsa = {"USA", "World"};
const std::set<std::string> kEurope = {"Europe", "Australia", "United Kingdom", "UK"};

bool IsStatus(const std::string& t) {
    for (const char* word : {"Beta", "Proto", "Demo", "Sample", "Kiosk", "Debug", "Pirate"}) {
        if (StartsWith(t, word)) return true;
    }
    return false;
}

bool IsLanguages(const std::string& t) {
    // "En", "En,Fr,De", "Ja" ...: two-letter codes with a capital first.
    if (t.size() < 2) return false;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        if (i + 2 > t.size() || !std::isupper(static_cast<unsigned char>(t[i])) ||
            !std::islower(static_cast<unsigned char>(t[i + 1])) ||
            (i + 2 < t.size() && t[i + 2] != ',')) {
            return false;
        }
    }
    return true;
}

Rank NoIntroRank(const std::string& name) {
    const std::vector<TagInfo> tags = TagsOf(name);
    int region = 3;
    bool prerelease = false;
    bool foreignLanguages = false;
    int extra = 0;
    bool first = true;
    for (const TagInfo& tag : tags) {
        const std::string& t = tag.text;
        std::string ignored;
        if (first && tag.bracket == '(') {
            first = false;
            std::stringstream items(t);
            std::string item;
            while (std::getline(items, item, ',')) {
                while (!item.empty() && item.front() == ' ') item.erase(0, 1);
                if (kUsa.count(item) != 0)
                    region = std::min(region, 0);
                else if (kEurope.count(item) != 0)
                    region = std::min(region, 1);
                else if (item == "Japan")
                    region = std::min(region, 2);
            }
            continue;
        }
        if (IsStatus(t))
            prerelease = true;
        else if (IsLanguages(t))
            foreignLanguages = t.find("En") == std::string::npos;
        else if (VersionOf({tag}) != 0 || varevor::DiscRelease("(" + t + ")", ignored))
            continue;
        else
            ++extra;
    }
    return {prerelease ? 1.0 : 0.0, double(region), foreignLanguages ? 1.0 : 0.0, double(extra),
            -VersionOf(tags)};
}

struct Figures {
    int games = 0;
    int noWinner = 0;
    int severalWinners = 0;
    int discReleasesChosen = 0;
    int discReleasesComplete = 0;
    int agree = 0;
    int faultyOverClean = 0;  // a bad dump, hack or overdump chosen over a clean dump
    int languageOnly = 0;     // disagreements that only the language rule decides
};

std::vector<std::string> ReadList(const fs::path& path) {
    std::vector<std::string> names;
    const std::string command = "gzip -dc '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    ::pclose(pipe);
    return names;
}

// The names marked WILL COPY in a results report, without the extension.
std::set<std::string> Winners(const fs::path& report, const std::string& extension) {
    std::set<std::string> winners;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (!StartsWith(line, "WILL COPY")) continue;
        const std::size_t at = line.find(")| ");
        if (at == std::string::npos) continue;
        std::string name = line.substr(at + 3);
        if (name.size() > extension.size()) name.resize(name.size() - extension.size());
        winners.insert(name);
    }
    return winners;
}

Figures Judge(const std::vector<std::string>& names, const std::set<std::string>& winners,
              Convention convention, bool showMisses) {
    std::map<std::string, std::vector<std::string>> games;
    for (const std::string& name : names) games[GameOf(name, convention)].push_back(name);
    std::map<std::string, int> discsOfRelease;
    std::map<std::string, int> discsChosen;
    for (const std::string& name : names) {
        std::string release;
        if (!varevor::DiscRelease(name, release)) continue;
        ++discsOfRelease[release];
        if (winners.count(name) != 0) ++discsChosen[release];
    }

    Figures f;
    f.games = static_cast<int>(games.size());
    for (const auto& [release, discs] : discsOfRelease) {
        if (discs < 2 || discsChosen[release] == 0) continue;
        ++f.discReleasesChosen;
        if (discsChosen[release] == discs) ++f.discReleasesComplete;
    }
    const auto rank = [convention](const std::string& name) {
        return convention == Convention::GoodTools ? GoodToolsRank(name) : NoIntroRank(name);
    };
    for (const auto& [game, members] : games) {
        std::set<std::string> chosenReleases;
        std::string chosen;
        std::string bestName;
        Rank best;
        for (const std::string& name : members) {
            const Rank r = rank(name);
            if (best.empty() || r < best) {
                best = r;
                bestName = name;
            }
            if (winners.count(name) != 0) {
                chosenReleases.insert(ReleaseOf(name));
                chosen = name;
            }
        }
        if (chosenReleases.empty()) {
            ++f.noWinner;
            continue;
        }
        if (chosenReleases.size() > 1) ++f.severalWinners;
        const Rank mine = rank(chosen);
        if (mine == best) {
            ++f.agree;
        } else if (showMisses) {
            std::fprintf(stderr, "  chose %s\n   over %s\n", chosen.c_str(), bestName.c_str());
        }
        if (mine == best) {
        } else if (convention == Convention::NoIntro) {
            Rank a = mine;
            Rank b = best;
            a[2] = b[2] = 0;
            if (a == b) ++f.languageOnly;
        }
        if (convention == Convention::GoodTools && best[0] == 0 && mine[0] >= 5)
            ++f.faultyOverClean;
    }
    return f;
}

double SecondsOf(const std::function<void()>& work, int runs) {
    double best = 1e9;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// The whole dry run of varevor-cli over the names with the list against
// without, best of five runs each.
std::string DryRunRatio(const std::string& cli, const std::string& work, const std::string& list,
                        const std::vector<std::string>& names, const std::string& extension,
                        const std::string& preset, const std::string& cloneList) {
    const fs::path source = fs::path(work) / ("clone-" + list);
    fs::create_directories(source);
    for (const std::string& name : names) std::ofstream(source / (name + extension));
    const fs::path data = fs::path(work) / ("clone-data-" + list);
    fs::create_directories(data);
    const auto command = [&](const std::string& choice) {
        return "'" + cli + "' --data-dir '" + data.string() + "' sort --dry-run --preset " +
               preset + " --clone-list '" + choice + "' --source '" + source.string() +
               "' >/dev/null 2>&1";
    };
    bool failed = false;
    const auto time = [&](const std::string& choice) {
        const std::string line = command(choice);
        return SecondsOf([&] { failed |= std::system(line.c_str()) != 0; }, 5);
    };
    const double without = time("none");
    const double with = time(cloneList);
    fs::remove_all(source);
    if (failed) return "failed";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", with / without);
    return text;
}

// The published clone list of each name list's system.
const std::map<std::string, std::string> kCloneListOf = {
    {"no-intro-nintendo-snes", "Nintendo - Super Nintendo Entertainment System (No-Intro)"},
    {"no-intro-nintendo-nes", "Nintendo - Nintendo Entertainment System (No-Intro)"},
    {"no-intro-nintendo-gba", "Nintendo - Game Boy Advance (No-Intro)"},
    {"redump-sega-saturn", "Sega - Saturn (Redump)"},
    {"redump-sega-cd", "Sega - Mega CD & Sega CD (Redump)"},
    {"goodtools-sega-game-gear", "Sega - Game Gear (No-Intro)"},
    {"goodtools-sega-master-system", "Sega - Master System - Mark III (No-Intro)"},
    {"goodtools-nec-pc-engine", "NEC - PC Engine - TurboGrafx-16 (No-Intro)"},
    {"goodtools-atari-2600", "Atari - Atari 2600 (No-Intro)"},
};

// One selection over the names, by the preset, with or without a list.
struct Selected {
    std::vector<varevor::Candidate> candidates;
    std::vector<varevor::RomRecord> records;
    std::vector<int32_t> winners;
    varevor::GameGroups groups;
};

Selected SelectOver(const varevor::SelectionSettings& settings,
                    const std::vector<std::string>& names, const std::string& extension,
                    const varevor::FolderCloneLists* lists) {
    Selected s;
    for (const std::string& name : names) s.candidates.emplace_back(name + extension);
    if (lists != nullptr) {
        s.groups = varevor::GroupByGame(settings.releaseRules, *lists, {}, s.candidates);
    } else {
        varevor::SortFileNames(settings.releaseRules, s.candidates);
    }
    varevor::ParseFilenames(settings, s.candidates, s.records, &s.groups);
    for (varevor::RomRecord& record : s.records) record.artPoints = 0;
    s.winners = varevor::FindBestRoms(settings, s.candidates, s.records, &s.groups);
    return s;
}

struct CopyFigures {
    int winners = 0;
    int extra = 0;  // winners beyond one release per game of the list
};

// The game of a chosen name by the list (its group, else its set key) and
// its game tags; and how many releases of one game were chosen beyond one.
std::string GameKeyOf(const varevor::ReleaseRules& rules, const varevor::CloneGroupIndex& index,
                      const std::string& name) {
    const std::optional<varevor::CloneMatch> match = index.Find(name);
    const std::string tags = varevor::GameTagsKeyOf(rules, name);
    if (match) return "g" + std::to_string(match->group) + tags;
    return "k" + varevor::SetKeyOf(rules, name);
}

CopyFigures CountCopies(const varevor::ReleaseRules& rules, const varevor::CloneGroupIndex& index,
                        const Selected& s, std::set<std::string>& games) {
    std::map<std::string, std::set<std::string>> releases;
    for (const int32_t w : s.winners) {
        const std::string& name = s.candidates[static_cast<std::size_t>(w)].name;
        std::string release;
        const std::string game = GameKeyOf(rules, index, name);
        games.insert(game);
        releases[game].insert(varevor::DiscRelease(name, release, rules.namesAsText) ? release
                                                                                     : name);
    }
    CopyFigures f;
    f.winners = static_cast<int>(s.winners.size());
    for (const auto& [game, chosen] : releases) f.extra += static_cast<int>(chosen.size()) - 1;
    return f;
}

// Per name list with a clone list: the winners and the extra copies of one
// game by the list's groups before and after grouping, the games that lost
// every copy, and the selection's time with the list against without.
void CloneListTable(const std::vector<fs::path>& files, const std::string& cloneLists,
                    const std::string& cli, const std::string& work) {
    std::printf("\n%-30s %8s %14s %8s %14s %5s %9s %9s\n", "list (clone lists)", "winners",
                "extra before", "winners", "extra after", "lost", "select x", "dry run x");
    for (const fs::path& file : files) {
        const std::string list = file.stem().stem().string();
        const auto named = kCloneListOf.find(list);
        if (named == kCloneListOf.end()) continue;
        auto cloneList = std::make_shared<varevor::CloneList>();
        std::string error;
        if (!varevor::ReadCloneListFile(fs::path(cloneLists) / (named->second + ".json"),
                                        *cloneList, error)) {
            std::printf("%-30s %s\n", list.c_str(), error.c_str());
            continue;
        }
        const bool goodTools = StartsWith(list, "goodtools");
        const std::string preset = goodTools ? "goodtools" : "no-intro";
        varevor::Preset loaded;
        if (!varevor::LoadPreset(preset, loaded, error)) continue;
        varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
        varevor::ApplyPreset(loaded, settings);
        const std::string extension = StartsWith(list, "redump") ? ".cue" : ".zip";
        const std::vector<std::string> names = ReadList(file);
        const varevor::FolderCloneLists lists = {{"", {cloneList, "named"}}};
        const varevor::CloneGroupIndex index(cloneList.get(), {});
        const varevor::ReleaseRules& rules = settings.releaseRules;

        const Selected before = SelectOver(settings, names, extension, nullptr);
        const Selected after = SelectOver(settings, names, extension, &lists);
        std::set<std::string> gamesBefore;
        std::set<std::string> gamesAfter;
        const CopyFigures b = CountCopies(rules, index, before, gamesBefore);
        const CopyFigures a = CountCopies(rules, index, after, gamesAfter);
        int lost = 0;
        for (const std::string& game : gamesBefore) lost += gamesAfter.count(game) == 0 ? 1 : 0;
        const double plain = SecondsOf([&] { SelectOver(settings, names, extension, nullptr); }, 5);
        const double grouped =
            SecondsOf([&] { SelectOver(settings, names, extension, &lists); }, 5);
        std::string dryRun = "-";
        if (!cli.empty())
            dryRun = DryRunRatio(cli, work, list, names, extension, preset, named->second);
        char extraBefore[32];
        char extraAfter[32];
        std::snprintf(extraBefore, sizeof extraBefore, "%d (%.1f%%)", b.extra,
                      100.0 * b.extra / std::max(1, b.winners));
        std::snprintf(extraAfter, sizeof extraAfter, "%d (%.1f%%)", a.extra,
                      100.0 * a.extra / std::max(1, a.winners));
        std::printf("%-30s %8d %14s %8d %14s %5d %8.2fx %9s\n", list.c_str(), b.winners,
                    extraBefore, a.winners, extraAfter, lost, grouped / plain, dryRun.c_str());
    }
    std::printf(
        "\nextra: chosen files beyond one release per game of the clone list's groups;\n"
        "lost: games (a group, else a set) with a chosen file before and none after;\n"
        "select x: sort, scoring and selection with the list against without;\n"
        "dry run x: varevor-cli sort --dry-run --clone-list LIST against --clone-list none.\n");
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Judges varevor-cli's choices on real name lists, per preset."};
    std::string cli;
    std::string lists = VAREVOR_BENCH_DATA_DIR;
    std::vector<std::string> presets = {"classic", "goodtools", "no-intro"};
    std::string work;
    std::string cloneLists = VAREVOR_CLONE_LISTS_DIR;
    bool showMisses = false;
    bool cloneListsOnly = false;
    app.add_option("--cli", cli, "varevor-cli to run")->required();
    app.add_option("--lists", lists, "Directory of the gzip name lists");
    app.add_option("--presets", presets, "Presets to run");
    app.add_option("--work", work, "Scratch directory (default: a new one under $TMPDIR)");
    app.add_flag("--show-misses", showMisses, "List the names of games judged wrong");
    app.add_option("--clone-lists", cloneLists, "Directory of the published clone lists");
    app.add_flag("--clone-lists-only", cloneListsOnly,
                 "Print only the clone lists' table (extra copies of one game, games lost)");
    CLI11_PARSE(app, argc, argv);

    if (work.empty()) {
        std::string pattern = (fs::temp_directory_path() / "varevor-quality-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return 1;
        work = pattern;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(lists)) {
        if (entry.path().extension() == ".gz") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    if (cloneListsOnly) {
        CloneListTable(files, cloneLists, cli, work);
        fs::remove_all(work);
        return 0;
    }
    std::printf("%-36s %-10s %6s %7s %8s %13s %9s %8s %9s\n", "list", "preset", "games", "no win",
                "2+ wins", "discs whole", "agree", "agree %", "faulty");
    for (const fs::path& file : files) {
        const std::string list = file.stem().stem().string();
        const Convention convention =
            StartsWith(list, "goodtools") ? Convention::GoodTools : Convention::NoIntro;
        const std::vector<std::string> names = ReadList(file);
        const fs::path source = fs::path(work) / list;
        fs::remove_all(source);
        fs::create_directories(source);
        for (const std::string& name : names) std::ofstream(source / (name + ".zip"));
        for (const std::string& preset : presets) {
            const fs::path data = fs::path(work) / ("data-" + list + "-" + preset);
            fs::create_directories(data);
            const std::string command = "'" + cli + "' --data-dir '" + data.string() +
                                        "' sort --dry-run --preset " + preset + " --source '" +
                                        source.string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                std::printf("%-36s %-10s run failed\n", list.c_str(), preset.c_str());
                continue;
            }
            const std::set<std::string> winners = Winners(data / "results.txt", ".zip");
            const Figures f = Judge(names, winners, convention, showMisses);
            char discs[32];
            std::snprintf(discs, sizeof discs, "%d/%d", f.discReleasesComplete,
                          f.discReleasesChosen);
            std::printf("%-36s %-10s %6d %7d %8d %13s %9d %7.2f%% %9d\n", list.c_str(),
                        preset.c_str(), f.games, f.noWinner, f.severalWinners, discs, f.agree,
                        100.0 * f.agree / std::max(1, f.games),
                        convention == Convention::GoodTools ? f.faultyOverClean : f.languageOnly);
        }
        fs::remove_all(source);
    }
    std::printf(
        "\nfaulty: GoodTools lists, games whose chosen file is a bad dump, hack or overdump\n"
        "although a clean dump exists; No-Intro lists, disagreements decided by the\n"
        "language rule alone.\n");
    CloneListTable(files, cloneLists, cli, work);
    fs::remove_all(work);
    return 0;
}
