// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a source directory: its own files, its game folders, and with
// recursion every directory below it, each a collection of its own.
//
// The walk lists and takes apart the directories on a few threads at once,
// since nearly all of its time is system calls, one listing per directory
// and one read per sheet. Each directory's findings stay in its node of the
// tree; the nodes are then gathered depth first in listing order, so the
// result is the same as a walk on one thread would give.
#include "run/scan/source_tree.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/disc_sheet.h"
#include "engine/text_field.h"
#include "run/scan/scan.h"
#include "run/worker_threads.h"

namespace varevor {

// The preflight asks it too (run/overlap.h).
bool HoldsGameOfItsName(const OptionSettings& options, SourceListing& folder,
                        std::string_view folderName) {
    for (std::size_t k = 0; k < folder.size(); ++k) {
        const std::string_view name = folder.NameAt(k);
        if (name.size() <= folderName.size() + 1 ||
            name.compare(0, folderName.size(), folderName) != 0 || name[folderName.size()] != '.' ||
            name.find('.', folderName.size() + 1) != std::string_view::npos) {
            continue;
        }
        bool taken = DiscSheetKindOf(name) != DiscSheetKind::None;
        for (int slot = 0; slot < SETTINGS_ROWS && !taken; ++slot) {
            taken = options.extEnabled[slot] != 0 &&
                    MatchesExtension(folder.NameAt(k), options.extension[slot]);
        }
        if (taken && folder.IsRegularFile(k)) return true;
    }
    return false;
}

namespace {

// One directory of the tree, as the walk found it.
struct DirectoryNode {
    enum class Role { Collection, GameFolder, NotEntered, Unreadable, Destination };

    std::string name;      // its entry in its parent
    std::string relative;  // below the source ("" for the source)
    std::string path;
    Role role = Role::Collection;
    int error = 0;                                         // Unreadable: why
    ScanResult own;                                        // Collection: what its own files give
    std::vector<std::unique_ptr<DirectoryNode>> children;  // its subdirectories, in listing order
};

class TreeWalk {
public:
    TreeWalk(const OptionSettings& options, const ScanOptions& scan, const std::string& leaveOut)
        : options_(options), scan_(scan) {
        leaveOut_ = !leaveOut.empty() && ::stat(leaveOut.c_str(), &leftOut_) == 0;
    }

    // Takes the root's files and walks everything below it.
    void Run(DirectoryNode& root, SourceListing& listing) {
        TakeFiles(root, listing);
        // A flat collection has nothing below it to walk: no threads for it.
        if (queue_.empty()) return;
        RunOnThreads(FileSystemThreads(), [this] { Work(); });
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return !queue_.empty() || busy_ == 0; });
            if (queue_.empty()) return;
            DirectoryNode* node = queue_.front();
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            try {
                Enter(*node);
            } catch (...) {
                lock.lock();
                --busy_;
                changed_.notify_all();
                throw;
            }
            lock.lock();
            --busy_;
            if (busy_ == 0 && queue_.empty()) changed_.notify_all();
        }
    }

    // Lists a subdirectory and decides what it is; a collection is taken
    // apart at once, while its listing is at hand.
    void Enter(DirectoryNode& node) {
        if (IsLeftOut(node)) {
            node.role = LeftOutRole(node);
            return;
        }
        SourceListing listing = ListSource(node.path);
        if (listing.failed) {
            // Without recursion a folder is listed only to see whether it
            // holds a game of its name; one that cannot be listed is passed
            // over as any folder that is not entered.
            node.role = scan_.recursive || scan_.foldersAreGames ? DirectoryNode::Role::Unreadable
                                                                 : DirectoryNode::Role::NotEntered;
            node.error = listing.error;
        } else if (scan_.foldersAreGames || HoldsGameOfItsName(options_, listing, node.name)) {
            node.role = DirectoryNode::Role::GameFolder;
        } else if (!scan_.recursive) {
            node.role = DirectoryNode::Role::NotEntered;
        } else {
            TakeFiles(node, listing);
        }
    }

    // Compared by device and inode: the walk meets the directory by its name
    // below the source, the user may have named it through links.
    bool IsLeftOut(const DirectoryNode& node) const {
        struct stat info {};
        return leaveOut_ && ::stat(node.path.c_str(), &info) == 0 &&
               info.st_dev == leftOut_.st_dev && info.st_ino == leftOut_.st_ino;
    }

    // The destination is not walked, but a game folder stays one: the
    // preflight refuses that destination, and taken for what it is, the
    // copy stage's guard keeps every write out of it.
    DirectoryNode::Role LeftOutRole(const DirectoryNode& node) const {
        if (scan_.foldersAreGames) return DirectoryNode::Role::GameFolder;
        SourceListing listing = ListSource(node.path);
        return !listing.failed && HoldsGameOfItsName(options_, listing, node.name)
                   ? DirectoryNode::Role::GameFolder
                   : DirectoryNode::Role::Destination;
    }

    void TakeFiles(DirectoryNode& node, SourceListing& listing) {
        TakeCandidates(
            options_, listing, node.relative, node.own, scan_.archives,
            ArchiveReading{ReadArchiveContents, scan_.cancel, scan_.catalog, &archiveReaders_});
        for (const uint32_t k : listing.subdirectories) {
            auto child = std::make_unique<DirectoryNode>();
            child->name = listing.NameAt(k);
            child->relative =
                node.relative.empty() ? child->name : node.relative + "/" + child->name;
            child->path = listing.PathOf(k);
            node.children.push_back(std::move(child));
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& child : node.children) queue_.push_back(child.get());
        changed_.notify_all();
    }

    const OptionSettings& options_;
    const ScanOptions& scan_;
    bool leaveOut_ = false;
    struct stat leftOut_ {};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DirectoryNode*> queue_;
    int busy_ = 0;
    std::atomic<int> archiveReaders_{0};  // threads reading archives, in all folders
};

void Take(Candidate&& candidate, ScanResult& result) {
    result.candidates.push_back(std::move(candidate));
    ++result.stored;
}

// A collection's own findings, then what its subdirectories are, in
// listing order.
void GatherDirectory(DirectoryNode& node, ScanResult& result) {
    ScanResult& own = node.own;
    for (Candidate& candidate : own.candidates) Take(std::move(candidate), result);
    result.skipped += own.skipped;
    for (Playlist& playlist : own.playlists) result.playlists.push_back(std::move(playlist));
    for (std::string& problem : own.problems) result.problems.push_back(std::move(problem));
    result.passedOver.otherFiles += own.passedOver.otherFiles;
    for (const auto& [extension, count] : own.passedOver.extensions) {
        result.passedOver.extensions[extension] += count;
    }
    result.passedOver.referencedFiles += own.passedOver.referencedFiles;
    result.passedOver.otherMembers += own.passedOver.otherMembers;
    result.passedOver.otherContainers += own.passedOver.otherContainers;
    result.unreadableArchives += own.unreadableArchives;
    own = ScanResult{};

    for (const auto& child : node.children) {
        switch (child->role) {
            case DirectoryNode::Role::Unreadable:
                ++result.unreadableDirectories;
                result.problems.push_back("Could not read the directory " + child->path + ": " +
                                          std::strerror(child->error));
                break;
            case DirectoryNode::Role::GameFolder: {
                Candidate game{child->name, node.relative};
                game.kind = CandidateKind::GameFolder;
                Take(std::move(game), result);
                break;
            }
            case DirectoryNode::Role::NotEntered:
                ++result.passedOver.subdirectories;
                break;
            case DirectoryNode::Role::Destination:
                ++result.passedOver.destinationFolders;
                break;
            case DirectoryNode::Role::Collection:
                break;
        }
    }
}

// How many candidates the gathering takes from the tree below `root`.
std::size_t CandidatesBelow(const DirectoryNode& root) {
    std::size_t count = 0;
    std::vector<const DirectoryNode*> pending{&root};
    while (!pending.empty()) {
        const DirectoryNode* node = pending.back();
        pending.pop_back();
        count += node->own.candidates.size();
        for (const auto& child : node->children) {
            if (child->role == DirectoryNode::Role::GameFolder) ++count;
            if (child->role == DirectoryNode::Role::Collection) pending.push_back(child.get());
        }
    }
    return count;
}

}  // namespace

ScanResult ScanSourceDirectory(const OptionSettings& options, const std::string& sourceDirectory,
                               const ScanOptions& scan, const std::string& leaveOut) {
    ScanResult result;
    SourceListing listing = ListSource(sourceDirectory);
    if (listing.failed) {
        result.failed = true;
        result.error = listing.error;
        return result;
    }
    DirectoryNode root;
    root.path = sourceDirectory;
    TreeWalk(options, scan, leaveOut).Run(root, listing);

    // Room for every candidate at once: a tree of a million files would
    // otherwise hold the candidates twice while the table grows.
    result.candidates.reserve(CandidatesBelow(root));
    // Depth first, without recursion in the program: a deep tree cannot
    // exhaust the stack.
    std::vector<DirectoryNode*> pending{&root};
    while (!pending.empty()) {
        DirectoryNode* node = pending.back();
        pending.pop_back();
        GatherDirectory(*node, result);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if ((*it)->role == DirectoryNode::Role::Collection) pending.push_back(it->get());
        }
    }
    return result;
}

}  // namespace varevor
