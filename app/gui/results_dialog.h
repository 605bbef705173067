// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results panel: the report line by line in a fixed-width font, the
// counts of what the run decided at the top, a filter that finds a game's
// files, and the artwork that gave the selected file its art points.
// Continue copies, Cancel ends the run.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

#include "app/gui/art_files.h"

namespace Ui {
class ResultsDialog;
}

namespace varevor {

class ReportLinesModel;

class ResultsDialog : public QDialog {
    Q_OBJECT
public:
    ResultsDialog(QWidget* parent, QByteArray report);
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

    std::unique_ptr<Ui::ResultsDialog> ui_;
    ReportLinesModel* model_ = nullptr;
    std::vector<ArtFile> artFiles_;
    QImage art_;
};

}  // namespace varevor
