// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog, opened from the main window: its geometry, what it
// shows and stores, the accept rules and their messages, the rank order
// preview and the limits of its fields.

#include "app/gui/options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <variant>

#include "engine/candidates.h"
#include "engine/release_rules.h"
#include "engine/settings_model.h"
#include "run/run_context.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

// The accept button's messages, one per broken rule.
const QString kDuplicateExtension =
    "One or more of the same file extensions have been enabled of the same type.  Please do not "
    "include duplicates.\n\n";
const QString kDuplicateRegion =
    "One or more of the same region code has been included/excluded.  Include/exclude only one of "
    "the duplicates.\n\n";
const QString kDuplicateOption =
    "One or more of the same option code has been included/excluded.  Include/exclude only one of "
    "the duplicates.\n\n";
const QString kDuplicateText =
    "One or more of the same text tag has been included/excluded.  Include/exclude only one of the "
    "duplicates.\n\n";
const QString kEmptyText =
    "You cannot include/exclude a text type (Expanded window) with no text.  Uncheck "
    "include/exclude in the appropriate text box.\n\n";
const QString kTextCase =
    "Due to the case sensitive option being disabled, you cannot have two or more filename text "
    "strings (Expanded window) with the same letters,\nregardless of case, be included/excluded at "
    "the same time.  Either enable case sensitivity or do not include/exclude more than one "
    "similar string.\n\n";
const QString kIncludeAndExclude =
    "You cannot both include and exclude an item.  Choose one or the other\n\n";

// The rank order button's own wording of some of them.
const QString kPreviewDuplicateRegion =
    "One or more of the same region code has been included.  Include only one of the "
    "duplicates.\n";
const QString kPreviewIncludeAndExclude =
    "You cannot both include and exclude an item.  Choose one or the other\n";

// The options dialog's columns: check boxes, texts and points.
constexpr int kCheckColumns[] = {1, 3, 6, 7, 10, 14, 17};
constexpr int kTextColumns[] = {2, 4, 8, 15};
constexpr int kPointsColumns[] = {5, 9, 16};

// The settings field each cell edits, by column code.
std::variant<int32_t*, char*> SettingsField(varevor::SelectionSettings& settings, int code,
                                            int row) {
    auto& o = settings.optionStruct;
    auto& t = settings.textOptionStruct;
    // clang-format off
    switch (code) {
        case 1: return &o.extEnabled[row];
        case 2: return o.extension[row];
        case 3: return &o.regionExclude[row];
        case 4: return o.regionCode[row];
        case 5: return &o.regionPoints[row];
        case 6: return &o.regionInclude[row];
        case 7: return &o.optionExclude[row];
        case 8: return o.optionCode[row];
        case 9: return &o.optionPoints[row];
        case 10: return &o.optionInclude[row];
        case 14: return &t.textExclude[row];
        case 15: return t.textTag[row];
        case 16: return &t.textPoints[row];
        default: return &t.textInclude[row];  // 17
    }
    // clang-format on
}

QString CellName(int code, int row) { return QStringLiteral("cell_%1_%2").arg(code).arg(row); }

// A value for every cell, different from cell to cell, that passes every
// accept rule: no row both included and excluded, every text distinct
// (also when letter case is ignored) and not empty.
int32_t PatternCheck(int code, int row, int variant) {
    const int turn = (row + variant) % 4;
    if (code == 3 || code == 7 || code == 14) return turn == 1 ? 1 : 0;  // exclude
    if (code == 1) return (row + variant) % 2;                           // extension enabled
    return turn == 0 || turn == 2 ? 1 : 0;                               // include
}
QString PatternText(int code, int row, int variant) {
    return QStringLiteral("v%1c%2r%3").arg(variant).arg(code).arg(row);
}
int32_t PatternPoints(int code, int row, int variant) {
    const int32_t magnitude = 1000 * code + 10 * row + variant;
    return row % 2 == 0 ? magnitude : -magnitude;
}

// Puts the pattern into the settings, for the dialog to show.
void SetPatternSettings(varevor::SelectionSettings& settings, int variant) {
    for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
        for (const int code : kCheckColumns) {
            *std::get<int32_t*>(SettingsField(settings, code, row)) =
                PatternCheck(code, row, variant);
        }
        for (const int code : kPointsColumns) {
            *std::get<int32_t*>(SettingsField(settings, code, row)) =
                PatternPoints(code, row, variant);
        }
        for (const int code : kTextColumns) {
            std::snprintf(std::get<char*>(SettingsField(settings, code, row)),
                          varevor::NAME_FIELD_LEN, "%s",
                          PatternText(code, row, variant).toUtf8().constData());
        }
    }
}

class OptionsDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        StartWindow();
        messages.clear();
    }

    // Opens the options dialog from the main window and runs body on it.
    void WithOptions(std::function<void(QDialog&)> body) {
        WithDialog("optionsButton", "OptionsDialog", std::move(body));
    }

    // The selection settings the window holds, which the options button
    // opens.
    varevor::SelectionSettings& Selection() { return settings().selection; }
};

// The settings the open panel edits, its copy of the window's.
const varevor::StoredSettings& PanelSettings(QDialog& dialog) {
    return static_cast<varevor::OptionsDialog&>(dialog).settings();
}

template <typename T>
T* Cell(QDialog& dialog, int code, int row) {
    return Find<T>(dialog, CellName(code, row));
}

void ExpectGeometry(QDialog& dialog, bool expanded) {
    auto* expand = Find<QPushButton>(dialog, "expandButton");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(dialog.height(), expanded ? 780 : 530);
    // "Expand >>" and "Retract <<", reached with Alt+E.
    EXPECT_EQ(expand->text(), expanded ? "R&etract <<" : "&Expand >>");
    EXPECT_EQ(expand->y(), expanded ? 710 : 460);
    // The text table lies in the part that only the expanded dialog shows.
    EXPECT_EQ(Cell<QLineEdit>(dialog, 15, 0)->isVisible(), expanded);
    for (const char* name : {"acceptButton", "exitButton", "rankOrderButton"}) {
        auto* button = Find<QPushButton>(dialog, name);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_LE(button->geometry().bottom(), dialog.height()) << name;
    }
}

TEST_F(OptionsDialogTest, ExpandButtonSwitchesBetweenRetractedAndExpanded) {
    WithOptions([](QDialog& dialog) {
        ExpectGeometry(dialog, false);

        Click(Find<QPushButton>(dialog, "expandButton"));
        ExpectGeometry(dialog, true);
        EXPECT_EQ(PanelSettings(dialog).miscState, 1);

        Click(Find<QPushButton>(dialog, "expandButton"));
        ExpectGeometry(dialog, false);
        EXPECT_EQ(PanelSettings(dialog).miscState, 0);
    });
    EXPECT_EQ(settings().miscState, 0);
}

TEST_F(OptionsDialogTest, ExpandedStateIsKeptAfterCancelAndAcrossARestart) {
    const varevor::StoredSettings before = settings();
    WithOptions([](QDialog& dialog) {
        Click(Find<QPushButton>(dialog, "expandButton"));
        Click(Find<QPushButton>(dialog, "exitButton"));
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(settings().miscState, 1);
    // Cancel keeps the expanded state and nothing else.
    varevor::StoredSettings expected = before;
    expected.miscState = 1;
    EXPECT_TRUE(SameSettings(settings(), expected));

    WithOptions([](QDialog& dialog) {
        ExpectGeometry(dialog, true);
        Click(Find<QPushButton>(dialog, "exitButton"));
    });

    Click(MainChild<QPushButton>("exitButton"));
    Restart();
    WithOptions([](QDialog& dialog) { ExpectGeometry(dialog, true); });
}

TEST_F(OptionsDialogTest, EveryCellShowsItsOwnSettingsField) {
    SetPatternSettings(Selection(), 0);
    WithOptions([this](QDialog& dialog) {
        for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
            for (const int code : kCheckColumns) {
                EXPECT_EQ(Cell<QCheckBox>(dialog, code, row)->isChecked(),
                          *std::get<int32_t*>(SettingsField(Selection(), code, row)) != 0)
                    << CellName(code, row).toStdString();
            }
            for (const int code : kPointsColumns) {
                EXPECT_EQ(Cell<QSpinBox>(dialog, code, row)->value(),
                          *std::get<int32_t*>(SettingsField(Selection(), code, row)))
                    << CellName(code, row).toStdString();
            }
            for (const int code : kTextColumns) {
                EXPECT_EQ(Cell<QLineEdit>(dialog, code, row)->text(),
                          QString::fromUtf8(std::get<char*>(SettingsField(Selection(), code, row))))
                    << CellName(code, row).toStdString();
            }
        }
    });
}

TEST_F(OptionsDialogTest, AcceptStoresEveryCellIntoItsOwnSettingsField) {
    SetPatternSettings(Selection(), 0);
    WithOptions([](QDialog& dialog) {
        Click(Find<QPushButton>(dialog, "expandButton"));
        for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
            for (const int code : kCheckColumns) {
                QCheckBox* check = Cell<QCheckBox>(dialog, code, row);
                if (check->isChecked() != (PatternCheck(code, row, 1) != 0)) Click(check);
            }
            for (const int code : kPointsColumns) {
                Retype(Cell<QSpinBox>(dialog, code, row),
                       QString::number(PatternPoints(code, row, 1)));
            }
            for (const int code : kTextColumns) {
                Retype(Cell<QLineEdit>(dialog, code, row), PatternText(code, row, 1));
            }
        }
        Click(Find<QPushButton>(dialog, "acceptButton"));
        EXPECT_FALSE(dialog.isVisible());
    });

    EXPECT_TRUE(messages.empty());
    for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
        for (const int code : kCheckColumns) {
            EXPECT_EQ(*std::get<int32_t*>(SettingsField(Selection(), code, row)),
                      PatternCheck(code, row, 1))
                << CellName(code, row).toStdString();
        }
        for (const int code : kPointsColumns) {
            EXPECT_EQ(*std::get<int32_t*>(SettingsField(Selection(), code, row)),
                      PatternPoints(code, row, 1))
                << CellName(code, row).toStdString();
        }
        for (const int code : kTextColumns) {
            EXPECT_EQ(QString::fromUtf8(std::get<char*>(SettingsField(Selection(), code, row))),
                      PatternText(code, row, 1))
                << CellName(code, row).toStdString();
        }
    }
}

// The five switches below the tables, each with the setting it edits.
struct Switch {
    const char* name;
    int32_t* setting;
};
std::vector<Switch> Switches(varevor::SelectionSettings& settings) {
    return {{"sumPointsCheck", &settings.optionStruct.sumPoints},
            {"caseSensitiveCheck", &settings.textOptionStruct.caseSensitive},
            {"regionWildcardCheck", &settings.wildCardFlag},
            {"optionWildcardCheck", &settings.wildCardFlag2},
            {"textWildcardCheck", &settings.wildCardFlag3}};
}

TEST_F(OptionsDialogTest, EachSwitchShowsAndStoresItsOwnSetting) {
    const std::vector<Switch> switches = Switches(Selection());
    for (std::size_t on = 0; on < switches.size(); ++on) {
        SCOPED_TRACE(switches[on].name);
        for (const Switch& s : switches) *s.setting = 0;
        *switches[on].setting = 1;
        const std::size_t next = (on + 1) % switches.size();

        WithOptions([&](QDialog& dialog) {
            Click(Find<QPushButton>(dialog, "expandButton"));
            for (std::size_t k = 0; k < switches.size(); ++k) {
                EXPECT_EQ(Find<QCheckBox>(dialog, switches[k].name)->isChecked(), k == on)
                    << switches[k].name;
            }
            Click(Find<QCheckBox>(dialog, switches[on].name));
            Click(Find<QCheckBox>(dialog, switches[next].name));
            Click(Find<QPushButton>(dialog, "acceptButton"));
        });

        for (std::size_t k = 0; k < switches.size(); ++k) {
            EXPECT_EQ(*switches[k].setting, k == next ? 1 : 0) << switches[k].name;
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsDialogTest, LeavingWithoutAcceptStoresNothing) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> leave;
    } ways[] = {
        {"Cancel button", [](QDialog& d) { Click(Find<QPushButton>(d, "exitButton")); }},
        {"Escape key",
         [](QDialog& d) { QTest::keyClick(Cell<QLineEdit>(d, 4, 0), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const varevor::StoredSettings before = settings();
        WithOptions([&](QDialog& dialog) {
            Retype(Cell<QLineEdit>(dialog, 4, 0), "X");
            Retype(Cell<QSpinBox>(dialog, 9, 2), "-77");
            Click(Cell<QCheckBox>(dialog, 1, 4));
            Click(Find<QCheckBox>(dialog, "sumPointsCheck"));
            way.leave(dialog);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        });
        EXPECT_TRUE(SameSettings(settings(), before));

        // The next opening shows the settings, not the abandoned edits.
        WithOptions([](QDialog& dialog) {
            EXPECT_EQ(Cell<QLineEdit>(dialog, 4, 0)->text(), "U");
            EXPECT_EQ(Cell<QSpinBox>(dialog, 9, 2)->value(), 8);
            EXPECT_FALSE(Cell<QCheckBox>(dialog, 1, 4)->isChecked());
            EXPECT_FALSE(Find<QCheckBox>(dialog, "sumPointsCheck")->isChecked());
        });
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsDialogTest, AcceptButtonAndEnterKeyStoreTheEdits) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> accept;
    } ways[] = {
        {"Accept button", [](QDialog& d) { Click(Find<QPushButton>(d, "acceptButton")); }},
        {"Enter key",
         [](QDialog& d) { QTest::keyClick(Cell<QLineEdit>(d, 4, 6), Qt::Key_Return); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        varevor::InitOptions(Selection());
        WithOptions([&](QDialog& dialog) {
            Click(Cell<QCheckBox>(dialog, 6, 6));
            Retype(Cell<QLineEdit>(dialog, 4, 6), "E");
            Retype(Cell<QSpinBox>(dialog, 5, 6), "-5");
            way.accept(dialog);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        });
        EXPECT_EQ(Selection().optionStruct.regionInclude[6], 1);
        EXPECT_STREQ(Selection().optionStruct.regionCode[6], "E");
        EXPECT_EQ(Selection().optionStruct.regionPoints[6], -5);
    }
    EXPECT_TRUE(messages.empty());
}

// Edits that break accept rules, made on the dialog as a user would.
void IncludeRegion(QDialog& d, int row, const QString& code) {
    Click(Cell<QCheckBox>(d, 6, row));
    Retype(Cell<QLineEdit>(d, 4, row), code);
}
void EnableExtension(QDialog& d, int row, const QString& extension) {
    Click(Cell<QCheckBox>(d, 1, row));
    Retype(Cell<QLineEdit>(d, 2, row), extension);
}
void IncludeText(QDialog& d, int row, const QString& tag) {
    Click(Cell<QCheckBox>(d, 17, row));
    Retype(Cell<QLineEdit>(d, 15, row), tag);
}

TEST_F(OptionsDialogTest, AcceptWithBrokenRulesShowsOneErrorAndKeepsTheDialogOpen) {
    // The defaults hold region row 0 "U" included, option rows 0 "!" and
    // 1 "" included, text row 0 "Demo" and the case switch on.
    const struct {
        const char* name;
        std::function<void(QDialog&)> edit;
        QString expected;
    } cases[] = {
        {"extension twice", [](QDialog& d) { EnableExtension(d, 3, "zip"); }, kDuplicateExtension},
        {"two enabled empty extensions",
         [](QDialog& d) {
             EnableExtension(d, 3, "");
             EnableExtension(d, 4, "");
         },
         kDuplicateExtension},
        {"region code twice, one of them excluded",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, 3, 7));
             Retype(Cell<QLineEdit>(d, 4, 7), "U");
         },
         kDuplicateRegion},
        {"option code twice", [](QDialog& d) { Retype(Cell<QLineEdit>(d, 8, 1), "!"); },
         kDuplicateOption},
        {"text tag twice",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, 17, 0));
             IncludeText(d, 3, "Demo");
         },
         kDuplicateText},
        {"included text row without text", [](QDialog& d) { Click(Cell<QCheckBox>(d, 14, 2)); },
         kEmptyText},
        {"excluded text DEFAULT row without text",
         [](QDialog& d) { Click(Cell<QCheckBox>(d, 14, 10)); }, kEmptyText},
        {"two included empty text rows",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, 17, 1));
             Click(Cell<QCheckBox>(d, 17, 2));
         },
         kDuplicateText + kEmptyText},
        {"same letters in another case with the case switch off",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, 17, 0));
             IncludeText(d, 4, "demo");
             Click(Find<QCheckBox>(d, "caseSensitiveCheck"));
         },
         kTextCase},
        {"option row included and excluded", [](QDialog& d) { Click(Cell<QCheckBox>(d, 7, 3)); },
         kIncludeAndExclude},
        {"every rule at once, edited in reverse order",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, 3, 0));  // region row 0 included and excluded
             Click(Find<QCheckBox>(d, "caseSensitiveCheck"));
             Click(Cell<QCheckBox>(d, 17, 0));
             IncludeText(d, 5, "DEMO");
             IncludeText(d, 6, "DEMO");
             Click(Cell<QCheckBox>(d, 17, 7));
             Retype(Cell<QLineEdit>(d, 8, 1), "!");
             IncludeRegion(d, 8, "J");
             EnableExtension(d, 9, "zip");
         },
         kDuplicateExtension + kDuplicateRegion + kDuplicateOption + kDuplicateText + kEmptyText +
             kTextCase + kIncludeAndExclude},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        varevor::InitOptions(Selection());
        messages.clear();
        const varevor::StoredSettings before = settings();
        WithOptions([&](QDialog& dialog) {
            Click(Find<QPushButton>(dialog, "expandButton"));
            c.edit(dialog);
            Click(Find<QPushButton>(dialog, "acceptButton"));
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(messages, OneError(c.expected));
            EXPECT_TRUE(SameSettings(settings(), before));
            // The refused Accept stored nothing into the panel's copy
            // either, but for the expanded state.
            varevor::StoredSettings expanded = before;
            expanded.miscState = 1;
            EXPECT_TRUE(SameSettings(PanelSettings(dialog), expanded));

            // Accepting again reports again: nothing was fixed.
            Click(Find<QPushButton>(dialog, "acceptButton"));
            EXPECT_EQ(messages.size(), 2u);
            EXPECT_TRUE(dialog.isVisible());
            Click(Find<QPushButton>(dialog, "exitButton"));
        });
        // Cancel keeps only the expanded state.
        varevor::StoredSettings expected = before;
        expected.miscState = 1;
        EXPECT_TRUE(SameSettings(settings(), expected));
        settings().miscState = 0;  // every case starts retracted
    }
}

TEST_F(OptionsDialogTest, RulesThatLookAlikeButHoldAreAccepted) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> edit;
    } cases[] = {
        {"extensions differing in case", [](QDialog& d) { EnableExtension(d, 2, "ZIP"); }},
        {"same extension, not enabled",
         [](QDialog& d) { Retype(Cell<QLineEdit>(d, 2, 2), "zip"); }},
        {"region codes differing in case", [](QDialog& d) { IncludeRegion(d, 7, "u"); }},
        {"same region code, not included",
         [](QDialog& d) { Retype(Cell<QLineEdit>(d, 4, 7), "U"); }},
        {"region DEFAULT row included and excluded",
         [](QDialog& d) { Click(Cell<QCheckBox>(d, 3, 10)); }},
        {"text tags differing in case with the case switch on",
         [](QDialog& d) {
             Click(Cell<QCheckBox>(d, 17, 0));
             IncludeText(d, 4, "demo");
         }},
        {"negative and equal points",
         [](QDialog& d) {
             Retype(Cell<QSpinBox>(d, 5, 0), "-3");
             Retype(Cell<QSpinBox>(d, 5, 1), "-3");
             Retype(Cell<QSpinBox>(d, 9, 0), "-3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        varevor::InitOptions(Selection());
        WithOptions([&](QDialog& dialog) {
            Click(Find<QPushButton>(dialog, "expandButton"));
            c.edit(dialog);
            Click(Find<QPushButton>(dialog, "acceptButton"));
            EXPECT_FALSE(dialog.isVisible());
        });
        settings().miscState = 0;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsDialogTest, FixingTheEntriesAfterAFailedAcceptStoresThem) {
    WithOptions([this](QDialog& dialog) {
        Click(Cell<QCheckBox>(dialog, 3, 1));  // region row 1 "4": included and excluded
        Click(Find<QPushButton>(dialog, "acceptButton"));
        ASSERT_EQ(messages, OneError(kIncludeAndExclude));

        Click(Cell<QCheckBox>(dialog, 6, 1));  // now only excluded
        Click(Find<QPushButton>(dialog, "acceptButton"));
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Selection().optionStruct.regionInclude[1], 0);
    EXPECT_EQ(Selection().optionStruct.regionExclude[1], 1);
}

QStringList PreviewLines(QDialog& preview) {
    auto* text = Find<QPlainTextEdit>(preview, "previewText");
    if (text == nullptr) return {};
    QString all = text->toPlainText();
    if (all.isEmpty()) return {};
    return all.split('\n');
}

int PointsOf(const QString& line) { return line.section(':', 0, 0).toInt(); }

TEST_F(OptionsDialogTest, RankOrderPreviewOfTheDefaults) {
    QStringList lines;
    OnDialog("PreviewDialog", [&lines](QDialog& preview) {
        lines = PreviewLines(preview);
        Click(Find<QPushButton>(preview, "closeButton"));
        EXPECT_FALSE(preview.isVisible());
    });
    WithOptions([this](QDialog& dialog) {
        Click(Find<QPushButton>(dialog, "rankOrderButton"));
        EXPECT_EQ(dialogsShown.back(), "PreviewDialog");
        EXPECT_TRUE(dialog.isVisible());  // the preview leaves the options open
    });

    // Seven included region rows times eleven included option rows.
    ASSERT_EQ(lines.size(), 77);
    EXPECT_EQ(lines[0], "20: (U) [!]");
    EXPECT_EQ(lines[1], "19: (U)");
    EXPECT_EQ(lines[2], "19: (4) [!]");
    EXPECT_EQ(lines[3], "18: (U) [a]");
    EXPECT_EQ(lines[4], "18: (4)");
    EXPECT_EQ(lines[75], "-100: [b]");
    EXPECT_EQ(lines[76], "-100: any other region with [b]");
    EXPECT_TRUE(lines.contains("-90: (U) [b]"));
    for (int i = 1; i < lines.size(); ++i) {
        EXPECT_GE(PointsOf(lines[i - 1]), PointsOf(lines[i])) << lines[i].toStdString();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsDialogTest, RankOrderPreviewShowsEditsThatAreNotAccepted) {
    QStringList lines;
    OnDialog("PreviewDialog", [&lines](QDialog& preview) {
        lines = PreviewLines(preview);
        Click(Find<QPushButton>(preview, "closeButton"));
    });
    WithOptions([](QDialog& dialog) {
        Retype(Cell<QSpinBox>(dialog, 5, 0), "30");  // "U" now 30 points
        Click(Cell<QCheckBox>(dialog, 10, 9));       // "b" no longer included
        IncludeRegion(dialog, 6, "");                // a second empty region code...
        Click(Cell<QCheckBox>(dialog, 6, 5));        // ...instead of row 5
        Retype(Cell<QSpinBox>(dialog, 5, 6), "-1");
        Click(Find<QPushButton>(dialog, "rankOrderButton"));
        Click(Find<QPushButton>(dialog, "exitButton"));
    });

    ASSERT_EQ(lines.size(), 70);
    EXPECT_EQ(lines[0], "40: (U) [!]");
    EXPECT_EQ(lines[1], "39: (U)");
    EXPECT_TRUE(lines.contains("9: [!]"));
    EXPECT_TRUE(lines.contains("8: no region or dump code"));
    EXPECT_TRUE(lines.filter("[b]").isEmpty());
    // Nothing was accepted.
    EXPECT_EQ(Selection().optionStruct.regionPoints[0], 10);
    EXPECT_EQ(Selection().optionStruct.optionInclude[9], 1);
    EXPECT_EQ(Selection().optionStruct.regionInclude[6], 0);
}

TEST_F(OptionsDialogTest, RankOrderPreviewLeavesOutAnExcludedDefaultRow) {
    // Both DEFAULT rows are included by default; excluding one as well
    // passes the rules and drops its pairings from the preview.
    const struct {
        const char* name;
        int excludeColumn;
        int lines;  // included rows of the other table times those left of this one
        QString label;
    } rows[] = {
        {"region DEFAULT row", 3, 6 * 11, "any other region"},
        {"option DEFAULT row", 7, 7 * 10, "any other dump code"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines;
        OnDialog("PreviewDialog", [&lines](QDialog& preview) {
            lines = PreviewLines(preview);
            Click(Find<QPushButton>(preview, "closeButton"));
        });
        WithOptions([&row](QDialog& dialog) {
            Click(Cell<QCheckBox>(dialog, row.excludeColumn, 10));
            Click(Find<QPushButton>(dialog, "rankOrderButton"));
            Click(Find<QPushButton>(dialog, "exitButton"));
        });

        EXPECT_EQ(lines.size(), row.lines);
        EXPECT_TRUE(lines.filter(row.label).isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.value(0), "20: (U) [!]");
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsDialogTest, RankOrderWithBrokenRulesShowsAnErrorInsteadOfThePreview) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> edit;
        QString expected;
    } cases[] = {
        {"region code twice", [](QDialog& d) { IncludeRegion(d, 6, "U"); },
         kPreviewDuplicateRegion},
        {"included text row without text", [](QDialog& d) { Click(Cell<QCheckBox>(d, 17, 3)); },
         kEmptyText},
        {"region row included and excluded", [](QDialog& d) { Click(Cell<QCheckBox>(d, 3, 2)); },
         kPreviewIncludeAndExclude},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        WithOptions([&](QDialog& dialog) {
            Click(Find<QPushButton>(dialog, "expandButton"));
            c.edit(dialog);
            Click(Find<QPushButton>(dialog, "rankOrderButton"));
            EXPECT_EQ(messages, OneError(c.expected));
            EXPECT_TRUE(dialog.isVisible());
            Click(Find<QPushButton>(dialog, "exitButton"));
        });
        settings().miscState = 0;
    }
    EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), "PreviewDialog"), 0);
}

TEST_F(OptionsDialogTest, TextFieldsHoldAtMost199Utf8Bytes) {
    // One cell of each text column: extension, region code, option code,
    // text tag; characters of two, three and four bytes.
    const int cells[][2] = {{2, 3}, {4, 6}, {8, 6}, {15, 5}};
    const QString characters[] = {QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("😀")};
    std::map<std::pair<int, int>, QString> typed;

    WithOptions([&](QDialog& dialog) {
        Click(Find<QPushButton>(dialog, "expandButton"));
        for (const auto& cell : cells) {
            for (const QString& character : characters) {
                SCOPED_TRACE(CellName(cell[0], cell[1]).toStdString() + " " +
                             character.toStdString());
                QLineEdit* field = Cell<QLineEdit>(dialog, cell[0], cell[1]);
                const int bytes = static_cast<int>(character.toUtf8().size());
                const int fitting = 199 / bytes;

                Retype(field, "");
                Type(field, character.repeated(200));
                EXPECT_EQ(field->text(), character.repeated(fitting));

                Type(field, QString(10, 'a'));
                const QString full =
                    character.repeated(fitting) + QString(199 - fitting * bytes, 'a');
                EXPECT_EQ(field->text(), full);
                EXPECT_EQ(field->text().toUtf8().size(), 199);

                // Typing into the middle of a full field changes nothing.
                QTest::keyClick(field, Qt::Key_Home);
                Type(field, "Z");
                EXPECT_EQ(field->text(), full);
                typed[{cell[0], cell[1]}] = full;
            }
        }
        Click(Find<QPushButton>(dialog, "acceptButton"));
        EXPECT_FALSE(dialog.isVisible());
    });

    for (const auto& [cell, text] : typed) {
        EXPECT_EQ(QByteArray(std::get<char*>(SettingsField(Selection(), cell.first, cell.second))),
                  text.toUtf8())
            << CellName(cell.first, cell.second).toStdString();
    }
}

TEST_F(OptionsDialogTest, PastingIntoATextFieldKeepsWhatFits) {
    WithOptions([](QDialog& dialog) {
        QLineEdit* field = Cell<QLineEdit>(dialog, 4, 7);
        Retype(field, "abc");
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Right);
        QApplication::clipboard()->setText(QString(300, 'x'));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // The text around the cursor stays; the pasted text is cut.
        EXPECT_EQ(field->text(), "a" + QString(196, 'x') + "bc");
        Click(Find<QPushButton>(dialog, "exitButton"));
    });
}

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

TEST_F(OptionsDialogTest, PointsFieldsTakeEveryValueTheSettingsFileHolds) {
    WithOptions([](QDialog& dialog) {
        Click(Find<QPushButton>(dialog, "expandButton"));
        for (int row = 0; row < varevor::SETTINGS_ROWS; ++row) {
            for (const int code : kPointsColumns) {
                QSpinBox* spin = Cell<QSpinBox>(dialog, code, row);
                EXPECT_EQ(spin->minimum(), kLowest) << CellName(code, row).toStdString();
                EXPECT_EQ(spin->maximum(), kHighest) << CellName(code, row).toStdString();
            }
        }
        Retype(Cell<QSpinBox>(dialog, 9, 3), "-999999");
        Retype(Cell<QSpinBox>(dialog, 5, 2), "-2147483648");
        Retype(Cell<QSpinBox>(dialog, 16, 4), "2147483647");
        Retype(Cell<QSpinBox>(dialog, 16, 5), "-5");
        Retype(Cell<QSpinBox>(dialog, 5, 3), "1000000");
        // One more digit would leave the range: it is not taken.
        Type(Cell<QSpinBox>(dialog, 16, 4), "0");
        EXPECT_EQ(Cell<QSpinBox>(dialog, 16, 4)->value(), kHighest);
        Click(Find<QPushButton>(dialog, "acceptButton"));
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(Selection().optionStruct.optionPoints[3], -999999);
    EXPECT_EQ(Selection().optionStruct.regionPoints[2], kLowest);
    EXPECT_EQ(Selection().optionStruct.regionPoints[3], 1000000);
    EXPECT_EQ(Selection().textOptionStruct.textPoints[4], kHighest);
    EXPECT_EQ(Selection().textOptionStruct.textPoints[5], -5);
}

}  // namespace
}  // namespace varevor_gui_test

namespace varevor_gui_test {
namespace {

TEST_F(OptionsDialogTest, RestoreDefaultsFillsThePanelAndOnlyAcceptStoresThem) {
    // A run's tables, which are no settings: a preview of two files.
    const fs::path source = folder.Make("source");
    WriteFile(source / "Alpha (U) [!].zip", "a");
    WriteFile(source / "Alpha (J).zip", "j");
    Retype(MainChild<QLineEdit>("sourceDirEdit"), QString::fromStdString(source.string()));
    Retype(MainChild<QLineEdit>("destinationDirEdit"),
           QString::fromStdString(folder.Make("destination").string()));
    OnDialog("ResultsDialog",
             [](QDialog& results) { Click(Find<QPushButton>(results, "cancelButton")); });
    Click(MainChild<QPushButton>("previewButton"));
    const std::vector<varevor::RomRecord> records = window->lastRun().tables.records;
    ASSERT_EQ(records.size(), 2u);
    ASSERT_NE(records[0].totalPoints, 0);

    SetPatternSettings(Selection(), 1);
    Selection().wildCardFlag = 1;
    // Release rules unlike the defaults in every part.
    Selection().releaseRules = varevor::ReleaseRules{false, true, {"S", "32X"}, true};
    std::snprintf(settings().source, varevor::DIR_FIELD_LEN, "%s", "/roms/incoming");
    const varevor::StoredSettings patterned = settings();

    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "Accept" : "Cancel");
        WithOptions([&](QDialog& dialog) {
            Click(Find<QPushButton>(dialog, "restoreDefaultsButton"));
            EXPECT_TRUE(Cell<QCheckBox>(dialog, 1, 0)->isChecked());
            EXPECT_EQ(Cell<QLineEdit>(dialog, 2, 0)->text(), "zip");
            EXPECT_FALSE(Cell<QCheckBox>(dialog, 1, 1)->isChecked());
            EXPECT_EQ(Cell<QLineEdit>(dialog, 4, 0)->text(), "U");
            EXPECT_EQ(Cell<QSpinBox>(dialog, 5, 0)->value(), 10);
            EXPECT_EQ(Cell<QLineEdit>(dialog, 8, 9)->text(), "b");
            EXPECT_EQ(Cell<QSpinBox>(dialog, 9, 9)->value(), -100);
            EXPECT_EQ(Cell<QLineEdit>(dialog, 15, 0)->text(), "Demo");
            EXPECT_FALSE(Cell<QCheckBox>(dialog, 14, 1)->isChecked());
            EXPECT_TRUE(Find<QCheckBox>(dialog, "caseSensitiveCheck")->isChecked());
            EXPECT_FALSE(Find<QCheckBox>(dialog, "regionWildcardCheck")->isChecked());
            EXPECT_TRUE(Find<QCheckBox>(dialog, "wholeDiscCheck")->isChecked());
            EXPECT_FALSE(Find<QCheckBox>(dialog, "keepGamesApartCheck")->isChecked());
            EXPECT_FALSE(Find<QCheckBox>(dialog, "preferPlainCheck")->isChecked());
            Click(Find<QPushButton>(dialog, accept ? "acceptButton" : "exitButton"));
        });
        if (accept) {
            EXPECT_EQ(Selection().optionStruct.regionPoints[0], 10);
            EXPECT_STREQ(Selection().optionStruct.optionCode[9], "b");
            EXPECT_STREQ(Selection().textOptionStruct.textTag[0], "Demo");
            EXPECT_EQ(Selection().wildCardFlag, 0);
            EXPECT_EQ(Selection().releaseRules, varevor::ReleaseRules{});
        } else {
            EXPECT_TRUE(SameSettings(settings(), patterned));
        }
        // Only the panel's settings change.
        EXPECT_STREQ(settings().source, "/roms/incoming");
        const std::vector<varevor::RomRecord>& now = window->lastRun().tables.records;
        ASSERT_EQ(now.size(), records.size());
        EXPECT_EQ(std::memcmp(now.data(), records.data(), records.size() * sizeof records[0]), 0);
    }
}

}  // namespace
}  // namespace varevor_gui_test
