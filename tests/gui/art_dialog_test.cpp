// SPDX-License-Identifier: GPL-3.0-or-later
// The art dialog, opened from the main window: what it shows and stores,
// the rule against a directory enabled twice, the browse buttons, rows that
// switch on when given a directory, and the warning about directories that
// cannot be read.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUrl>
#include <cstdio>

#include "engine/settings_model.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

using varevor::ART_DIRS;

const QString kDuplicateDirectory =
    "Two or more of the same art directory have been enabled.  Please do not include "
    "duplicates.\n";

constexpr int kEnabled = 11;
constexpr int kDirectory = 12;
constexpr int kPoints = 13;

template <typename T>
T* Cell(QDialog& dialog, int code, int row) {
    return Find<T>(dialog, QStringLiteral("cell_%1_%2").arg(code).arg(row));
}

QPushButton* BrowseButton(QDialog& dialog, int row) {
    return Find<QPushButton>(dialog, QStringLiteral("browseArtButton%1").arg(row + 1));
}

void SetArtDirectory(varevor::ArtSettings& art, int row, const std::string& directory) {
    std::snprintf(art.artDirectory[row], varevor::NAME_FIELD_LEN, "%s", directory.c_str());
}

// Turns a row on and types its directory.
// (Typing alone would switch it on as well.)
void EnableRow(QDialog& dialog, int row, const QString& directory) {
    Click(Cell<QCheckBox>(dialog, kEnabled, row));
    Retype(Cell<QLineEdit>(dialog, kDirectory, row), directory);
}

class ArtDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        StartWindow();
        messages.clear();
    }

    void WithArt(std::function<void(QDialog&)> body) {
        WithDialog("artButton", "ArtDialog", std::move(body));
    }

    // The art settings the window holds, which the art button opens.
    varevor::ArtSettings& Art() { return settings().selection.artOptionStruct; }

    // An art directory that exists, so that Accept has nothing to warn of.
    QString Dir(const std::string& name) const {
        return QString::fromStdString(folder.Make("art/" + name).string());
    }
};

TEST_F(ArtDialogTest, EveryRowShowsItsOwnSettingsAndAcceptStoresThePanel) {
    for (int row = 0; row < ART_DIRS; ++row) {
        Art().artDirEnabled[row] = row % 3 == 0 ? 1 : 0;
        SetArtDirectory(Art(), row, "/art/before/" + std::to_string(row));
        Art().artDirPoints[row] = row % 2 == 0 ? 100 + row : -(100 + row);
    }
    Art().artClearsExclusion = 1;
    Art().artInTotal = 0;

    WithArt([this](QDialog& dialog) {
        for (int row = 0; row < ART_DIRS; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(Cell<QCheckBox>(dialog, kEnabled, row)->isChecked(), row % 3 == 0);
            EXPECT_EQ(Cell<QLineEdit>(dialog, kDirectory, row)->text(),
                      QStringLiteral("/art/before/%1").arg(row));
            EXPECT_EQ(Cell<QSpinBox>(dialog, kPoints, row)->value(),
                      row % 2 == 0 ? 100 + row : -(100 + row));
        }
        EXPECT_TRUE(Find<QCheckBox>(dialog, "artClearsExclusionCheck")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(dialog, "artInTotalCheck")->isChecked());

        // A directory typed into a row switches it on; the user may still
        // switch it off.
        for (int row = 0; row < ART_DIRS; ++row) {
            Retype(Cell<QLineEdit>(dialog, kDirectory, row), Dir("after" + std::to_string(row)));
            if (row % 2 == 0) Click(Cell<QCheckBox>(dialog, kEnabled, row));
            Retype(Cell<QSpinBox>(dialog, kPoints, row), QString::number(-7 * row));
        }
        Click(Find<QCheckBox>(dialog, "artClearsExclusionCheck"));
        Click(Find<QCheckBox>(dialog, "artInTotalCheck"));
        Click(Find<QPushButton>(dialog, "acceptButton"));
        EXPECT_FALSE(dialog.isVisible());
    });

    EXPECT_TRUE(messages.empty());
    for (int row = 0; row < ART_DIRS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Art().artDirEnabled[row], row % 2 == 0 ? 0 : 1);
        EXPECT_EQ(QString::fromUtf8(Art().artDirectory[row]), Dir("after" + std::to_string(row)));
        EXPECT_EQ(Art().artDirPoints[row], -7 * row);
    }
    EXPECT_EQ(Art().artClearsExclusion, 0);
    EXPECT_EQ(Art().artInTotal, 1);
}

TEST_F(ArtDialogTest, AcceptRefusesADirectoryEnabledTwice) {
    const QString snaps = Dir("snaps");
    const QString upperSnaps = Dir("Snaps");
    const QString a = Dir("a");
    const QString b = Dir("b");
    const struct {
        const char* name;
        std::function<void(QDialog&)> edit;
        bool refused;
    } cases[] = {
        {"the defaults", [](QDialog&) {}, false},
        {"same directory in two enabled rows",
         [&](QDialog& d) {
             EnableRow(d, 1, snaps);
             EnableRow(d, 6, snaps);
         },
         true},
        {"same directory, one row switched off",
         [&](QDialog& d) {
             EnableRow(d, 1, snaps);
             Retype(Cell<QLineEdit>(d, kDirectory, 6), snaps);
             Click(Cell<QCheckBox>(d, kEnabled, 6));
         },
         false},
        {"directories differing in letter case",
         [&](QDialog& d) {
             EnableRow(d, 0, upperSnaps);
             EnableRow(d, 1, snaps);
         },
         false},
        {"directories differing by a trailing separator",
         [&](QDialog& d) {
             EnableRow(d, 0, snaps + "/");
             EnableRow(d, 1, snaps);
         },
         false},
        {"two enabled rows without a directory",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, kEnabled, 3));
             Click(Cell<QCheckBox>(d, kEnabled, 7));
         },
         true},
        {"one enabled row without a directory",
         [](QDialog& d) { Click(Cell<QCheckBox>(d, kEnabled, 3)); }, false},
        {"equal and negative points",
         [&](QDialog& d) {
             EnableRow(d, 0, a);
             EnableRow(d, 1, b);
             Retype(Cell<QSpinBox>(d, kPoints, 0), "-4");
             Retype(Cell<QSpinBox>(d, kPoints, 1), "-4");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        varevor::InitOptions(settings().selection);
        messages.clear();
        const varevor::StoredSettings before = settings();
        varevor::ArtSettings shown{};
        WithArt([&](QDialog& dialog) {
            c.edit(dialog);
            for (int row = 0; row < ART_DIRS; ++row) {
                shown.artDirEnabled[row] =
                    Cell<QCheckBox>(dialog, kEnabled, row)->isChecked() ? 1 : 0;
                shown.artDirPoints[row] = Cell<QSpinBox>(dialog, kPoints, row)->value();
            }
            Click(Find<QPushButton>(dialog, "acceptButton"));
            EXPECT_EQ(dialog.isVisible(), c.refused);
            if (c.refused) Click(Find<QPushButton>(dialog, "cancelButton"));
        });
        if (c.refused) {
            EXPECT_EQ(messages, OneError(kDuplicateDirectory));
            EXPECT_TRUE(SameSettings(settings(), before));
        } else {
            EXPECT_TRUE(messages.empty());
            for (int row = 0; row < ART_DIRS; ++row) {
                EXPECT_EQ(Art().artDirEnabled[row], shown.artDirEnabled[row]) << row;
                EXPECT_EQ(Art().artDirPoints[row], shown.artDirPoints[row]) << row;
            }
        }
    }
}

TEST_F(ArtDialogTest, FixingADuplicateAfterTheErrorLetsAcceptStoreIt) {
    const QString box = Dir("box");
    Dir("boxes");
    WithArt([&](QDialog& dialog) {
        EnableRow(dialog, 2, box);
        EnableRow(dialog, 4, box);
        Click(Find<QPushButton>(dialog, "acceptButton"));
        ASSERT_EQ(messages, OneError(kDuplicateDirectory));
        ASSERT_TRUE(dialog.isVisible());

        Type(Cell<QLineEdit>(dialog, kDirectory, 4), "es");
        Click(Find<QPushButton>(dialog, "acceptButton"));
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(Art().artDirectory[2]), box);
    EXPECT_EQ(QString::fromUtf8(Art().artDirectory[4]), box + "es");
}

TEST_F(ArtDialogTest, BrowseFillsOnlyItsOwnRow) {
    for (int row = 0; row < ART_DIRS; ++row) {
        SetArtDirectory(Art(), row, "/art/stored/" + std::to_string(row));
        Art().artDirEnabled[row] = row == 5 ? 1 : 0;
    }
    const varevor::StoredSettings before = settings();

    WithArt([this](QDialog& dialog) {
        for (int row = 0; row < ART_DIRS; ++row) {
            SCOPED_TRACE(row);
            directoryTitles.clear();

            directoryAnswer = std::nullopt;  // the user cancels the directory dialog
            Click(BrowseButton(dialog, row));
            EXPECT_EQ(Cell<QLineEdit>(dialog, kDirectory, row)->text(),
                      QStringLiteral("/art/stored/%1").arg(row));

            directoryAnswer = QStringLiteral("/chosen/art %1").arg(row);
            Click(BrowseButton(dialog, row));
            const QString title = QStringLiteral("Art Source #%1 directory").arg(row + 1);
            EXPECT_EQ(directoryTitles, (std::vector<QString>{title, title}));

            for (int other = 0; other < ART_DIRS; ++other) {
                const QString expected = other <= row ? QStringLiteral("/chosen/art %1").arg(other)
                                                      : QStringLiteral("/art/stored/%1").arg(other);
                EXPECT_EQ(Cell<QLineEdit>(dialog, kDirectory, other)->text(), expected) << other;
                // A directory chosen for a row switches that row on, and
                // no other; a cancelled choice changes nothing.
                EXPECT_EQ(Cell<QCheckBox>(dialog, kEnabled, other)->isChecked(),
                          other <= row || other == 5)
                    << other;
            }
        }
        Click(Find<QPushButton>(dialog, "cancelButton"));
        EXPECT_FALSE(dialog.isVisible());
    });
    // Leaving without accepting keeps the stored directories.
    EXPECT_TRUE(SameSettings(settings(), before));
    EXPECT_TRUE(messages.empty());
}

// A directory typed, chosen or dropped into a row is meant to be used: the
// row switches on; emptying the field switches it off again.
TEST_F(ArtDialogTest, ADirectoryGivenToARowSwitchesItOn) {
    const QString dropped = Dir("dropped");
    WithArt([&](QDialog& dialog) {
        QCheckBox* typedOn = Cell<QCheckBox>(dialog, kEnabled, 0);
        ASSERT_FALSE(typedOn->isChecked());
        Type(Cell<QLineEdit>(dialog, kDirectory, 0), "/a");
        EXPECT_TRUE(typedOn->isChecked());
        Retype(Cell<QLineEdit>(dialog, kDirectory, 0), "");
        EXPECT_FALSE(typedOn->isChecked());

        // A folder dragged from a file manager onto the field.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        QLineEdit* field = Cell<QLineEdit>(dialog, kDirectory, 3);
        QDragEnterEvent enter(field->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(field->rect().center()), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(field, &drop);
        EXPECT_EQ(field->text(), dropped);
        EXPECT_TRUE(Cell<QCheckBox>(dialog, kEnabled, 3)->isChecked());

        // A file is no directory: the drop is not taken for one.
        const fs::path file = fs::path(dropped.toStdString()) / "note.txt";
        WriteFile(file, "x");
        QMimeData fileData;
        fileData.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        QDragEnterEvent fileEnter(field->rect().center(), Qt::CopyAction, &fileData, Qt::LeftButton,
                                  Qt::NoModifier);
        QCoreApplication::sendEvent(Cell<QLineEdit>(dialog, kDirectory, 4), &fileEnter);
        EXPECT_EQ(Cell<QLineEdit>(dialog, kDirectory, 4)->text(), "");
        EXPECT_FALSE(Cell<QCheckBox>(dialog, kEnabled, 4)->isChecked());
        Click(Find<QPushButton>(dialog, "cancelButton"));
    });
}

// Accept says which switched-on directories cannot be read, and why, and
// lets the user keep them (a drive may be unplugged for now), clear them,
// or choose another directory for the first of them.
TEST_F(ArtDialogTest, AcceptAsksAboutSwitchedOnDirectoriesThatCannotBeRead) {
    const QString good = Dir("good");
    const QString other = Dir("other");
    const QString missing = QString::fromStdString((folder.path() / "art" / "missing").string());
    const QString file = QString::fromStdString((folder.path() / "art" / "a file").string());
    WriteFile(file.toStdString(), "");
    const QString listed =
        "These art directories are switched on but cannot be read, so they "
        "give no points:\n  #3 " +
        missing + ": No such file or directory\n  #5 " + file + ": Not a directory\n";
    const QString question =
        "\nKeep them for when they can be read, clear them, or choose other directories?";
    const struct {
        const char* what;
        QMessageBox::StandardButton button;
        QString row3;  // the third row's directory once the panel is closed
        int row3Enabled;
        QString row5;
    } cases[] = {
        {"keep", QMessageBox::Yes, missing, 1, file},
        {"clear", QMessageBox::No, "", 0, ""},
        {"choose another", QMessageBox::Cancel, other, 1, file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        confirms.clear();
        directoryTitles.clear();
        directoryAnswer = other;
        std::vector<QString> labels;
        questionHandler = [&](QMessageBox& box) {
            labels = {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                      box.button(QMessageBox::Cancel)->text()};
            // The other directory chosen, the rest is kept.
            Click(box.button(confirms.size() == 1 ? c.button : QMessageBox::Yes));
        };
        WithArt([&](QDialog& dialog) {
            EnableRow(dialog, 0, good);
            EnableRow(dialog, 2, missing);
            EnableRow(dialog, 4, file);
            Retype(Cell<QLineEdit>(dialog, kDirectory, 5), missing + "2");
            Click(Cell<QCheckBox>(dialog, kEnabled, 5));  // off: not used, not warned of
            Click(Find<QPushButton>(dialog, "acceptButton"));
            if (c.button == QMessageBox::Cancel) {
                // Back in the panel, with the directory chooser for #3.
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(directoryTitles, std::vector<QString>{"Art Source #3 directory"});
                EXPECT_EQ(Cell<QLineEdit>(dialog, kDirectory, 2)->text(), other);
                Click(Find<QPushButton>(dialog, "acceptButton"));
            }
            EXPECT_FALSE(dialog.isVisible());
        });
        ASSERT_FALSE(confirms.empty());
        EXPECT_EQ(confirms[0], (Popup{"Warning", listed + question}));
        EXPECT_EQ(labels, (std::vector<QString>{"&Keep", "C&lear", "C&hoose Other..."}));
        EXPECT_EQ(QString::fromUtf8(Art().artDirectory[2]), c.row3);
        EXPECT_EQ(Art().artDirEnabled[2], c.row3Enabled);
        EXPECT_EQ(QString::fromUtf8(Art().artDirectory[4]), c.row5);
        EXPECT_EQ(QString::fromUtf8(Art().artDirectory[0]), good);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(ArtDialogTest, BrowsedDirectoryLongerThan199BytesIsRefused) {
    // 199 bytes fit; 200 bytes do not, even as fewer characters.
    const QString fits = "/" + QString(198, 'a');
    const struct {
        const char* name;
        QString path;
        bool refused;
    } cases[] = {
        {"199 bytes", fits, false},
        {"200 bytes", fits + "b", true},
        {"100 characters in 199 bytes", "/" + QStringLiteral("é").repeated(99), false},
        {"200 bytes in 100 characters", QStringLiteral("é").repeated(100), true},
        {"a long path", "/" + QString(600, 'p'), true},
    };
    // None of these directories exists: Accept's question about them is
    // answered Keep.
    confirmAnswer = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        WithArt([&](QDialog& dialog) {
            QLineEdit* field = Cell<QLineEdit>(dialog, kDirectory, 2);
            Retype(field, "/art/kept");
            directoryAnswer = c.path;
            Click(BrowseButton(dialog, 2));
            if (c.refused) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].title, "Error");
                EXPECT_EQ(field->text(), "/art/kept");
            } else {
                EXPECT_TRUE(messages.empty());
                EXPECT_EQ(field->text(), c.path);
            }
            Click(Find<QPushButton>(dialog, "acceptButton"));
        });
        EXPECT_EQ(QString::fromUtf8(Art().artDirectory[2]), c.refused ? "/art/kept" : c.path);
    }
}

TEST_F(ArtDialogTest, DirectoryFieldsHoldAtMost199Utf8Bytes) {
    confirmAnswer = true;  // Keep the directory, which does not exist
    WithArt([](QDialog& dialog) {
        QLineEdit* field = Cell<QLineEdit>(dialog, kDirectory, 7);
        Type(field, "/" + QStringLiteral("€").repeated(70));
        EXPECT_EQ(field->text(), "/" + QStringLiteral("€").repeated(66));  // 199 bytes
        Click(Find<QPushButton>(dialog, "acceptButton"));
    });
    EXPECT_EQ(QString::fromUtf8(Art().artDirectory[7]), "/" + QStringLiteral("€").repeated(66));
}

TEST_F(ArtDialogTest, EscapeLeavesWithoutStoring) {
    const varevor::StoredSettings before = settings();
    WithArt([](QDialog& dialog) {
        EnableRow(dialog, 0, "/art/escaped");
        Click(Find<QCheckBox>(dialog, "artInTotalCheck"));
        QTest::keyClick(Cell<QLineEdit>(dialog, kDirectory, 0), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(SameSettings(settings(), before));
}

}  // namespace
}  // namespace varevor_gui_test
