// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A user interface for tests: records every call, answers popups from a
// script and can press the progress panel's cancel button at a chosen
// event-processing call.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run/user_interface.h"

namespace varevor {

class RecordingUi : public UiServices {
public:
    // Script.
    bool confirmAnswer = false;   // the answer to a question: Yes or No...
    bool cancelQuestion = false;  // ...or leave it unanswered (Cancel)
    ResultsButton resultsAnswer = ResultsButton::Continue;
    int cancelAtEventCall =
        0;                   // press cancel inside the n-th ProcessEvents call (1-based); 0: never
    int stopAtQuestion = 0;  // answer the n-th StopRequested call (1-based) with yes; 0: never
    // Called on the results panel, before it is answered, with the reports
    // it offers to save.
    std::function<void(const RunReports&)> atResults;

    // Record.
    std::vector<std::pair<std::string, std::string>> messages;  // (title, text)
    std::vector<std::pair<std::string, std::string>> confirms;  // questions asked
    std::vector<std::string> statuses;
    std::vector<std::string> captions;
    std::vector<std::string> currentFiles;
    std::vector<std::string> percents;
    std::vector<std::uint64_t> copiedBytes;  // one entry per AddCopiedBytes call
    std::vector<std::string> reportsShown;
    std::vector<RunSummary> summaries;
    std::size_t reportsShownAtSummary = 0;  // reports shown before the last summary
    std::size_t filesShownAtSummary = 0;    // current-file updates before the last summary
    int plotSteps = 0;
    int eventCalls = 0;
    int stopQuestions = 0;
    int progressOpened = 0;
    int progressDiscarded = 0;
    int failedUpdates = 0;  // panel updates refused because the panel was gone
    bool waitCursor = false;

    bool ProgressOpen() const { return progressOpen_; }

    void ShowMessage(std::string_view title, std::string_view text) override;
    Answer Ask(std::string_view title, std::string_view text) override;
    void SetWaitCursor(bool on) override { waitCursor = on; }
    void ProcessEvents() override;
    void OpenProgressPanel(std::function<void()> onCancel) override;
    bool SetStatusText(std::string_view text) override;
    bool ShowProgressFace(std::string_view caption) override;
    bool SetCurrentFile(std::string_view name) override;
    bool PlotProgressStep() override;
    bool SetPercentText(std::string_view text) override;
    void AddCopiedBytes(std::uint64_t bytes) override { copiedBytes.push_back(bytes); }
    void DiscardProgressPanel() override;
    void ShowRunSummary(const RunSummary& summary) override {
        summaries.push_back(summary);
        reportsShownAtSummary = reportsShown.size();
        filesShownAtSummary = currentFiles.size();
    }
    ResultsButton RunResultsPanel(std::string_view reportText, const RunReports& reports) override;
    bool StopRequested() override { return ++stopQuestions == stopAtQuestion; }

private:
    bool Update() {
        if (!progressOpen_) ++failedUpdates;
        return progressOpen_;
    }

    bool progressOpen_ = false;
    std::function<void()> onCancel_;
};

}  // namespace varevor
