// SPDX-License-Identifier: GPL-3.0-or-later
// varevor: the desktop program.

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <string_view>

#include "app/gui/main_window.h"
#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "app/version/version.h"
#include "settings/data_directory.h"

namespace {

// True when the arguments only ask for the help or the version text, which
// must print without a display (a terminal, a man page generator, a script).
bool AsksForTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-v" || arg == "--version") {
            return true;
        }
    }
    return false;
}

void DescribeCommandLine(QCommandLineParser& parser, const QCommandLineOption& dataDirOption) {
    parser.setApplicationDescription(
        "Pick the best dump of every game in a ROM directory and copy it.\n\n"
        "Data directory: varevor.dat (settings), varevor.conf (window places, recent\n"
        "directories), varevor.log and results.txt live in the program's own directory\n"
        "when it can be written and the program is not installed in a system directory\n"
        "(such as /usr/bin); otherwise in $XDG_CONFIG_HOME/varevor (~/.config/varevor\n"
        "when XDG_CONFIG_HOME is not set). --data-dir names another.\n"
        "Help > About varevor shows the one in use.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(dataDirOption);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName("varevor");
    QCoreApplication::setApplicationVersion(QString::fromLatin1(varevor::kVersion));
    const QCommandLineOption dataDirOption(
        "data-dir",
        "Directory of varevor.dat, varevor.log and results.txt (default: see \"Data "
        "directory\" above).",
        "DIR");
    if (AsksForTextOnly(argc, argv)) {
        // No display needed: process() prints the text and exits. (When
        // "--help" was only the value of --data-dir, it returns and the
        // program starts as usual.)
        QCoreApplication textOnly(argc, argv);
        QCommandLineParser parser;
        DescribeCommandLine(parser, dataDirOption);
        parser.process(textOnly);
    }

    QApplication app(argc, argv);
    QCommandLineParser parser;
    DescribeCommandLine(parser, dataDirOption);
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
