// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/select/chosen_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "engine/selection.h"
#include "run/archive/archive_reader.h"
#include "run/escape_text.h"
#include "run/select/collection_folders.h"
#include "run/worker_threads.h"

namespace varevor {
namespace {

// One destination entry as one string: a name holds no NUL byte.
std::string EntryKey(const std::string& directory, const std::string& name) {
    return directory + '\0' + name;
}

// Whether two candidates that make one entry make it of the same data:
// the same file of the directory (a file, a sheet's track file), or the
// same member of the same archive (two sheets naming one track file make
// one entry, which is no clash).
bool SameData(const Candidate& a, const Candidate& b) {
    const bool aMember = a.kind == CandidateKind::ArchiveMember;
    const bool bMember = b.kind == CandidateKind::ArchiveMember;
    if (aMember != bMember) return false;
    return !aMember || (a.Extra().container == b.Extra().container && a.name == b.name);
}

// An entry by views into the candidates' own strings: the pass over every
// winner copies no name.
using EntryView = std::pair<std::string_view, std::string_view>;
struct EntryHash {
    std::size_t operator()(const EntryView& entry) const {
        const std::size_t h = std::hash<std::string_view>()(entry.first);
        return h ^ (std::hash<std::string_view>()(entry.second) + 0x9e3779b97f4a7c15ULL + (h << 6) +
                    (h >> 2));
    }
};

// The files of a candidate that are read when it is put in place, by path
// below the source.
std::vector<std::string> FilesRead(const Candidate& candidate) {
    if (candidate.kind == CandidateKind::GameFolder) return {};
    std::vector<std::string> files{RelativePath(candidate)};
    if (candidate.kind == CandidateKind::DiscSheet) {
        for (const std::string& track : candidate.Extra().companions) {
            files.push_back(candidate.directory.empty() ? track
                                                        : candidate.directory + "/" + track);
        }
    }
    return files;
}

std::string OnOneLine(std::string_view text) {
    std::string line;
    AppendOnOneLine(line, text);
    return line;
}

// The entries already made by the winners, as EntryKey.
std::unordered_set<std::string> EntriesOfWinners(const RunTables& tables, MemberRepack repack) {
    std::unordered_set<std::string> entries;
    for (const int32_t winner : tables.winners) {
        for (const auto& [directory, name] :
             DestinationEntries(tables.candidates[winner], repack)) {
            entries.insert(EntryKey(directory, name));
        }
    }
    return entries;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DestinationEntries(const Candidate& candidate,
                                                                    MemberRepack repack) {
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back(candidate.directory, candidate.kind == CandidateKind::ArchiveMember
                                                  ? ExtractedName(candidate, repack)
                                                  : candidate.name);
    if (candidate.kind == CandidateKind::DiscSheet) {
        for (const std::string& track : candidate.Extra().companions) {
            entries.emplace_back(candidate.directory, track);
        }
    }
    return entries;
}

namespace {

// SetAsideSameNames for the winners [begin, end), all of one directory:
// only names of one directory can make one entry.
std::vector<std::string> SetAsideInFolder(RunTables& tables, MemberRepack repack, std::size_t begin,
                                          std::size_t end) {
    std::vector<std::string> lines;
    // Per entry, the winner that claimed it first; the names of repacked
    // members are kept here.
    std::unordered_map<EntryView, int32_t, EntryHash> claimed;
    claimed.reserve(end - begin);
    std::deque<std::string> repacked;
    std::vector<EntryView> entries;
    for (std::size_t w = begin; w < end; ++w) {
        const int32_t winner = tables.winners[w];
        Candidate& candidate = tables.candidates[winner];
        // What is never written claims no name.
        if (!candidate.Extra().problem.empty()) continue;
        entries.clear();
        std::string_view name = candidate.name;
        if (candidate.kind == CandidateKind::ArchiveMember && repack == MemberRepack::Zip) {
            repacked.push_back(ExtractedName(candidate, repack));
            name = repacked.back();
        }
        entries.emplace_back(candidate.directory, name);
        if (candidate.kind == CandidateKind::DiscSheet) {
            for (const std::string& track : candidate.Extra().companions) {
                entries.emplace_back(candidate.directory, track);
            }
        }
        int32_t clash = -1;
        for (const EntryView& entry : entries) {
            const auto found = claimed.find(entry);
            if (found != claimed.end() && !SameData(tables.candidates[found->second], candidate)) {
                clash = found->second;
                break;
            }
        }
        if (clash >= 0) {
            candidate.EditExtra().problem = SAME_NAME_PROBLEM;
            lines.push_back(OnOneLine(DisplayName(candidate)) +
                            " will not be copied: " + SAME_NAME_PROBLEM + " (" +
                            OnOneLine(DisplayName(tables.candidates[clash])) + ")");
            continue;
        }
        for (const EntryView& entry : entries) claimed.emplace(entry, winner);
    }
    return lines;
}

}  // namespace

std::vector<std::string> SetAsideSameNames(RunTables& tables, MemberRepack repack) {
    // The winners come folder by folder: each folder's run of them is
    // looked at apart, on the cores, and the lines kept in winner order.
    std::vector<std::pair<std::size_t, std::size_t>> folders;
    const std::vector<int32_t>& winners = tables.winners;
    for (std::size_t w = 0; w < winners.size(); ++w) {
        if (w == 0 || tables.candidates[winners[w]].directory !=
                          tables.candidates[winners[w - 1]].directory) {
            folders.emplace_back(w, w);
        }
        folders.back().second = w + 1;
    }
    std::vector<std::vector<std::string>> said(folders.size());
    ForEachFolder(folders.size(), [&](std::size_t f) {
        said[f] = SetAsideInFolder(tables, repack, folders[f].first, folders[f].second);
    });
    std::vector<std::string> lines;
    for (std::vector<std::string>& folder : said) {
        for (std::string& line : folder) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<int32_t> WinnersToCopy(const RunTables& tables) {
    std::vector<int32_t> winners;
    winners.reserve(tables.winners.size());
    for (const int32_t winner : tables.winners) {
        if (tables.candidates[winner].Extra().problem != SAME_NAME_PROBLEM)
            winners.push_back(winner);
    }
    return winners;
}

std::string ReadProblem(const std::string& source, const Candidate& candidate) {
    const int root = ::open(source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return std::strerror(errno);
    std::string problem;
    for (const std::string& file : FilesRead(candidate)) {
        // Not blocking: a pipe put in a file's place is no file to copy.
        const int fd = ::openat(root, file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            problem = std::strerror(errno);
            break;
        }
        struct stat info {};
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        ::close(fd);
        if (!regular) {
            problem = "not a regular file";
            break;
        }
    }
    ::close(root);
    return problem;
}

StandInFinder::StandInFinder(const SelectionSettings& settings, const RunTables& tables,
                             std::string source, MemberRepack repack)
    : settings_(settings), tables_(tables), source_(std::move(source)), repack_(repack) {}

bool StandInFinder::Free(const Candidate& candidate) const {
    for (const auto& [directory, name] : DestinationEntries(candidate, repack_)) {
        if (entries_.count(EntryKey(directory, name)) != 0) return false;
    }
    return true;
}

int32_t StandInFinder::Find(int32_t winner) {
    if (!entriesKnown_) {
        entries_ = EntriesOfWinners(tables_, repack_);
        entriesKnown_ = true;
    }
    for (const int32_t k :
         StandInsFor(settings_, tables_.candidates, tables_.records, winner, &tables_.groups)) {
        const Candidate& candidate = tables_.candidates[k];
        if (!candidate.Extra().problem.empty() || !Free(candidate) ||
            !ReadProblem(source_, candidate).empty()) {
            continue;
        }
        for (const auto& [directory, name] : DestinationEntries(candidate, repack_)) {
            entries_.insert(EntryKey(directory, name));
        }
        return k;
    }
    return -1;
}

std::vector<std::string> UnreadableChosenFiles(const SelectionSettings& settings,
                                               const RunTables& tables, const std::string& source,
                                               MemberRepack repack, std::string_view done) {
    std::vector<std::string> lines;
    // The kernel lets root read every file: nothing to look up.
    if (::geteuid() == 0) return lines;
    struct Item {
        int32_t winner;
        std::string path;
    };
    std::vector<Item> items;
    for (const int32_t winner : tables.winners) {
        if (!tables.candidates[winner].Extra().problem.empty()) continue;
        for (std::string& path : FilesRead(tables.candidates[winner])) {
            items.push_back(Item{winner, std::move(path)});
        }
    }
    // One look-up per file, on a few threads as the sizes are.
    std::vector<int> errors(items.size(), 0);
    const int root = ::open(source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return lines;
    std::atomic<std::size_t> next{0};
    const int threads =
        static_cast<int>(std::min<std::size_t>(FileSystemThreads(), items.size() / 256 + 1));
    RunOnThreads(threads, [&] {
        for (std::size_t k = next++; k < items.size(); k = next++) {
            if (::faccessat(root, items[k].path.c_str(), R_OK, AT_EACCESS) != 0) errors[k] = errno;
        }
    });
    ::close(root);

    StandInFinder finder(settings, tables, source, repack);
    int32_t named = -1;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (errors[k] == 0 || items[k].winner == named) continue;
        named = items[k].winner;
        const int32_t standIn = finder.Find(named);
        std::string line = OnOneLine(DisplayName(tables.candidates[named])) + " cannot be read (" +
                           std::strerror(errors[k]) + ")";
        line += standIn >= 0 ? ": " + OnOneLine(DisplayName(tables.candidates[standIn])) +
                                   " will be " + std::string(done) + " instead"
                             : " and no other file of its game can be " + std::string(done);
        lines.push_back(std::move(line));
    }
    return lines;
}

void ReviewChosenFiles(RunContext& context, std::string_view done) {
    std::vector<std::string>& notes = context.outcome.chosenFileNotes;
    notes = SetAsideSameNames(context.tables, context.transfer.repack);
    for (std::string& line :
         UnreadableChosenFiles(context.settings, context.tables, context.outcome.source,
                               context.transfer.repack, done)) {
        notes.push_back(std::move(line));
    }
}

}  // namespace varevor
