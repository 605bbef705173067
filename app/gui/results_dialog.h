#pragma once
// The results panel: the report in a fixed-width font, Continue to copy and
// Cancel to end the run.

#include <QDialog>
#include <memory>

namespace Ui {
class ResultsDialog;
}

namespace varevor {

class ResultsDialog : public QDialog {
    Q_OBJECT
public:
    ResultsDialog(QWidget* parent, const QString& report);
    ~ResultsDialog() override;

private:
    std::unique_ptr<Ui::ResultsDialog> ui_;
};

}  // namespace varevor
