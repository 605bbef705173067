// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/pager.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/directory_listing.h"
#include "base/file_descriptor.h"

namespace varevor {
namespace {

// How long a pager asked to end (SIGTERM) may take before it is killed,
// and how long its killed processes are then waited for at most.
constexpr std::chrono::milliseconds kPagerGrace{1000};
constexpr std::chrono::milliseconds kKilledWait{2000};
constexpr int kEndPollMs = 10;
// Where the kernel has no process descriptors, how often the pager's end is
// looked for.
constexpr int kExitPollMs = 100;
// The pager's input is non-blocking on this side: a write takes what fits.
constexpr std::size_t kPagerChunk = 1 << 16;

bool Readable(int fd) {
    if (fd < 0) return false;
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

// Every process below this one: the pager, what it started, and what
// came to this process when its parent ended (it is their subreaper while
// the pager runs). The shell runs a pager command as a child of its own,
// and that child must end with it.
std::vector<pid_t> Descendants() {
    std::vector<pid_t> found;
    std::vector<pid_t> parents{::getpid()};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const std::string tasks = "/proc/" + std::to_string(parent) + "/task/";
        ListDirectory(tasks.c_str(), [&](std::string_view task, EntryKind) {
            const std::string path = tasks + std::string(task) + "/children";
            std::FILE* children = std::fopen(path.c_str(), "r");
            if (children == nullptr) return;
            long pid = 0;
            while (std::fscanf(children, "%ld", &pid) == 1) {
                found.push_back(static_cast<pid_t>(pid));
                parents.push_back(static_cast<pid_t>(pid));
            }
            std::fclose(children);
        });
    }
    return found;
}

// The pager as a child process: reaped once, and looked for through a
// process descriptor where the kernel has them.
class PagerProcess {
public:
    explicit PagerProcess(pid_t pid)
        : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    PagerProcess(const PagerProcess&) = delete;
    PagerProcess& operator=(const PagerProcess&) = delete;

    int pidfd() const { return pidfd_.Get(); }
    int status() const { return status_; }
    // Without a process descriptor, a poll must wake now and then to look.
    int PollTimeout(int wanted) const {
        if (pidfd_.Valid()) return wanted;
        return wanted < 0 ? kExitPollMs : std::min(wanted, kExitPollMs);
    }

    // Whether the pager has ended (and is reaped).
    bool Ended() {
        if (ended_) return true;
        pid_t reaped = -1;
        while ((reaped = ::waitpid(pid_, &status_, WNOHANG)) < 0 && errno == EINTR) {
        }
        ended_ = reaped == pid_ || (reaped < 0 && errno == ECHILD);
        return ended_;
    }

    // Waits up to `timeoutMs` (-1: no limit) for the pager to end or
    // `cancelFd` to become readable.
    void Wait(int cancelFd, int timeoutMs) {
        pollfd ready[2] = {{pidfd_.Get(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        ::poll(ready, 2, PollTimeout(timeoutMs));
    }

    // Asks the pager and what it started to end, kills them when they do
    // not, and reaps them: a pager that ignores SIGTERM never holds the run.
    void End() {
        Signal(SIGTERM);
        if (WaitForAll(kPagerGrace, 0)) return;
        WaitForAll(kKilledWait, SIGKILL);
    }

private:
    void Signal(int signal) {
        if (!Ended()) ::kill(pid_, signal);
        for (const pid_t pid : Descendants()) ::kill(pid, signal);
    }

    // Reaps what ends within `limit`, also the orphans that came to this
    // process; true once nothing is left below it. A nonzero `resend` is
    // sent to what is left on every round: a process started just before
    // the last one gets it too.
    bool WaitForAll(std::chrono::milliseconds limit, int resend) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (resend != 0) Signal(resend);
            int status = 0;
            pid_t reaped = 0;
            while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0) {
                if (reaped == pid_) {
                    status_ = status;
                    ended_ = true;
                }
            }
            if (reaped < 0 && errno == ECHILD) ended_ = true;
            if (ended_ && Descendants().empty()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kEndPollMs));
        }
    }

    pid_t pid_;
    FileDescriptor pidfd_;
    int status_ = 0;
    bool ended_ = false;
};

enum class Feed { Done, PagerEnded, Cancelled };

// Writes `text` into the pager's input until all of it is there, the pager
// ends or the run is cancelled; `written` counts the bytes that went in.
Feed FeedPager(int in, std::string_view text, PagerProcess& pager, int cancelFd,
               std::size_t& written) {
    while (written < text.size()) {
        if (Readable(cancelFd)) return Feed::Cancelled;
        if (pager.Ended()) return Feed::PagerEnded;
        pollfd ready[3] = {{in, POLLOUT, 0}, {cancelFd, POLLIN, 0}, {pager.pidfd(), POLLIN, 0}};
        if (::poll(ready, 3, pager.PollTimeout(-1)) <= 0 || (ready[0].revents & POLLOUT) == 0) {
            continue;
        }
        const std::size_t chunk = std::min(text.size() - written, kPagerChunk);
        const ssize_t n = ::write(in, text.data() + written, chunk);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return Feed::PagerEnded;
    }
    return Feed::Done;
}

// What the pager's end says, given how much of its input it took.
PagerOutcome Verdict(int status, std::size_t taken, bool hadText) {
    if (WIFSIGNALED(status)) {
        return {PagerResult::Failed, "was ended by signal " + std::to_string(WTERMSIG(status)) +
                                         " (" + strsignal(WTERMSIG(status)) + ")"};
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    // 127 before reading anything: the shell found no such command.
    if (code == 127 && taken == 0) return {PagerResult::NotStarted, {}};
    if (code != 0) return {PagerResult::Failed, "exited with status " + std::to_string(code)};
    if (taken == 0 && hadText) return {PagerResult::Failed, "ended without reading its input"};
    return {PagerResult::Shown, {}};
}

}  // namespace

std::string PagerCommand() {
    const char* pager = std::getenv("PAGER");
    if (pager == nullptr) return "less -FRX";
    std::string command = pager;
    const auto first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    command.erase(0, first);
    command.erase(command.find_last_not_of(" \t") + 1);
    return command == "cat" ? "" : command;
}

WriteResult WriteAllUnlessCancelled(int fd, std::string_view text, int cancelFd) {
    while (!text.empty()) {
        pollfd ready[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return WriteResult::Failed;
        }
        if (ready[1].revents != 0) return WriteResult::Cancelled;
        if (ready[0].revents == 0) continue;
        // Room was there for at least this much: the write cannot block.
        const ssize_t n = ::write(fd, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return WriteResult::Failed;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return WriteResult::Written;
}

PagerOutcome ShowInPager(const std::string& command, std::string_view text, int cancelFd) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {PagerResult::NotStarted, {}};
    // What the pager starts stays below this process, to be ended with it.
    int subreaper = 0;
    ::prctl(PR_GET_CHILD_SUBREAPER, &subreaper);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::prctl(PR_SET_CHILD_SUBREAPER, subreaper);
        return {PagerResult::NotStarted, {}};
    }
    if (child == 0) {
        // Ignored signals stay ignored across exec: give the pager the
        // defaults this process set aside.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        if (::dup2(pipeEnds[0], STDIN_FILENO) < 0) ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    PagerProcess pager(child);
    // This side keeps a reading end: after the pager has ended, what it
    // left in the pipe tells whether it read anything at all. Its end is
    // seen through the process, not through a failed write.
    const int unreadEnd = pipeEnds[0];
    const int in = pipeEnds[1];
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);

    std::size_t written = 0;
    Feed fed = FeedPager(in, text, pager, cancelFd, written);
    // The end of the input: a pager that read it all may end now.
    ::close(in);
    while (fed == Feed::Done && !pager.Ended()) {
        if (Readable(cancelFd)) {
            fed = Feed::Cancelled;
        } else {
            pager.Wait(cancelFd, -1);
        }
    }
    if (fed == Feed::Cancelled) pager.End();
    int unread = 0;
    if (::ioctl(unreadEnd, FIONREAD, &unread) != 0) unread = 0;
    ::close(unreadEnd);
    ::prctl(PR_SET_CHILD_SUBREAPER, subreaper);
    if (fed == Feed::Cancelled) return {PagerResult::Cancelled, {}};
    const std::size_t taken = written - std::min(written, static_cast<std::size_t>(unread));
    return Verdict(pager.status(), taken, !text.empty());
}

}  // namespace varevor
