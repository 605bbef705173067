// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's user interface: messages on stderr as "Title: text",
// progress as one updating line on stderr when it is a terminal, popups
// answered by command-line flags or, on a terminal, by a y/N prompt, and
// Ctrl-C, SIGTERM and SIGHUP acting as the progress panel's cancel button.
// Control characters in what it prints (file names can hold them) are shown
// as escapes, so that nothing printed can move the cursor or drive the
// terminal.

#include <chrono>
#include <cstdio>
#include <string>

#include "run/user_interface.h"

namespace varevor {

struct ConsoleOptions {
    std::string source;
    std::string destination;
    bool showReport = false;         // the answer to the results question
    bool continueAfterReport = false;  // --yes: copy after the report without asking
    bool timings = false;              // print how long every stage took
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
    void DiscardProgressPanel() override;
    ResultsButton RunResultsPanel(std::string_view reportText, const RunReports& reports) override;
    bool StopRequested() override;
    std::string SourceDirectory() override { return options_.source; }
    std::string DestinationDirectory() override { return options_.destination; }

    // With timings on: prints the peak memory of the process so far.
    void ReportPeakMemory();

private:
    void DrawProgressLine();
    void MarkStage(std::string_view stage);
    void EndProgressLine();

    ConsoleOptions options_;
    bool terminal_ = false;
    bool progressOpen_ = false;
    bool lineDrawn_ = false;
    bool handlerInstalled_ = false;
    std::function<void()> onCancel_;
    std::string status_;
    std::string caption_;
    std::string file_;
    std::string percent_;
    std::string stage_;
    std::chrono::steady_clock::time_point stageStart_;
};

}  // namespace varevor
