// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recording_ui.h"

namespace varevor {

void RecordingUi::ShowMessage(std::string_view title, std::string_view text) {
    messages.emplace_back(title, text);
}

// The question is recorded whatever the reply, and cancelQuestion wins over confirmAnswer.
Answer RecordingUi::Ask(std::string_view title, std::string_view text) {
    confirms.emplace_back(title, text);
    if (cancelQuestion) return Answer::Cancel;
    return confirmAnswer ? Answer::Yes : Answer::No;
}

// The count goes up before the comparison, so from a count of 0 a cancelAtEventCall of 3 cancels
// during the third call. The match is exact: if no panel is open at that call, later calls with
// higher counts do not make up for it.
void RecordingUi::ProcessEvents() {
    ++eventCalls;
    if (eventCalls == cancelAtEventCall && progressOpen_ && onCancel_) {
        const auto cancel = onCancel_;  // the handler discards the panel and this member
        cancel();
    }
}

void RecordingUi::OpenProgressPanel(std::function<void()> onCancel) {
    ++progressOpened;
    progressOpen_ = true;
    onCancel_ = std::move(onCancel);
}

// When Update() returns false, the text is not recorded and the caller gets that false; the other
// progress setters follow the same rule.
bool RecordingUi::SetStatusText(std::string_view text) {
    if (!Update()) return false;
    statuses.emplace_back(text);
    return true;
}

bool RecordingUi::ShowProgressFace(std::string_view caption) {
    if (!Update()) return false;
    captions.emplace_back(caption);
    return true;
}

bool RecordingUi::SetCurrentFile(std::string_view name) {
    if (!Update()) return false;
    currentFiles.emplace_back(name);
    return true;
}

bool RecordingUi::PlotProgressStep() {
    if (!Update()) return false;
    ++plotSteps;
    return true;
}

bool RecordingUi::SetPercentText(std::string_view text) {
    if (!Update()) return false;
    percents.emplace_back(text);
    return true;
}

// Discarding twice counts once, and dropping the handler keeps ProcessEvents from calling it after
// the panel is gone.
void RecordingUi::DiscardProgressPanel() {
    if (progressOpen_) ++progressDiscarded;
    progressOpen_ = false;
    onCancel_ = nullptr;
}

ResultsButton RecordingUi::RunResultsPanel(std::string_view reportText, const RunReports& reports) {
    reportsShown.emplace_back(reportText);
    // Runs before resultsAnswer is read, so the hook can still change the button returned.
    if (atResults) atResults(reports);
    return resultsAnswer;
}

}  // namespace varevor
