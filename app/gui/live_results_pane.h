// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options panel's live results: per game of the source directory the
// file the edited tables would choose and its points, the games whose
// winner differs from what the stored settings choose marked and counted,
// and a filter box. It lists the directories once when opened and only
// scores and selects again after an edit; it never writes anything.

#include <QWidget>

#include "app/panels/live_results.h"

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTreeView;

namespace varevor {

class LiveGamesModel;

class LiveResultsPane : public QWidget {
    Q_OBJECT
public:
    explicit LiveResultsPane(QWidget* parent);
    ~LiveResultsPane() override;

    // Lists the source directory and the art directories and works out what
    // the stored settings choose; without a readable source directory the
    // pane says why and shows nothing else.
    // `scan`: the main window's subfolders, game folders and archives, as
    // the run takes them; `leaveOut` (the destination) is never walked.
    void Open(const std::string& source, const SelectionSettings& stored,
              const ScanOptions& scan = {}, const std::string& leaveOut = std::string());
    // Shows what the edited settings choose.
    void Update(const SelectionSettings& edited);
    // The clone-list choice the run would take; from the next Open, a
    // game's regional titles are one game here too.
    void SetFileLimit(int limit) { results_.SetFileLimit(limit); }
    void SetCloneListSetting(const CloneListSetting& setting,
                             const std::filesystem::path& dataDirectory) {
        results_.SetCloneListSetting(setting, dataDirectory);
    }

    QLabel* headline() const { return headline_; }
    QLineEdit* filterEdit() const { return filter_; }
    QTreeView* gamesView() const { return view_; }
    // The games shown (after the filter) and the text of one of their cells.
    int shownGames() const;
    QString ShownText(int row, int column) const;
    bool ShownChanged(int row) const;

private:
    LiveResults results_;
    QLabel* headline_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTreeView* view_ = nullptr;
    LiveGamesModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};

}  // namespace varevor
