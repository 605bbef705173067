// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/help_menu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/gui/data_directory_dialog.h"
#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "run/report/debug_log.h"

namespace varevor {

QString ManualPath(const QString& programDirectory) {
    // The installed layout beside the program first, so that an installed
    // program opens its own manual; then the source tree's, for a program
    // run from its build tree; then the directory the build installs to.
    QStringList candidates = {
        QDir(programDirectory).filePath(QStringLiteral("../share/doc/varevor/manual.md"))};
#ifdef VAREVOR_SOURCE_DIR
    candidates << QStringLiteral(VAREVOR_SOURCE_DIR "/docs/manual.md");
#endif
#ifdef VAREVOR_INSTALLED_DOC_DIR
    candidates << QStringLiteral(VAREVOR_INSTALLED_DOC_DIR "/manual.md");
#endif
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return {};
}

QString ManualPath() { return ManualPath(QCoreApplication::applicationDirPath()); }

void OpenManual(QtUi& ui) {
    const QString manual = ManualPath();
    if (manual.isEmpty()) {
        ui.ShowMessage("Error",
                       "The manual (manual.md) was not found beside the program; \"man varevor\" "
                       "shows its options\n");
        return;
    }
    ui.OpenUrl(QUrl::fromLocalFile(manual));
}

void OpenDataDirectory(QtUi& ui, const std::filesystem::path& dataDirectory) {
    // Over the window the menu belongs to.
    DataDirectoryDialog dialog(ui, dataDirectory, QApplication::activeWindow());
    ui.RunModal(dialog);
}

void OpenLastLog(QtUi& ui, const std::filesystem::path& dataDirectory) {
    const std::filesystem::path log = dataDirectory / DEBUG_LOG_FILE_NAME;
    std::error_code error;
    if (!std::filesystem::is_regular_file(log, error)) {
        ui.ShowMessage("Error",
                       "No run has written its log yet: " + log.string() + " does not exist\n");
        return;
    }
    ui.OpenUrl(QUrl::fromLocalFile(PathText(log.string())));
}

}  // namespace varevor
