// SPDX-License-Identifier: GPL-3.0-or-later
// varevor: the desktop program.

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "app/gui/main_window.h"
#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "app/version/version.h"
#include "settings/data_directory.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("varevor");
    QApplication::setApplicationVersion(QString::fromLatin1(varevor::kVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Pick the best dump of every game in a ROM directory and copy it.\n\n"
        "Data directory: varevor.dat (settings), varevor.log and results.txt live in the\n"
        "program's own directory when it can be written and the program is not installed\n"
        "in a system directory (such as /usr/bin); otherwise in $XDG_CONFIG_HOME/varevor\n"
        "(~/.config/varevor when XDG_CONFIG_HOME is not set). --data-dir names another.\n"
        "Help > About varevor shows the one in use.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(
        "data-dir",
        "Directory of varevor.dat, varevor.log and results.txt (default: see \"Data "
        "directory\" above).",
        "DIR");
    parser.addOption(dataDirOption);
    parser.process(app);

    const varevor::DataDirectoryChoice data =
        varevor::ResolveDataDirectory(varevor::PathBytes(parser.value(dataDirOption)));
    if (!data.error.empty()) {
        QMessageBox::critical(nullptr, "Error", QString::fromStdString(data.error));
        return 2;
    }

    varevor::QtUi ui;
    varevor::MainWindow window(ui, data.directory);
    window.LoadSettings();
    window.show();
    return app.exec();
}
