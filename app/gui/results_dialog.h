// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results panel: the report line by line in a fixed-width font, the
// counts of what the run decided at the top, a filter that finds a game's
// files, and the artwork that gave the selected file its art points.
// Continue copies, Cancel ends the run.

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
class ReportLinesModel;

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
    void ShowCounts();
    void ApplyFilter(const QString& text);
    void ShowArtOfRow(int row);
    void ShowArtFile(int index);
    void ScaleArt();
    // Asks for a file name and writes the report `make` gives there;
    // `kind` is "JSON" or "CSV".
    void SaveReport(const QString& kind, const std::function<std::string()>& make);

    QtUi& qtUi_;
    RunReports reports_;
    QString saveDirectory_;  // where the last report went, suggested for the next
    std::unique_ptr<Ui::ResultsDialog> ui_;
    ReportLinesModel* model_ = nullptr;
    std::vector<ArtFile> artFiles_;
    QImage art_;
};

}  // namespace varevor
