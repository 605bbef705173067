#include "app/gui/options_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cstring>

#include "app/gui/field_limits.h"
#include "app/gui/qt_ui.h"
#include "app/gui/release_controls.h"
#include "app/gui/stored_fields.h"
#include "engine/text_field.h"
#include "settings/presets.h"
#include "ui_options.h"
#include "ui_preview.h"

namespace varevor {
namespace {

QLabel* Header(const QString& text, const QString& tip) {
    auto* label = new QLabel(text);
    label->setToolTip(tip);
    return label;
}

const QString kIncludeTip = QStringLiteral("Include: a file carrying this code gets the row's points");
const QString kExcludeTip = QStringLiteral("Exclude: a file carrying this code is never copied");
const QString kPointsTip =
    QStringLiteral("Points of the row; the DEFAULT row's points go to files no included row matches");

// A cell gives back exactly what it was filled with unless the user
// changed it: a switch stored as 2 stays 2, a code that is not UTF-8 keeps
// its bytes, and the points fields hold every int32 value.
void SetCell(QWidget* widget, const CellField& field) {
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        ShowStoredFlag(check, *std::get<int32_t*>(field));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(*std::get<int32_t*>(field));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const char* text = std::get<char*>(field);
        ShowStoredText(edit, std::string_view(text, strnlen(text, NAME_FIELD_LEN)));
    }
}

void GetCell(const QWidget* widget, const CellField& field) {
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        *std::get<int32_t*>(field) = StoredFlag(check);
    } else if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) {
        *std::get<int32_t*>(field) = spin->value();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        StoreFieldText(edit, std::get<char*>(field));
    }
}

QWidget* MakeCell(int columnCode, int row) {
    QWidget* widget = nullptr;
    switch (KindOfColumn(columnCode)) {
        case CellKind::Check:
            widget = new QCheckBox();
            break;
        case CellKind::Points: {
            auto* spin = new QSpinBox();
            spin->setRange(MIN_POINTS, MAX_POINTS);
            spin->setMinimumWidth(80);
            widget = spin;
            break;
        }
        case CellKind::Text: {
            auto* edit = new QLineEdit();
            LimitUtf8Bytes(edit, MAX_TEXT_FIELD_BYTES);
            widget = edit;
            break;
        }
    }
    widget->setObjectName(QStringLiteral("cell_%1_%2").arg(columnCode).arg(row));
    return widget;
}

}  // namespace

OptionsDialog::OptionsDialog(QtUi& ui, QWidget* parent)
    : QDialog(parent), ui_(ui), form_(std::make_unique<Ui::OptionsDialog>()) {
    form_->setupUi(this);
    BuildTables();
    releaseControls_ = std::make_unique<ReleaseControls>(this);
    connect(releaseControls_->loadButton(), &QPushButton::clicked, this,
            &OptionsDialog::LoadPresetCallback);
    connect(form_->expandButton, &QPushButton::clicked, this, &OptionsDialog::MiscCallback);
    connect(form_->acceptButton, &QPushButton::clicked, this, &OptionsDialog::AcceptOptionsCallback);
    connect(form_->exitButton, &QPushButton::clicked, this, &OptionsDialog::ExitOptionsCallback);
    connect(form_->rankOrderButton, &QPushButton::clicked, this, &OptionsDialog::RankOrderCallback);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::AddCodeRow(QGridLayout* grid, int gridRow, int row, int include, int exclude,
                               int code, int points) {
    const QString label = row == DEFAULT_ROW ? QStringLiteral("D") : QString::number(row + 1);
    grid->addWidget(new QLabel(label), gridRow, 0);
    int column = 1;
    for (const int columnCode : {include, exclude, code, points}) {
        QWidget* cell = MakeCell(columnCode, row);
        cells_[GetControlConst(1, columnCode, row)] = cell;
        grid->addWidget(cell, gridRow, column++);
    }
}

void OptionsDialog::BuildTables() {
    QGridLayout* ext = form_->extensionsGrid;
    ext->addWidget(Header(tr("On"), tr("The run scans the source directory for this extension")), 0, 1);
    ext->addWidget(Header(tr("Extension"), tr("File extension without the dot; * and ? are wildcards")), 0, 2);
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        ext->addWidget(new QLabel(QString::number(row + 1)), row + 1, 0);
        for (const int columnCode : {COL_EXT_ENABLED, COL_EXTENSION}) {
            QWidget* cell = MakeCell(columnCode, row);
            cells_[GetControlConst(1, columnCode, row)] = cell;
            ext->addWidget(cell, row + 1, columnCode == COL_EXT_ENABLED ? 1 : 2);
        }
    }

    const auto addHeaders = [](QGridLayout* grid, int gridRow, const QString& codeTip) {
        grid->addWidget(Header(tr("Inc"), kIncludeTip), gridRow, 1);
        grid->addWidget(Header(tr("Exc"), kExcludeTip), gridRow, 2);
        grid->addWidget(Header(tr("Code"), codeTip), gridRow, 3);
        grid->addWidget(Header(tr("Points"), kPointsTip), gridRow, 4);
    };
    addHeaders(form_->regionsGrid, 0, tr("Region code between ( and ); an empty code takes names without one"));
    addHeaders(form_->optionsGrid, 0, tr("Option code between [ and ]; an empty code takes names without one"));
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        AddCodeRow(form_->regionsGrid, row + 1, row, COL_REGION_INCLUDE, COL_REGION_EXCLUDE,
                   COL_REGION_CODE, COL_REGION_POINTS);
        AddCodeRow(form_->optionsGrid, row + 1, row, COL_OPTION_INCLUDE, COL_OPTION_EXCLUDE,
                   COL_OPTION_CODE, COL_OPTION_POINTS);
    }

    const QString tagTip = tr("Text searched in the title, before the first ( or [");
    addHeaders(form_->textGridLeft, 0, tagTip);
    addHeaders(form_->textGridRight, 0, tagTip);
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        QGridLayout* grid = row < 6 ? form_->textGridLeft : form_->textGridRight;
        AddCodeRow(grid, row < 6 ? row + 1 : row - 5, row, COL_TEXT_INCLUDE, COL_TEXT_EXCLUDE,
                   COL_TEXT_TAG, COL_TEXT_POINTS);
    }
    // Rows pack at the top of their box; spare height goes below them.
    for (QGridLayout* grid : {form_->extensionsGrid, form_->regionsGrid, form_->optionsGrid,
                              form_->textGridLeft, form_->textGridRight}) {
        grid->setRowStretch(grid->rowCount(), 1);
    }
}

QWidget* OptionsDialog::Cell(int columnCode, int row) const {
    const auto it = cells_.find(GetControlConst(1, columnCode, row));
    return it == cells_.end() ? nullptr : it->second;
}

void OptionsDialog::PopulateOptions() {
    ShowValues(CurrentOptionsValues());
    releaseControls_->Show(g_releaseRules);
    ApplyGeometry();
}

void OptionsDialog::ShowValues(OptionsPanelValues values) {
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        for (const int columnCode : kOptionsColumns) {
            QWidget* cell = Cell(columnCode, row);
            const QSignalBlocker block(cell);
            SetCell(cell, OptionsCellField(values, columnCode, row));
        }
    }
    ShowStoredFlag(form_->sumPointsCheck, values.options.sumPoints);
    ShowStoredFlag(form_->caseSensitiveCheck, values.text.caseSensitive);
    ShowStoredFlag(form_->regionWildcardCheck, values.wildCardFlag);
    ShowStoredFlag(form_->optionWildcardCheck, values.wildCardFlag2);
    ShowStoredFlag(form_->textWildcardCheck, values.wildCardFlag3);
    ApplyGeometry();
}

void OptionsDialog::LoadPresetCallback() {
    Preset preset;
    std::string error;
    if (!LoadPreset(releaseControls_->ChosenPreset(), preset, error)) {
        ui_.ShowMessage("Error", error + "\n");
        return;
    }
    ShowValues(preset.values);
    releaseControls_->Show(preset.releases);
}

OptionsPanelValues OptionsDialog::Snapshot() const {
    OptionsPanelValues values;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        for (const int columnCode : kOptionsColumns) {
            GetCell(Cell(columnCode, row), OptionsCellField(values, columnCode, row));
        }
    }
    values.options.sumPoints = StoredFlag(form_->sumPointsCheck);
    values.text.caseSensitive = StoredFlag(form_->caseSensitiveCheck);
    values.wildCardFlag = StoredFlag(form_->regionWildcardCheck);
    values.wildCardFlag2 = StoredFlag(form_->optionWildcardCheck);
    values.wildCardFlag3 = StoredFlag(form_->textWildcardCheck);
    return values;
}

void OptionsDialog::StoreOptions() { StoreOptionsValues(Snapshot()); }

void OptionsDialog::ApplyGeometry() {
    const bool expanded = g_MiscState != 0;
    const int height = expanded ? OPTIONS_EXPANDED_HEIGHT : OPTIONS_RETRACTED_HEIGHT;
    const int buttonTop = expanded ? EXPAND_BUTTON_EXPANDED_TOP : EXPAND_BUTTON_RETRACTED_TOP;
    setFixedSize(width(), height);
    form_->textGroup->setVisible(expanded);
    form_->expandButton->setText(expanded ? QStringLiteral("Retract <<") : QStringLiteral("Expand >>"));
    for (QPushButton* button : {form_->expandButton, form_->rankOrderButton, form_->acceptButton,
                                form_->exitButton}) {
        button->move(button->x(), buttonTop);
    }
    releaseControls_->Place(buttonTop);
}

void OptionsDialog::MiscCallback() {
    g_MiscState = g_MiscState != 0 ? 0 : 1;
    ApplyGeometry();
}

void OptionsDialog::AcceptOptionsCallback() {
    const int broken = ValidateOptions(Snapshot());
    if (broken == 0) {
        StoreOptions();
        g_releaseRules = releaseControls_->Rules();
        accept();
        return;
    }
    ui_.ShowMessage("Error", AcceptOptionsErrorText(broken));
}

void OptionsDialog::ExitOptionsCallback() { reject(); }

void OptionsDialog::RankOrderCallback() {
    const OptionsPanelValues values = Snapshot();
    const int broken = ValidateOptions(values);
    if (broken != 0) {
        ui_.ShowMessage("Error", RankOrderErrorText(broken));
        return;
    }
    QDialog preview(this);
    Ui::PreviewDialog previewForm;
    previewForm.setupUi(&preview);
    previewForm.previewText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const std::string& line : BuildRankOrderLines(values)) {
        previewForm.previewText->appendPlainText(QString::fromStdString(line));
    }
    // ExitPreviewCallback: the close button ends the preview.
    connect(previewForm.closeButton, &QPushButton::clicked, &preview, &QDialog::accept);
    ui_.RunModal(preview);
}

void OptionsCallback(QtUi& ui, QWidget* parent) {
    OptionsDialog dialog(ui, parent);
    dialog.PopulateOptions();
    ui.RunModal(dialog);
}

}  // namespace varevor
