// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/console_ui.h"

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "run/escape_text.h"

namespace varevor {
namespace {

volatile std::sig_atomic_t interruptRequested = 0;
volatile std::sig_atomic_t receivedSignal = 0;

constexpr int kCancelSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterrupt(int signal) {
    receivedSignal = signal;
    interruptRequested = 1;
}

int TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
    return 80;
}

}  // namespace

ConsoleUi::ConsoleUi(ConsoleOptions options)
    : options_(std::move(options)), terminal_(::isatty(STDERR_FILENO) == 1) {}

ConsoleUi::~ConsoleUi() {
    EndProgressLine();
    if (handlerInstalled_) {
        for (const int signal : kCancelSignals) std::signal(signal, SIG_DFL);
    }
}

void ConsoleUi::InstallInterruptHandler() {
    interruptRequested = 0;
    receivedSignal = 0;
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
    EndProgressLine();
    std::string line = EscapeForTerminal(title, false);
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
}

bool ConsoleUi::SetStatusText(std::string_view text) {
    if (!progressOpen_) return false;
    MarkStage(text);
    status_ = text;
    DrawProgressLine();
    return true;
}

bool ConsoleUi::ShowProgressFace(std::string_view caption) {
    if (!progressOpen_) return false;
    MarkStage(caption);
    caption_ = caption;
    file_.clear();
    percent_.clear();
    DrawProgressLine();
    return true;
}

bool ConsoleUi::SetCurrentFile(std::string_view name) {
    if (!progressOpen_) return false;
    file_ = name;
    return true;
}

bool ConsoleUi::PlotProgressStep() { return progressOpen_; }

bool ConsoleUi::SetPercentText(std::string_view text) {
    if (!progressOpen_) return false;
    if (percent_ != text) {
        percent_ = text;
        DrawProgressLine();
    }
    return true;
}

void ConsoleUi::DiscardProgressPanel() {
    if (progressOpen_) MarkStage({});
    progressOpen_ = false;
    onCancel_ = nullptr;
    EndProgressLine();
}

ResultsButton ConsoleUi::RunResultsPanel(std::string_view reportText,
                                         const RunReports& /*reports*/) {
    EndProgressLine();
    std::cout << EscapeForTerminal(reportText, true);
    std::cout.flush();
    if (options_.continueAfterReport) return ResultsButton::Continue;
    if (::isatty(STDIN_FILENO) != 1) return ResultsButton::Cancel;
    std::fputs("Copy the files marked WILL COPY? [y/N] ", stderr);
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return ResultsButton::Cancel;
    return (answer == "y" || answer == "Y" || answer == "yes") ? ResultsButton::Continue
                                                             : ResultsButton::Cancel;
}

void ConsoleUi::MarkStage(std::string_view stage) {
    if (!options_.timings) return;
    const auto now = std::chrono::steady_clock::now();
    if (!stage_.empty()) {
        EndProgressLine();
        const std::chrono::duration<double> took = now - stageStart_;
        std::fprintf(stderr, "Timing: %9.3f s  %s\n", took.count(), EscapeForTerminal(stage_, false).c_str());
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

void ConsoleUi::DrawProgressLine() {
    if (!terminal_ || !progressOpen_) return;
    std::string line = EscapeForTerminal(
        caption_.empty() ? status_ : caption_ + "  " + percent_ + "  " + file_, false);
    const std::size_t width = static_cast<std::size_t>(TerminalWidth()) - 1;
    if (line.size() > width) line.resize(width);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    lineDrawn_ = true;
}

void ConsoleUi::EndProgressLine() {
    if (!lineDrawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    lineDrawn_ = false;
}

}  // namespace varevor
