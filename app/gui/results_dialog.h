// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results panel: the report as a table of games and their files that
// sorts by any column, the counts of what the run decided and its warnings
// at the top, filters that find a game's files and the files of one
// result, why the selected line got its mark, and the artwork that gave the
// selected file its art points.
// Under the counts stands what the scan passed over, when it passed
// anything over.
// Continue copies, Cancel ends the run; a dry run's panel can only be
// closed. Enter in the filter only filters: no button is the default.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/art_files.h"
#include "run/user_interface.h"

namespace Ui {
class ResultsDialog;
}

namespace varevor {

class QtUi;
class ResultsTableModel;

class ResultsDialog : public QDialog {
    Q_OBJECT
public:
    // `reports` must stay valid while the dialog is open.
    ResultsDialog(QtUi& ui, QWidget* parent, QByteArray report, RunReports reports);
    ~ResultsDialog() override;

    // The art files shown for the selected line, for tests.
    const std::vector<ArtFile>& artFiles() const { return artFiles_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the candidate tables still hold the run this report is of.
    bool ReportIsOfTheTables() const;
    void ShowCounts();
    // The warnings' count and first line, and every warning in a view of a
    // few lines under them that the details button shows and hides.
    void ShowWarnings();
    void ShowWarningDetails(bool shown);
    // The view of the warnings: as high as their lines, up to a bound.
    void SizeWarningDetails(int lineCount);
    // The table over the model: its column widths and its sorting.
    void SetUpTable();
    // Opens every game of the table when it shows few enough files.
    void OpenGames();
    // Shows the files the filter text and the result choice keep.
    void ApplyFilter();
    // Why the line's file (a game's: its chosen file) got its mark, and
    // its artwork.
    void ShowLine(const QModelIndex& index);
    // Why a candidate got its mark, and its game by the clone lists.
    QString Explanation(int candidate) const;
    // Each line's game group by the run's clone lists, in the list's
    // tooltips; and the line naming a candidate's group under its reason.
    void ShowGroups();
    QString GroupLine(int candidate) const;
    void ShowArtOfCandidate(int candidate);
    void ShowArtFile(int index);
    void ScaleArt();
    void SizeArtPane();
    // Asks for a file name and writes the report `make` gives there;
    // `kind` is "JSON" or "CSV".
    void SaveReport(const QString& kind, const std::function<std::string()>& make);

    QtUi& qtUi_;
    RunReports reports_;
    QString saveDirectory_;  // where the last report went, suggested for the next
    std::unique_ptr<Ui::ResultsDialog> ui_;
    ResultsTableModel* model_ = nullptr;
    bool ofTables_ = false;
    std::vector<ArtFile> artFiles_;
    QImage art_;
};

}  // namespace varevor
