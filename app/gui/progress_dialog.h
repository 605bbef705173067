// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress panel of a run: a status line, then, during a pass over the
// files, a caption, the current file, a bar that 1000 steps fill once and
// the percent text, the time the pass has left once that can be told, and
// "n of N"; while files are copied, the bytes written and the rate. Cancel (or Escape, or the close
// box) cancels the run.

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;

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
    void SetItemCount(int item, int total);
    // The bytes the copy has written so far, with the rate since the
    // copy's face was shown: "1.2 GiB  45.3 MiB/s".
    void SetCopiedBytes(quint64 bytes);

    QString status() const;
    QString currentFile() const;
    QString remaining() const;
    QString itemCount() const;
    QString transfer() const;
    int plotted() const;

    void reject() override;  // Escape and the close box act as Cancel

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Cancel();
    void ShowElided(QLabel* label, const QString& text);

    std::unique_ptr<Ui::ProgressDialog> ui_;
    std::function<void()> onCancel_;
    QElapsedTimer passTime_;  // since the progress face was shown
    QString status_;
    QString currentFile_;
};

// "About 12 s left" for a pass that has done `done` of `total` steps in
// elapsedMs; empty while too little is done to tell (under two seconds or
// under 2% of the pass).
QString RemainingText(qint64 elapsedMs, int done, int total);

}  // namespace varevor
