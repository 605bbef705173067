// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/console_ui.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/ui/pager.h"
#include "app/ui/progress_text.h"
#include "app/ui/run_summary_text.h"
#include "app/ui/terminal_colour.h"
#include "app/ui/terminal_question.h"
#include "run/copy/copy_stage.h"
#include "run/escape_text.h"

namespace varevor {
namespace {

volatile std::sig_atomic_t interruptRequested = 0;
volatile std::sig_atomic_t receivedSignal = 0;
// A pipe the handler writes a byte into: its reading end becomes readable
// once a cancel signal has arrived, and stays so, so that a wait on a
// pager or a pipe can watch for the cancel beside its own descriptor.
int cancelWakeRead = -1;
int cancelWakeWrite = -1;

constexpr int kCancelSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A person reads a line that changes ten times a second; more only costs
// output (a run over 50000 names would otherwise redraw it thousands of
// times).
constexpr std::chrono::milliseconds kRedrawInterval{100};
// Stages shorter than this finish before an estimate of their end means
// anything.
constexpr std::chrono::seconds kEstimateAfter{2};

extern "C" void OnInterrupt(int signal) {
    receivedSignal = signal;
    interruptRequested = 1;
    const int savedErrno = errno;
    if (cancelWakeWrite >= 0) (void)!::write(cancelWakeWrite, "x", 1);
    errno = savedErrno;
}

void CloseCancelWake() {
    if (cancelWakeRead >= 0) ::close(cancelWakeRead);
    if (cancelWakeWrite >= 0) ::close(cancelWakeWrite);
    cancelWakeRead = -1;
    cancelWakeWrite = -1;
}

int TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
    return 80;
}

bool DumbTerminal() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::strcmp(term, "dumb") == 0;
}

// "about 45 s left", "about 3 min 05 s left", "about 1 h 02 min left".
std::string TimeLeft(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    char text[48];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "about %ld s left", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "about %ld min %02ld s left", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "about %ld h %02ld min left", whole / 3600,
                      (whole % 3600) / 60);
    }
    return text;
}

// Titles of the closing messages of a run that went well; --quiet keeps
// them back and says only what went wrong.
bool IsQuietTitle(std::string_view title) {
    return title == "Dry Run" ||
           (title.size() > 9 && title.substr(title.size() - 9) == " Complete");
}

}  // namespace

ConsoleUi::ConsoleUi(ConsoleOptions options)
    : options_(std::move(options)),
      terminal_(::isatty(STDERR_FILENO) == 1 && !options_.quiet),
      dumb_(DumbTerminal()) {}

ConsoleUi::~ConsoleUi() {
    EndProgressLine();
    if (handlerInstalled_) {
        for (const int signal : kCancelSignals) std::signal(signal, SIG_DFL);
        CloseCancelWake();
    }
}

void ConsoleUi::InstallInterruptHandler() {
    interruptRequested = 0;
    receivedSignal = 0;
    CloseCancelWake();
    int wake[2];
    // Non-blocking: the handler never waits on a full pipe.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        cancelWakeRead = wake[0];
        cancelWakeWrite = wake[1];
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal ends a wait for the y/N answer at once.
    for (const int signal : kCancelSignals) ::sigaction(signal, &action, nullptr);
    handlerInstalled_ = true;
}

int ConsoleUi::ReceivedSignal() const { return receivedSignal; }

bool ConsoleUi::StopRequested() { return interruptRequested != 0; }

void ConsoleUi::ShowMessage(std::string_view title, std::string_view text) {
    if (options_.quiet && IsQuietTitle(title)) return;
    EndProgressLine();
    const std::string shownTitle = EscapeForTerminal(title, false);
    std::string line = options_.colourMessages ? ColouredTitle(shownTitle) : shownTitle;
    line += ": ";
    line += EscapeForTerminal(text, true);
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

Answer ConsoleUi::Ask(std::string_view, std::string_view) {
    // The one question of a run is whether to show the report first.
    return options_.showReport ? Answer::Yes : Answer::No;
}

void ConsoleUi::ProcessEvents() {
    if (interruptRequested == 0) return;
    interruptRequested = 0;
    if (progressOpen_ && onCancel_) {
        const auto cancel = onCancel_;  // the handler discards the panel and this member
        cancel();
    }
}

void ConsoleUi::OpenProgressPanel(std::function<void()> onCancel) {
    progressOpen_ = true;
    onCancel_ = std::move(onCancel);
    status_.clear();
    caption_.clear();
    file_.clear();
    percent_.clear();
    item_ = 0;
    total_ = 0;
}

bool ConsoleUi::SetStatusText(std::string_view text) {
    if (!progressOpen_) return false;
    MarkStage(text);
    status_ = text;
    DrawProgressLine(true);
    return true;
}

bool ConsoleUi::ShowProgressFace(std::string_view caption) {
    if (!progressOpen_) return false;
    MarkStage(caption);
    caption_ = caption;
    file_.clear();
    percent_.clear();
    item_ = 0;
    total_ = 0;
    copiedBytes_ = 0;
    bytesReported_ = false;
    faceStart_ = Clock::now();
    DrawProgressLine(true);
    return true;
}

bool ConsoleUi::SetCurrentFile(std::string_view name) {
    if (!progressOpen_) return false;
    file_ = name;
    if (options_.verbose && caption_ == COPY_STAGE_CAPTION) {
        EndProgressLine();
        const std::string line = EscapeForTerminal(name, false) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    return true;
}

bool ConsoleUi::PlotProgressStep() { return progressOpen_; }

bool ConsoleUi::SetPercentText(std::string_view text) {
    if (!progressOpen_) return false;
    if (percent_ != text) {
        percent_ = text;
        // The first file of a pass shows its count at once.
        DrawProgressLine(item_ <= 1);
    }
    return true;
}

void ConsoleUi::SetItemCount(int item, int total) {
    item_ = item;
    total_ = total;
}

void ConsoleUi::AddCopiedBytes(std::uint64_t bytes) {
    copiedBytes_ += bytes;
    bytesReported_ = true;
    DrawProgressLine(false);
}

void ConsoleUi::DiscardProgressPanel() {
    if (progressOpen_) MarkStage({});
    progressOpen_ = false;
    onCancel_ = nullptr;
    EndProgressLine();
}

void ConsoleUi::ShowRunSummary(const RunSummary& summary) {
    // With the report, the summary follows it, right before the question.
    if (options_.showReport) {
        summary_ = summary;
        return;
    }
    PrintSummary(summary);
}

void ConsoleUi::PrintSummary(const RunSummary& summary) {
    if (options_.quiet) return;
    EndProgressLine();
    const std::string text =
        RunSummaryText(summary, SummaryContext{options_.dryRun, options_.mode, options_.settings});
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

ConsoleUi::ReportShown ConsoleUi::ShowReport(std::string_view text, std::string& pagerFailure) {
    if (::isatty(STDOUT_FILENO) == 1) {
        const std::string pager = PagerCommand();
        if (!pager.empty()) {
            const PagerOutcome outcome = ShowInPager(pager, text, cancelWakeRead);
            switch (outcome.result) {
                case PagerResult::Shown:
                    return ReportShown::Shown;
                case PagerResult::Cancelled:
                    return ReportShown::Cancelled;
                case PagerResult::Failed:
                    pagerFailure = "the pager \"" + pager + "\" " + outcome.failure;
                    return ReportShown::PagerFailed;
                case PagerResult::NotStarted:
                    break;
            }
        }
    }
    switch (WriteAllUnlessCancelled(STDOUT_FILENO, text, cancelWakeRead)) {
        case WriteResult::Written:
            return ReportShown::Shown;
        case WriteResult::Cancelled:
            return ReportShown::Cancelled;
        case WriteResult::Failed:
            break;
    }
    return ReportShown::WriteFailed;
}

ResultsButton ConsoleUi::RunResultsPanel(std::string_view reportText,
                                         const RunReports& /*reports*/) {
    EndProgressLine();
    // Written past stdio, so that a failure here is reported once, here,
    // and leaves nothing buffered to fail again at exit.
    std::fflush(stdout);
    std::string pagerFailure;
    std::string shown = EscapeForTerminal(reportText, true);
    if (options_.colourReport) shown = ColourWillCopy(shown);
    switch (ShowReport(shown, pagerFailure)) {
        case ReportShown::Shown:
            break;
        case ReportShown::Cancelled:
            // A signal stopped the report (and the pager): the run ends
            // with its code.
            return ResultsButton::Cancel;
        case ReportShown::WriteFailed: {
            const int error = errno;
            reportOutputFailed_ = true;
            ShowMessage("Error", std::string("could not write to standard output: ") +
                                     std::strerror(error) +
                                     " - the report was not shown, no files copied");
            return ResultsButton::Cancel;
        }
        case ReportShown::PagerFailed:
            // Nobody has read the report: nothing to ask about.
            reportOutputFailed_ = true;
            ShowMessage("Error", pagerFailure + " - the report was not shown, no files copied");
            return ResultsButton::Cancel;
    }
    // A signal while the pager had the terminal (SIGTERM, SIGHUP) still
    // cancels.
    if (receivedSignal != 0) return ResultsButton::Cancel;
    const RunSummary summary = summary_.value_or(RunSummary{});
    if (summary_) PrintSummary(*summary_);
    if (options_.continueAfterReport) return ResultsButton::Continue;
    // The question follows the report the user has read: a report that
    // went into a pipe or a file was read by no one yet (and a pager at the
    // end of the pipe would fight the question for the keyboard).
    if (::isatty(STDOUT_FILENO) != 1) {
        questionUnasked_ = true;
        ShowMessage("Error",
                    "the report went to a pipe or a file, not to the terminal, so nothing was "
                    "asked and no files were copied: --yes copies without asking");
        return ResultsButton::Cancel;
    }
    switch (AskOnTerminal(CopyQuestion(summary, options_.mode),
                          [] { return interruptRequested != 0; })) {
        case TerminalAnswer::Yes:
            return ResultsButton::Continue;
        case TerminalAnswer::No:
            declined_ = true;
            return ResultsButton::Cancel;
        case TerminalAnswer::NoTerminal:
            questionUnasked_ = true;
            ShowMessage("Error",
                        "there is no terminal to ask whether to copy: --yes answers the question "
                        "on the command line");
            return ResultsButton::Cancel;
        case TerminalAnswer::Interrupted:
            break;
    }
    return ResultsButton::Cancel;
}

void ConsoleUi::MarkStage(std::string_view stage) {
    if (!options_.timings) return;
    const auto now = Clock::now();
    if (!stage_.empty()) {
        EndProgressLine();
        const std::chrono::duration<double> took = now - stageStart_;
        std::fprintf(stderr, "Timing: %9.3f s  %s\n", took.count(),
                     EscapeForTerminal(stage_, false).c_str());
    }
    stage_ = stage;
    stageStart_ = now;
}

void ConsoleUi::ReportPeakMemory() {
    if (!options_.timings) return;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "Timing: peak memory %ld KiB\n", usage.ru_maxrss);
}

std::string ConsoleUi::ProgressText() const {
    if (caption_.empty()) return status_;
    std::string text = caption_;
    if (!percent_.empty()) text += "  " + percent_;
    const std::chrono::duration<double> elapsed = Clock::now() - faceStart_;
    if (total_ > 0) {
        text += "  " + std::to_string(item_) + " of " + std::to_string(total_);
        if (elapsed >= kEstimateAfter && item_ > 0 && item_ < total_) {
            text += "  " + TimeLeft(elapsed.count() * (total_ - item_) / item_);
        }
    }
    if (bytesReported_) text += "  " + TransferText(copiedBytes_, elapsed.count());
    if (!file_.empty()) text += "  " + file_;
    return text;
}

void ConsoleUi::DrawProgressLine(bool force) {
    if (!terminal_ || !progressOpen_) return;
    const auto now = Clock::now();
    if (!force && lineDrawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    std::string line = EscapeForTerminal(ProgressText(), false);
    const std::size_t width = static_cast<std::size_t>(TerminalWidth()) - 1;
    if (line.size() > width) line.resize(width);
    std::string out = "\r";
    if (dumb_) {
        // No escape sequences: blanks cover what the last line left.
        out += line;
        if (lineWidth_ > line.size()) out.append(lineWidth_ - line.size(), ' ');
    } else {
        out += "\033[K" + line;
    }
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    lineWidth_ = line.size();
    lineDrawn_ = true;
}

void ConsoleUi::EndProgressLine() {
    if (!lineDrawn_) return;
    if (dumb_) {
        std::fputs(("\r" + std::string(lineWidth_, ' ') + "\r").c_str(), stderr);
    } else {
        std::fputs("\r\033[K", stderr);
    }
    std::fflush(stderr);
    lineDrawn_ = false;
    lineWidth_ = 0;
}

}  // namespace varevor
