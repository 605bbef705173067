// SPDX-License-Identifier: GPL-3.0-or-later
// The widget tests need a QApplication for their whole run; without a
// display they use the offscreen platform on a screen of VAREVOR_TEST_SCREEN
// ("1366x768", or "1920x1080@1.5" for 150% scaling; 1920x1080 when unset),
// with window frames, and run with HOME and the XDG directories in a
// temporary directory of their own, so that neither the program nor Qt
// (file dialogs, caches) writes into the user's home.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

std::filesystem::path MakePrivateDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varevor-gui-main-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Sets up the offscreen screen; false when VAREVOR_TEST_SCREEN cannot be read.
bool ConfigureOffscreenScreen(const std::filesystem::path& directory) {
    const QString wanted = qEnvironmentVariableIsEmpty("VAREVOR_TEST_SCREEN")
                               ? QStringLiteral("1920x1080")
                               : qEnvironmentVariable("VAREVOR_TEST_SCREEN");
    const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)(?:@([0-9.]+))?$"));
    const QRegularExpressionMatch match = form.match(wanted);
    if (!match.hasMatch()) return false;
    const std::filesystem::path config = directory / "screen.json";
    std::ofstream out(config);
    out << "{ \"windowFrameMargins\": true, \"screens\": [ { \"name\": \"screen\", \"x\": 0, "
           "\"y\": 0, \"width\": "
        << match.captured(1).toStdString() << ", \"height\": " << match.captured(2).toStdString()
        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n";
    out.close();
    if (!out) return false;
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    if (!match.captured(3).isEmpty()) qputenv("QT_SCALE_FACTOR", match.captured(3).toUtf8());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path privateDirectory = MakePrivateDirectory();
    if (privateDirectory.empty()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    for (const auto& [variable, below] : {std::pair{"HOME", "home"},
                                          {"XDG_CONFIG_HOME", "config"},
                                          {"XDG_CACHE_HOME", "cache"},
                                          {"XDG_DATA_HOME", "share"},
                                          {"XDG_STATE_HOME", "state"}}) {
        qputenv(variable, QByteArray((privateDirectory / below).c_str()));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !ConfigureOffscreenScreen(privateDirectory)) {
        std::fprintf(stderr, "VAREVOR_TEST_SCREEN is not WIDTHxHEIGHT[@SCALE]\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(privateDirectory, ignored);
    return result;
}
