// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sorting run needs from whoever shows it: popups, the wait cursor,
// event processing (the only place a cancel can act), the progress panel
// and the results panel. The run's inputs come in its request. The desktop
// program, the command line and the tests each implement it; the run never
// knows which one it talks to.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_values.h"

namespace varevor {

enum class ResultsButton { Continue, Cancel };

struct RunContext;

// The run's reports for scripts and spreadsheets, made when asked for, so a
// results panel can offer to save them while the run waits on it. Either
// may be empty when there is no such report to offer.
struct RunReports {
    std::function<std::string()> json;
    std::function<std::string()> csv;
    // Why a report may not be saved at a path (inside the run's source or
    // destination, one of its files, no regular file); empty when it may.
    std::function<std::string(const std::string& path)> refusal;
    // What the run found that the user must know before anything is
    // copied (files beyond the table's capacity, art directories that could
    // not be read), one text each. Shown by a panel that says it shows them
    // (ResultsPanelShowsWarnings), else as messages before the panel.
    std::vector<std::string> warnings;
    // What the scan passed over (run/report/passed_over_text.h), without its
    // label; empty when it passed nothing over. The report's text ends with
    // it too, after a blank line.
    std::string passedOver;
    // A dry run: nothing can be copied from the panel, it can only be closed.
    bool dryRun = false;
    // The run the report is of (its settings and tables), for a panel that
    // explains a line: why its file was marked as it was, and its artwork.
    // Null when there is none.
    const RunContext* run = nullptr;
};

// The answer to a question: Cancel when the user leaves it without
// answering (Escape, the close box).
enum class Answer { Yes, No, Cancel };

class UiServices {
public:
    virtual ~UiServices() = default;

    // Popups. Both wait for the user.
    virtual void ShowMessage(std::string_view title, std::string_view text) = 0;
    virtual Answer Ask(std::string_view title, std::string_view text) = 0;

    virtual void SetWaitCursor(bool on) = 0;

    // Handles pending user input once. A cancel requested by the user runs the
    // progress panel's cancel handler from inside this call; a user interface
    // that runs the stages on a thread of their own may instead run it on its
    // thread at any time, so the handler only sets the cancel token and
    // discards the panel, which such an implementation allows from there.
    virtual void ProcessEvents() = 0;

    // The progress panel. Opening it installs it as a modal popup whose cancel
    // button calls onCancel. Every update returns false once the panel has been
    // discarded, which is how a stage notices a cancel.
    virtual void OpenProgressPanel(std::function<void()> onCancel) = 0;
    virtual bool SetStatusText(std::string_view text) = 0;
    // Switches to the progress face: clears the chart, hides the status text,
    // shows caption, current file, chart and percent text.
    virtual bool ShowProgressFace(std::string_view caption) = 0;
    virtual bool SetCurrentFile(std::string_view name) = 0;
    // One of the 1000 steps that fill the chart once.
    virtual bool PlotProgressStep() = 0;
    virtual bool SetPercentText(std::string_view text) = 0;
    // Which item of the current pass (1-based) of how many, for a display of
    // "n of N" beside the percent text. Showing it is optional.
    virtual void SetItemCount(int /*item*/, int /*total*/) {}
    // The bytes of a file the copy stage has just copied (links and clones
    // move none), for a display of the bytes so far and the rate. Showing
    // it is optional.
    virtual void AddCopiedBytes(std::uint64_t /*bytes*/) {}
    virtual void DiscardProgressPanel() = 0;

    // The run's figures, once every candidate has its result and before
    // anything is copied (or, on a dry run, instead of the copy). On the
    // report path it comes after results.txt is written and just before the
    // results panel. Showing it is optional.
    virtual void ShowRunSummary(const RunSummary& /*summary*/) {}

    // Shows the report on the results panel and waits for one of its buttons.
    // Returns Cancel when the panel cannot be shown. `reports` stay valid
    // until the call returns.
    virtual ResultsButton RunResultsPanel(std::string_view reportText,
                                          const RunReports& reports) = 0;
    // Whether RunResultsPanel shows RunReports::warnings itself; when it
    // does not, the run shows each of them as a "Warning" message first.
    virtual bool ResultsPanelShowsWarnings() const { return false; }

    // Whether the user asked to stop the copy-all command, which shows no
    // progress panel; asked after every file it copies. Without a way to ask
    // (the desktop program), never.
    virtual bool StopRequested() { return false; }
};

}  // namespace varevor
