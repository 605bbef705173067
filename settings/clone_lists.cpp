// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/clone_lists.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/directory_listing.h"
#include "engine/case_fold.h"
#include "settings/clone_list_file.h"
#include "settings/data_directory.h"

namespace varevor {
namespace {

constexpr const char* kListExtension = ".json";
constexpr const char* kListsFolder = "clonelists";
constexpr const char* kSetSuffixes[] = {" (No-Intro)", " (Redump)"};

// The list files of the directories by set name: the first directory that
// holds a name decides, so the user's own list wins over a shipped one.
std::map<std::string, std::filesystem::path> ListFiles(
    const std::vector<std::filesystem::path>& directories) {
    std::map<std::string, std::filesystem::path> files;
    std::set<std::string> folded;
    for (const std::filesystem::path& directory : directories) {
        ListDirectory(directory.c_str(), [&](std::string_view entry, EntryKind kind) {
            const std::filesystem::path path = directory / std::string(entry);
            if (path.extension() != kListExtension || !IsRegularFileEntry(path.c_str(), kind))
                return;
            const std::string name = path.stem().string();
            if (folded.insert(Folded(name)).second) files.emplace(name, path);
        });
    }
    return files;
}

using SharedList = std::shared_ptr<const CloneList>;

SharedList Load(const std::filesystem::path& file, std::vector<std::string>& problems) {
    auto list = std::make_shared<CloneList>();
    std::string error;
    if (!ReadCloneListFile(file, *list, error)) {
        problems.push_back(error + " - it is left out");
        return nullptr;
    }
    return list;
}

// The lists read, each with the set name of its file.
struct LoadedList {
    std::string name;
    SharedList list;
};

std::vector<LoadedList> LoadAll(const std::map<std::string, std::filesystem::path>& files,
                                std::vector<std::string>& problems) {
    std::vector<LoadedList> lists;
    for (const auto& [name, file] : files) {
        if (SharedList list = Load(file, problems)) lists.push_back({name, std::move(list)});
    }
    return lists;
}

// A name's title as the lists spell titles: the text before its first tag,
// or without its extension when it has no tag.
std::string_view TitleOf(std::string_view name) {
    const std::size_t tag = std::min(name.find(" ("), name.find(" ["));
    if (tag != std::string_view::npos) return name.substr(0, tag);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= 5 &&
        name.find(' ', dot) == std::string_view::npos) {
        return name.substr(0, dot);
    }
    return name;
}

// Negative, 0 or positive as a sorts before, with or after b once both
// are folded, in the byte order of the folded texts.
int CompareFoldedTexts(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int diff = FoldCase(a[i]) - FoldCase(b[i]);
        if (diff != 0) return diff;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The distinct titles of candidates [begin, end), folded: sorted as views
// into the names, and only the distinct ones copied, in order.
std::set<std::string> TitlesOf(const std::vector<Candidate>& candidates, std::size_t begin,
                               std::size_t end) {
    std::vector<std::string_view> titles;
    titles.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) titles.push_back(TitleOf(candidates[i].name));
    std::sort(titles.begin(), titles.end(),
              [](std::string_view a, std::string_view b) { return CompareFoldedTexts(a, b) < 0; });
    std::set<std::string> distinct;
    for (std::size_t k = 0; k < titles.size(); ++k) {
        if (k > 0 && CompareFoldedTexts(titles[k - 1], titles[k]) == 0) continue;
        distinct.insert(distinct.end(), Folded(titles[k]));
    }
    return distinct;
}

// Each collection folder's runs of candidates [first, second), by its
// directory. The candidates of a folder stand together (as the scan and
// the sort leave them), so a folder has one run.
using FolderRuns = std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>>;

FolderRuns FoldersOf(const std::vector<Candidate>& candidates) {
    FolderRuns folders;
    for (std::size_t begin = 0; begin < candidates.size();) {
        std::size_t end = begin + 1;
        while (end < candidates.size() &&
               candidates[end].directory == candidates[begin].directory) {
            ++end;
        }
        folders[candidates[begin].directory].emplace_back(begin, end);
        begin = end;
    }
    return folders;
}

// The distinct titles of a folder's candidates, folded.
std::set<std::string> FolderTitles(const std::vector<Candidate>& candidates,
                                   const std::vector<std::pair<std::size_t, std::size_t>>& runs) {
    std::set<std::string> titles;
    for (const auto& [begin, end] : runs) titles.merge(TitlesOf(candidates, begin, end));
    return titles;
}

// Calls work(k) for every k of [0, count) on the machine's cores.
void OnCores(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto share = [&] {
        for (std::size_t k = next++; k < count; k = next++) work(k);
    };
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    std::vector<std::thread> started;
    for (std::size_t t = 1; t < threads; ++t) started.emplace_back(share);
    share();
    for (std::thread& thread : started) thread.join();
}

std::string FolderName(const std::string& directory, const std::filesystem::path& source) {
    if (!directory.empty()) return std::filesystem::path(directory).filename().string();
    std::filesystem::path root = source.lexically_normal();
    if (root.filename().empty()) root = root.parent_path();
    return root.filename().string();
}

// Which lists hold each title (as plain titles; patterns and whole names
// are no titles of a folder's names).
class TitleIndex {
public:
    explicit TitleIndex(const std::vector<LoadedList>& lists) {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            for (const CloneGroup& group : lists[i].list->groups) {
                for (const CloneTitle& title : group.titles) {
                    if (title.nameType != CloneNameType::Title) continue;
                    std::vector<std::size_t>& holders = lists_[Folded(title.searchTerm)];
                    if (holders.empty() || holders.back() != i) holders.push_back(i);
                }
            }
        }
    }
    const std::vector<std::size_t>* Holders(const std::string& foldedTitle) const {
        const auto found = lists_.find(foldedTitle);
        return found == lists_.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<std::string, std::vector<std::size_t>> lists_;
};

struct Tally {
    int distinctive = 0;  // titles no other list holds
    int matched = 0;
};

ChosenCloneList ByTitles(const std::set<std::string>& titles, const std::vector<LoadedList>& lists,
                         const TitleIndex& index) {
    std::vector<Tally> tallies(lists.size());
    for (const std::string& title : titles) {
        const std::vector<std::size_t>* holders = index.Holders(title);
        if (holders == nullptr) continue;
        for (const std::size_t holder : *holders) ++tallies[holder].matched;
        if (holders->size() == 1) ++tallies[holders->front()].distinctive;
    }
    std::size_t best = 0;
    int second = 0;
    for (std::size_t i = 1; i < tallies.size(); ++i) {
        if (tallies[i].distinctive > tallies[best].distinctive) {
            second = tallies[best].distinctive;
            best = i;
        } else {
            second = std::max(second, tallies[i].distinctive);
        }
    }
    if (tallies.empty() || tallies[best].distinctive < AUTO_MIN_TITLES ||
        tallies[best].distinctive < AUTO_LEAD * second) {
        return {nullptr, "no list is named as the folder or clearly matches its names"};
    }
    return {lists[best].list, "the folder's names match it best (" +
                                  std::to_string(tallies[best].matched) + " of " +
                                  std::to_string(titles.size()) + " titles)"};
}

ChosenCloneList ByFolderName(const std::string& folder, const std::vector<LoadedList>& lists) {
    std::size_t longest = 0;
    ChosenCloneList chosen;
    for (const LoadedList& loaded : lists) {
        std::size_t match = FolderNameMatch(folder, loaded.name);
        if (match == 0) match = FolderNameMatch(folder, loaded.list->name);
        if (match > longest) {
            longest = match;
            chosen = {loaded.list, "named as the folder"};
        }
    }
    return chosen;
}

std::string GivenBy(const CloneListSetting& setting) {
    return setting.givenBy.empty() ? "given as clone_list" : "given by " + setting.givenBy;
}

ChosenCloneList Named(const CloneListSetting& setting,
                      const std::vector<std::filesystem::path>& directories,
                      std::vector<std::string>& problems) {
    const std::map<std::string, std::filesystem::path> files = ListFiles(directories);
    for (const auto& [name, file] : files) {
        if (EqualsFolded(name, setting.value)) {
            return {Load(file, problems), GivenBy(setting)};
        }
    }
    for (const LoadedList& loaded : LoadAll(files, problems)) {
        if (EqualsFolded(loaded.list->name, setting.value)) return {loaded.list, GivenBy(setting)};
    }
    problems.push_back("No clone list is named \"" + setting.value + "\"");
    return {nullptr, "no list of that name"};
}

// The list whose file is named as the folder, read alone: most folders of
// a No-Intro or Redump collection carry their set's name, and reading every
// list only to find it by name costs most of a small collection's run.
ChosenCloneList ByFileName(const std::string& folder,
                           const std::map<std::string, std::filesystem::path>& files,
                           std::map<std::string, SharedList>& read,
                           std::vector<std::string>& problems) {
    const std::string* best = nullptr;
    std::size_t longest = 0;
    for (const auto& [name, file] : files) {
        const std::size_t match = FolderNameMatch(folder, name);
        if (match > longest) {
            longest = match;
            best = &name;
        }
    }
    if (best == nullptr) return {};
    SharedList& list = read[*best];
    if (!list) list = Load(files.at(*best), problems);
    return {list, "named as the folder"};
}

std::map<std::string, ChosenCloneList> Auto(const std::vector<Candidate>& candidates,
                                            const FolderRuns& folders,
                                            const std::filesystem::path& source,
                                            const std::vector<std::filesystem::path>& directories,
                                            std::vector<std::string>& problems) {
    const std::map<std::string, std::filesystem::path> files = ListFiles(directories);
    std::map<std::string, SharedList> read;
    std::map<std::string, ChosenCloneList> chosen;
    std::vector<std::string> unnamed;
    for (const auto& [directory, runs] : folders) {
        ChosenCloneList byFile = ByFileName(FolderName(directory, source), files, read, problems);
        if (byFile.list) {
            chosen[directory] = std::move(byFile);
        } else {
            unnamed.push_back(directory);
        }
    }
    if (unnamed.empty()) return chosen;
    // The other folders are named as a list's own description says, or
    // matched by their titles: every list is read for them.
    // (A list already found unreadable is said once.)
    std::map<std::string, std::filesystem::path> rest = files;
    for (const auto& [name, list] : read) {
        if (!list) rest.erase(name);
    }
    const std::vector<LoadedList> lists = LoadAll(rest, problems);
    const TitleIndex index(lists);
    // A folder's titles are made only when they are matched, on a thread
    // of its own, and let go once they are: a tree holds a million.
    std::vector<ChosenCloneList> matched(unnamed.size());
    OnCores(unnamed.size(), [&](std::size_t k) {
        const std::string& directory = unnamed[k];
        ChosenCloneList byName = ByFolderName(FolderName(directory, source), lists);
        matched[k] = byName.list
                         ? std::move(byName)
                         : ByTitles(FolderTitles(candidates, folders.at(directory)), lists, index);
    });
    for (std::size_t k = 0; k < unnamed.size(); ++k) chosen[unnamed[k]] = std::move(matched[k]);
    return chosen;
}

}  // namespace

CloneListSetting::Mode CloneListModeOf(std::string_view text) {
    if (text.empty() || EqualsFolded(text, "none")) return CloneListSetting::Mode::None;
    if (EqualsFolded(text, "auto")) return CloneListSetting::Mode::Auto;
    const bool isFile = text.find('/') != std::string_view::npos ||
                        (text.size() > 5 && EqualsFolded(text.substr(text.size() - 5), ".json"));
    return isFile ? CloneListSetting::Mode::File : CloneListSetting::Mode::Named;
}

std::string CloneListChoiceText(const CloneListSetting& setting) {
    switch (setting.mode) {
        case CloneListSetting::Mode::None:
            return "none";
        case CloneListSetting::Mode::Auto:
            return "auto";
        case CloneListSetting::Mode::Named:
        case CloneListSetting::Mode::File:
            break;
    }
    return setting.value;
}

std::vector<std::filesystem::path> CloneListDirectories(
    const std::filesystem::path& dataDirectory) {
    std::vector<std::filesystem::path> directories;
    if (!dataDirectory.empty()) directories.push_back(dataDirectory / kListsFolder);
    const std::filesystem::path program = ExecutableDirectory();
    if (!program.empty()) directories.push_back(program.parent_path() / "share/varevor/clonelists");
#ifdef VAREVOR_SOURCE_CLONE_LIST_DIR
    directories.emplace_back(VAREVOR_SOURCE_CLONE_LIST_DIR);
#endif
#ifdef VAREVOR_INSTALLED_CLONE_LIST_DIR
    directories.emplace_back(VAREVOR_INSTALLED_CLONE_LIST_DIR);
#endif
    return directories;
}

std::vector<std::string> CloneListNames(const std::filesystem::path& dataDirectory) {
    std::vector<std::string> names;
    for (const auto& entry : ListFiles(CloneListDirectories(dataDirectory))) {
        names.push_back(entry.first);
    }
    return names;
}

std::size_t FolderNameMatch(std::string_view folder, std::string_view listName) {
    if (listName.empty()) return 0;
    std::string_view set = listName;
    for (const char* suffix : kSetSuffixes) {
        const std::string_view tail(suffix);
        if (set.size() > tail.size() && EqualsFolded(set.substr(set.size() - tail.size()), tail)) {
            set.remove_suffix(tail.size());
            break;
        }
    }
    if (EqualsFolded(folder, listName) || EqualsFolded(folder, set)) return set.size();
    // A date or a version after the set's name: "<set> (20240101-000000)".
    const bool followed = folder.size() > set.size() + 2 &&
                          EqualsFolded(folder.substr(0, set.size()), set) &&
                          folder.substr(set.size(), 2) == " (";
    return followed ? set.size() : 0;
}

std::map<std::string, ChosenCloneList> ChooseCloneLists(const CloneListSetting& setting,
                                                        const std::vector<Candidate>& candidates,
                                                        const std::filesystem::path& dataDirectory,
                                                        std::vector<std::string>& problems,
                                                        const std::filesystem::path& source) {
    const FolderRuns folders = FoldersOf(candidates);
    const std::vector<std::filesystem::path> directories = CloneListDirectories(dataDirectory);
    if (setting.mode == CloneListSetting::Mode::Auto) {
        return Auto(candidates, folders, source, directories, problems);
    }
    ChosenCloneList everywhere{nullptr, "no clone list is set"};
    if (setting.mode == CloneListSetting::Mode::Named) {
        everywhere = Named(setting, directories, problems);
    } else if (setting.mode == CloneListSetting::Mode::File) {
        everywhere = {Load(setting.value, problems), GivenBy(setting)};
        if (!everywhere.list) everywhere.how = "the file could not be read";
    }
    std::map<std::string, ChosenCloneList> chosen;
    for (const auto& folder : folders) chosen[folder.first] = everywhere;
    return chosen;
}

}  // namespace varevor
