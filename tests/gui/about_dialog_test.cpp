// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, opened from the Help menu, and the program's icon on the
// main window.

#include "app/gui/about_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextDocument>

#include "app/version/version.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

QString PlainText(const QLabel& label) {
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

class AboutDialogTest : public GuiTest {};

TEST_F(AboutDialogTest, HelpMenuOpensAboutBoxWithVersionLicenceQtAndDataDirectory) {
    StartWindow();
    QMenu* help = MainChild<QMenu>("helpMenu");
    QAction* about = MainChild<QAction>("aboutAction");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(window->menuBar()->actions().contains(help->menuAction()));
    EXPECT_TRUE(help->actions().contains(about));

    QString shown;
    bool closed = false;
    OnDialog("AboutDialog", [&](QDialog& dialog) {
        const QLabel* text = Find<QLabel>(dialog, "aboutTextLabel");
        if (text != nullptr) shown = PlainText(*text);
        auto* buttons = Find<QDialogButtonBox>(dialog, "closeButtonBox");
        if (buttons == nullptr) return;
        Click(buttons->button(QDialogButtonBox::Close));
        closed = !dialog.isVisible() && dialog.result() == QDialog::Rejected;
    });
    about->trigger();

    EXPECT_EQ(dialogsShown, std::vector<QString>{"AboutDialog"});
    EXPECT_TRUE(shown.contains(QStringLiteral("varevor ") + varevor::kVersion))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("GNU General Public License, version 3 or later"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("GPL-3.0-or-later")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Copyright (c) 2022, unexpectedpanda")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("BSD 3-Clause License")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Qt ") + qVersion())) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromStdString(data.string()))) << shown.toStdString();
    EXPECT_TRUE(closed);
}

TEST_F(AboutDialogTest, DataDirectoryIsShownLiterallyWhateverCharactersItHas) {
    const fs::path odd = "/srv/R&D <roms> \"best\"/Jeux vidéo";
    varevor::AboutDialog dialog(odd);
    const QLabel* text = Find<QLabel>(dialog, "aboutTextLabel");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(PlainText(*text).contains(QString::fromStdString(odd.string())))
        << PlainText(*text).toStdString();
}

TEST_F(AboutDialogTest, WindowIconIsTheProgramsOwnMark) {
    StartWindow();
    const QImage icon = window->windowIcon().pixmap(64, 64).toImage();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    struct Point {
        const char* what;
        int x;
        int y;
        QColor expected;
    };
    const QColor blue(0x2e, 0x6b, 0x8a);
    const Point points[] = {
        {"outside the rounded square", 1, 1, QColor(0, 0, 0, 0)},
        {"the square left of the V", 9, 32, blue},
        {"the left stroke of the V", 21, 20, Qt::white},
        {"the notch between the strokes", 32, 28, blue},
        {"the foot of the V", 32, 44, Qt::white},
    };
    for (const Point& point : points) {
        SCOPED_TRACE(point.what);
        const QColor actual = icon.pixelColor(point.x, point.y);
        EXPECT_EQ(actual.alpha(), point.expected.alpha());
        if (point.expected.alpha() != 0) {
            EXPECT_EQ(actual.rgb(), point.expected.rgb());
        }
    }
}

}  // namespace
}  // namespace varevor_gui_test
