// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/scan/game_folder_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/directory_listing.h"
#include "engine/listed_file_name.h"
#include "run/leftover_copies.h"

namespace varevor {
namespace {

// A problem message names this many entries and counts the rest.
constexpr int kEntriesNamed = 5;

std::string Join(const std::string& directory, std::string_view name) {
    return directory.empty() ? std::string(name) : directory + "/" + std::string(name);
}

std::string FileNameOf(const std::string& path) {
    // The search starts before the last character, so a trailing slash is not taken for the
    // separator: "/roms/Game/" gives "Game/", not an empty name.
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Problems {
public:
    void Add(const std::string& path, const char* what) {
        // The count goes on past the entries named, so that Text can tell how many were left out:
        // seven problems give five names "and 2 more".
        if (count_++ < kEntriesNamed) {
            text_ += (text_.empty() ? "" : ", ") + QuotedName(path) + " (" + what + ")";
        }
    }
    std::string Text() const {
        if (count_ == 0) return {};
        std::string text = "the folder holds what cannot be copied: " + text_;
        if (count_ > kEntriesNamed)
            text += " and " + std::to_string(count_ - kEntriesNamed) + " more";
        return text;
    }

private:
    int count_ = 0;
    std::string text_;
};

}  // namespace

GameFolderContents ListGameFolder(const std::string& folderPath) {
    GameFolderContents contents;
    Problems problems;
    std::vector<std::string> pending{std::string()};
    // Depth first, without recursion in the program; each directory is
    // listed before the ones below it.
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const std::string path = relative.empty() ? folderPath : folderPath + "/" + relative;
        // O_PATH gives a handle that serves only to look entries up by name. With O_NOFOLLOW, a
        // path whose last part is a link fails to open, so a directory swapped for a link after it
        // was found is not entered.
        const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept at once, because later calls may overwrite errno before the failure is reported.
        const int openError = fd < 0 ? errno : 0;
        GameFolderLevel level{relative, {}};
        std::vector<std::string> below;
        ListingFailure failure;
        const bool listed =
            fd >= 0 &&
            ListDirectory(
                path.c_str(),
                [&](std::string_view name, EntryKind kind) {
                    if (IsTemporaryCopyName(name)) return;
                    const std::string entry(name);
                    struct stat info {};
                    // An entry already known to be a directory needs no look-up; info then stays
                    // zeroed, and the test below goes by kind. Any other kind is settled by the
                    // mode, with links not followed yet.
                    if (kind != EntryKind::Directory &&
                        ::fstatat(fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                        problems.Add(Join(relative, name), "cannot be read");
                        return;
                    }
                    if (kind == EntryKind::Directory || S_ISDIR(info.st_mode)) {
                        below.push_back(Join(relative, name));
                        return;
                    }
                    if (S_ISLNK(info.st_mode)) {
                        // This second look follows the link and overwrites info, so the
                        // regular-file test and the size added below are those of the target.
                        if (::fstatat(fd, entry.c_str(), &info, 0) != 0) {
                            problems.Add(Join(relative, name), "a link that leads nowhere");
                            return;
                        }
                        if (S_ISDIR(info.st_mode)) {
                            problems.Add(Join(relative, name), "a link to a directory");
                            return;
                        }
                    }
                    if (!S_ISREG(info.st_mode)) {
                        problems.Add(Join(relative, name), "neither a file nor a directory");
                        return;
                    }
                    level.files.push_back(entry);
                    ++contents.files;
                    contents.bytes += static_cast<std::uint64_t>(info.st_size);
                },
                &failure);
        // When the open failed, ListDirectory was never called and failure holds no reason of its
        // own.
        if (fd < 0) failure.error = openError;
        if (fd >= 0) ::close(fd);
        if (!listed) {
            const std::string reason =
                std::string("cannot be read: ") + std::strerror(failure.error);
            // The folder itself has an empty relative path, so its own name is shown instead. The
            // walk then goes on with the other directories, to gather their problems too, but this
            // one gets no level and nothing below it is visited.
            problems.Add(relative.empty() ? FileNameOf(folderPath) : relative, reason.c_str());
            continue;
        }
        contents.levels.push_back(std::move(level));
        // The last one pushed is taken first, so pushing in reverse keeps the listing's order: for
        // "a" and "b", "b" goes in first, then "a" is listed with all below it before "b".
        for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(std::move(*it));
    }
    contents.problem = problems.Text();
    return contents;
}

}  // namespace varevor
