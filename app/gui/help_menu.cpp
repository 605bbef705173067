// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/help_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "run/report/debug_log.h"

namespace varevor {

QString ManualPath() {
    QStringList candidates = {QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/doc/varevor/README.md"))};
#ifdef VAREVOR_INSTALLED_DOC_DIR
    candidates << QStringLiteral(VAREVOR_INSTALLED_DOC_DIR "/README.md");
#endif
#ifdef VAREVOR_SOURCE_DIR
    candidates << QStringLiteral(VAREVOR_SOURCE_DIR "/README.md");
#endif
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return {};
}

void OpenManual(QtUi& ui) {
    const QString manual = ManualPath();
    if (manual.isEmpty()) {
        ui.ShowMessage("Error",
                       "The manual (README.md) was not found beside the program; \"man varevor\" "
                       "shows its options\n");
        return;
    }
    ui.OpenUrl(QUrl::fromLocalFile(manual));
}

void OpenDataDirectory(QtUi& ui, const std::filesystem::path& dataDirectory) {
    ui.OpenUrl(QUrl::fromLocalFile(PathText(dataDirectory.string())));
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
