// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress panel of a run: a status line, then, during a pass over the
// files, a caption, the current file, a bar that 1000 steps fill once and
// the percent text. Cancel (or Escape, or the close box) cancels the run.

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class ProgressDialog;
}

namespace varevor {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog(QWidget* parent, std::function<void()> onCancel);
    ~ProgressDialog() override;

    void SetStatus(const QString& text);
    void ShowProgressFace(const QString& caption);
    void SetCurrentFile(const QString& name);
    void PlotStep();
    void PlotSteps(int steps);
    void SetPercent(const QString& text);

    QString status() const;
    int plotted() const;

    void reject() override;  // Escape and the close box act as Cancel

private:
    void Cancel();

    std::unique_ptr<Ui::ProgressDialog> ui_;
    std::function<void()> onCancel_;
};

}  // namespace varevor
