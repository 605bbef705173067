// varevor: the desktop program.

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "app/gui/main_window.h"
#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "settings/data_directory.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("varevor");
    QApplication::setApplicationVersion(VAREVOR_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Pick the best dump of every game in a ROM directory and copy it.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(
        "data-dir",
        "Directory of varevor.dat, varevor.log and results.txt (default: the program's directory, "
        "or $XDG_CONFIG_HOME/varevor when that cannot be written).",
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
