// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: the program's version, its licence, the Qt it runs on and
// the data directory that holds its settings, log and report.

#include <QDialog>
#include <QString>
#include <filesystem>

namespace varevor {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const std::filesystem::path& dataDirectory, QWidget* parent = nullptr);
};

// The box's text, rich text with the data directory escaped.
QString AboutText(const std::filesystem::path& dataDirectory);

}  // namespace varevor
