// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's user interface: messages on stderr as "Title: text",
// progress as one updating line on stderr when it is a terminal, the run's
// summary on stderr before the copy, the report on stdout (through a pager
// on a terminal), the question before the copy on the terminal itself,
// answered there or by a command-line flag, and Ctrl-C, SIGTERM and SIGHUP
// acting as the progress panel's cancel button. Control characters in what
// it prints (file names can hold them) are shown as escapes, so that
// nothing printed can move the cursor or drive the terminal.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/transfer_mode.h"
#include "run/user_interface.h"

namespace varevor {

struct ConsoleOptions {
    std::string source;
    std::string destination;
    bool showReport = false;           // the answer to the results question
    bool continueAfterReport = false;  // --yes: copy after the report without asking
    bool timings = false;              // print how long every stage took
    bool quiet = false;  // no progress line, no summary, no closing message of a run that went well
    bool verbose = false;  // name every file as the copy stage puts it in place
    bool dryRun = false;
    TransferMode mode = TransferMode::Copy;  // for the summary's words
    std::string settings;                    // which settings the run used, for the summary
    bool colourMessages = false;             // colour on stderr: the titles Error and Warning
    bool colourReport = false;               // colour on stdout: the report's WILL COPY
};

class ConsoleUi : public UiServices {
public:
    explicit ConsoleUi(ConsoleOptions options);
    ~ConsoleUi() override;

    // Routes SIGINT, SIGTERM and SIGHUP to the cancel button for the
    // lifetime of this object.
    void InstallInterruptHandler();
    // The last of those signals that arrived; 0 when none did.
    int ReceivedSignal() const;
    // Whether the question before the copy was answered no.
    bool Declined() const { return declined_; }
    // Whether the report could not be shown: stdout did not take it, or the
    // pager failed (nothing was copied).
    bool ReportOutputFailed() const { return reportOutputFailed_; }
    // Whether the question could not be asked: no terminal, or the report
    // went somewhere else than the terminal (nothing was copied).
    bool QuestionUnasked() const { return questionUnasked_; }

    void ShowMessage(std::string_view title, std::string_view text) override;
    Answer Ask(std::string_view title, std::string_view text) override;
    void SetWaitCursor(bool) override {}
    void ProcessEvents() override;
    void OpenProgressPanel(std::function<void()> onCancel) override;
    bool SetStatusText(std::string_view text) override;
    bool ShowProgressFace(std::string_view caption) override;
    bool SetCurrentFile(std::string_view name) override;
    bool PlotProgressStep() override;
    bool SetPercentText(std::string_view text) override;
    void SetItemCount(int item, int total) override;
    void AddCopiedBytes(std::uint64_t bytes) override;
    void DiscardProgressPanel() override;
    void ShowRunSummary(const RunSummary& summary) override;
    ResultsButton RunResultsPanel(std::string_view reportText, const RunReports& reports) override;
    bool StopRequested() override;

    // With timings on: prints the peak memory of the process so far.
    void ReportPeakMemory();

private:
    using Clock = std::chrono::steady_clock;

    // Redraws the progress line; unless forced (a new stage), at most about
    // ten times a second.
    void DrawProgressLine(bool force);
    std::string ProgressText() const;
    void MarkStage(std::string_view stage);
    void EndProgressLine();
    void PrintSummary(const RunSummary& summary);
    enum class ReportShown { Shown, WriteFailed, PagerFailed, Cancelled };
    // The report on stdout, through the pager on a terminal. WriteFailed
    // leaves errno set; PagerFailed names the pager and how it failed in
    // `pagerFailure`. A cancel signal stops the writing and the pager.
    ReportShown ShowReport(std::string_view text, std::string& pagerFailure);

    ConsoleOptions options_;
    bool terminal_ = false;  // a progress line may be drawn on stderr
    bool dumb_ = false;      // TERM=dumb: no escape sequences
    bool progressOpen_ = false;
    bool lineDrawn_ = false;
    std::size_t lineWidth_ = 0;  // columns the drawn line takes
    Clock::time_point lastDraw_;
    bool handlerInstalled_ = false;
    bool declined_ = false;
    bool reportOutputFailed_ = false;
    bool questionUnasked_ = false;
    std::function<void()> onCancel_;
    std::string status_;
    std::string caption_;
    std::string file_;
    std::string percent_;
    int item_ = 0;
    int total_ = 0;
    std::uint64_t copiedBytes_ = 0;  // of the progress face shown
    bool bytesReported_ = false;     // the face's stage reports bytes
    Clock::time_point faceStart_;
    std::optional<RunSummary> summary_;  // held back until the report has been shown
    std::string stage_;
    Clock::time_point stageStart_;
};

}  // namespace varevor
