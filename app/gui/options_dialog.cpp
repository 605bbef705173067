// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/gui/field_limits.h"
#include "app/gui/live_results_pane.h"
#include "app/gui/qt_ui.h"
#include "app/gui/release_controls.h"
#include "app/gui/screen_fit.h"
#include "app/gui/stored_fields.h"
#include "engine/text_field.h"
#include "settings/presets.h"
#include "ui_options.h"
#include "ui_preview.h"

namespace varevor {
namespace {

// The label has no parent yet; the grid it is added to hands it to the widget that grid lays out,
// which then owns it.
QLabel* Header(const QString& text, const QString& tip) {
    auto* label = new QLabel(text);
    label->setToolTip(tip);
    return label;
}

// The width the panel's tables are laid out for.
constexpr int kOptionsDesignWidth = 800;
// The live results beside the tables: this wide where the screen has room,
// never narrower than the minimum (the tables scroll sideways instead).
constexpr int kLivePaneWidth = 340;
constexpr int kLivePaneMinWidth = 220;
// Where the tables start, the room between the parts above the buttons,
// and the height of a row of switches.
constexpr int kTablesTop = 5;
constexpr int kGap = 5;
constexpr int kSwitchRow = 24;

const QString kIncludeTip =
    QStringLiteral("Include: a file carrying this code gets the row's points");
const QString kExcludeTip = QStringLiteral("Exclude: a file carrying this code is never copied");
const QString kPointsTip = QStringLiteral(
    "Points of the row; the DEFAULT row's points go to files no included row matches");

// A cell gives back exactly what it was filled with unless the user
// changed it: a switch stored as 2 stays 2, a code that is not UTF-8 keeps
// its bytes, and the points fields hold every int32 value.
void SetCell(QWidget* widget, const CellField& field) {
    // The widget's own type picks the alternative read from the field. std::get throws when the
    // two disagree, so the kind MakeCell builds for a column and the pointer type OptionsCellField
    // gives for it must change together.
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        ShowStoredFlag(check, *std::get<int32_t*>(field));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(*std::get<int32_t*>(field));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const char* text = std::get<char*>(field);
        // strnlen stops at the field's size, so a code that fills it with no closing zero is not
        // read past its end.
        ShowStoredText(edit, std::string_view(text, strnlen(text, NAME_FIELD_LEN)));
    }
}

// The reverse of SetCell: it writes through the pointer in the field, so the struct the field was
// taken from changes although the field itself is const here.
void GetCell(const QWidget* widget, const CellField& field) {
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        *std::get<int32_t*>(field) = StoredFlag(check);
    } else if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) {
        *std::get<int32_t*>(field) = spin->value();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        StoreFieldText(edit, std::get<char*>(field));
    }
}

// Builds the empty control for one table cell; the caller puts it in a grid and in cells_. The
// pointer is null until a case sets it and is used right after the switch, so a new CellKind needs
// a case of its own here.
QWidget* MakeCell(int columnCode, int row) {
    QWidget* widget = nullptr;
    switch (KindOfColumn(columnCode)) {
        case CellKind::Check:
            widget = new QCheckBox();
            break;
        case CellKind::Points: {
            auto* spin = new QSpinBox();
            // The range has to stand before a value is shown: a QSpinBox starts at 0 to 99 and
            // clamps what setValue gives it, which would alter stored points.
            spin->setRange(MIN_POINTS, MAX_POINTS);
            spin->setMinimumWidth(80);
            widget = spin;
            break;
        }
        case CellKind::Text: {
            auto* edit = new QLineEdit();
            // The limit counts UTF-8 bytes, not characters, as the text ends in a fixed-size char
            // field; an accented letter such as é takes two of them.
            LimitUtf8Bytes(edit, MAX_TEXT_FIELD_BYTES);
            widget = edit;
            break;
        }
    }
    // The row in the name counts from zero, while the label beside the cell counts from one: the
    // cell named with row 0 stands beside label 1.
    widget->setObjectName(QStringLiteral("cell_%1_%2").arg(columnCode).arg(row));
    return widget;
}

}  // namespace

// The dialog edits its own copy of the settings; the caller's are untouched until OptionsCallback
// copies them back. The steps below depend on their order: the tables are built before they are
// moved into the scroll area, the release controls need the scroll area's content widget, and the
// tab order and edit signals need the cells and the release switches.
OptionsDialog::OptionsDialog(QtUi& ui, QWidget* parent, StoredSettings settings)
    : QDialog(parent),
      ui_(ui),
      form_(std::make_unique<Ui::OptionsDialog>()),
      settings_(std::move(settings)) {
    form_->setupUi(this);
    // Both heights are read before anything moves, since ApplyGeometry later resizes these groups.
    // Measured after that, a height squeezed on a low screen would pass for the designed one.
    designTablesHeight_ = form_->extensionsGroup->height();
    designTextHeight_ = form_->textGroup->height();
    BuildTables();
    WrapTablesInScrollArea();
    releaseControls_ = std::make_unique<ReleaseControls>(this, tablesScroll_->widget());
    connect(releaseControls_->loadButton(), &QPushButton::clicked, this,
            &OptionsDialog::LoadPresetCallback);
    // A preset chosen is a preset loaded: the chooser never shows one that
    // the panel does not hold.
    connect(releaseControls_->presetCombo(), &QComboBox::activated, this,
            &OptionsDialog::LoadPresetCallback);
    livePane_ = new LiveResultsPane(this);
    liveTimer_ = new QTimer(this);
    liveTimer_->setSingleShot(true);
    liveTimer_->setInterval(0);
    connect(liveTimer_, &QTimer::timeout, this, [this] { livePane_->Update(EditedSelection()); });
    connect(form_->expandButton, &QPushButton::clicked, this, &OptionsDialog::MiscCallback);
    connect(form_->acceptButton, &QPushButton::clicked, this,
            &OptionsDialog::AcceptOptionsCallback);
    connect(form_->exitButton, &QPushButton::clicked, this, &OptionsDialog::ExitOptionsCallback);
    connect(form_->rankOrderButton, &QPushButton::clicked, this, &OptionsDialog::RankOrderCallback);
    connect(form_->restoreDefaultsButton, &QPushButton::clicked, this,
            &OptionsDialog::RestoreDefaultsCallback);
    // SetTabOrder and WatchEdits walk the finished controls, so a control added after them gets
    // neither a place in the order nor a signal.
    SetTabOrder();
    WatchEdits();
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
OptionsDialog::~OptionsDialog() = default;

// Lays one row out as label, include, exclude, code and points, in grid columns 0 to 4, which are
// the columns BuildTables' headers use. The grid row is given apart from the settings row because
// the text table splits its rows over two grids.
void OptionsDialog::AddCodeRow(QGridLayout* grid, int gridRow, int row, int include, int exclude,
                               int code, int points) {
    const QString label = row == DEFAULT_ROW ? QStringLiteral("D") : QString::number(row + 1);
    grid->addWidget(new QLabel(label), gridRow, 0);
    int column = 1;
    for (const int columnCode : {include, exclude, code, points}) {
        QWidget* cell = MakeCell(columnCode, row);
        // Cell() looks a control up by the same key, so the three arguments must stay the same in
        // both places. The map does not own the controls; their parent widgets do.
        cells_[GetControlConst(1, columnCode, row)] = cell;
        grid->addWidget(cell, gridRow, column++);
    }
}

// Fills the designed but empty grids with headers in grid row 0 and one line per settings row
// below, and records each cell in cells_, through which the rest of the dialog reaches it.
void OptionsDialog::BuildTables() {
    QGridLayout* ext = form_->extensionsGrid;
    ext->addWidget(Header(tr("On"), tr("The run scans the source directory for this extension")), 0,
                   1);
    ext->addWidget(
        Header(tr("Extension"), tr("File extension without the dot; * and ? are wildcards")), 0, 2);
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
    addHeaders(form_->regionsGrid, 0,
               tr("Region code between ( and ); an empty code takes names without one"));
    addHeaders(form_->optionsGrid, 0,
               tr("Option code between [ and ]; an empty code takes names without one"));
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
        // The first six rows go left and the rest right, both starting under a header: row 5 lands
        // in left grid row 6, row 6 in right grid row 1 and row 7 in right grid row 2.
        QGridLayout* grid = row < 6 ? form_->textGridLeft : form_->textGridRight;
        AddCodeRow(grid, row < 6 ? row + 1 : row - 5, row, COL_TEXT_INCLUDE, COL_TEXT_EXCLUDE,
                   COL_TEXT_TAG, COL_TEXT_POINTS);
    }
    // The row numbers of the right half of the text table keep clear of the
    // points of the left half.
    form_->textColumns->setSpacing(24);
    // Rows pack at the top of their box; spare height goes below them.
    for (QGridLayout* grid : {form_->extensionsGrid, form_->regionsGrid, form_->optionsGrid,
                              form_->textGridLeft, form_->textGridRight}) {
        // rowCount() is one past the last row in use, so the stretch falls on an empty row and the
        // filled ones keep their height.
        grid->setRowStretch(grid->rowCount(), 1);
    }
}

// Null for a column and row that were not built. The loops over kOptionsColumns use the result
// unchecked, so each column listed there must be built by BuildTables for each settings row.
QWidget* OptionsDialog::Cell(int columnCode, int row) const {
    const auto it = cells_.find(GetControlConst(1, columnCode, row));
    return it == cells_.end() ? nullptr : it->second;
}

// Call before the dialog is run. The live pane is opened first because ShowValues schedules an
// update of it, and the values and release rules are shown before the origin is worked out,
// because MatchesShown compares presets with what the controls hold.
void OptionsDialog::PopulateOptions(const PresetOrigin& origin, const ScanOptions& scan) {
    livePane_->Open(ui_.SourceDirectory(), settings_.selection, scan, ui_.DestinationDirectory());
    ShowValues(CurrentOptionsValues(settings_.selection));
    releaseControls_->Show(settings_.selection.releaseRules);
    origin_ = origin;
    baseline_.reset();
    if (origin_.name.empty()) {
        // Settings from before the preset was kept: one of the presets, if
        // they are one of them unchanged.
        for (const std::string& name : PresetNames()) {
            Preset preset;
            std::string error;
            // The first preset that matches wins; one that cannot be read is passed over without a
            // message.
            if (LoadPreset(name, preset, error) && MatchesShown(preset)) {
                origin_ = PresetOrigin{name, false};
                baseline_ = preset;
                break;
            }
        }
    } else {
        Preset preset;
        std::string error;
        // When the named preset cannot be read there is no baseline: the changed mark handed in
        // stays as it is until the first edit sets it.
        if (LoadPreset(origin_.name, preset, error)) baseline_ = preset;
    }
    // QComboBox emits activated for a choice by the user, not for one made in code, so choosing
    // the name here does not load the preset over the values just shown.
    releaseControls_->ChoosePreset(origin_.name);
    ShowOrigin();
    ApplyGeometry();
}

// Compares the controls as they stand, unsaved edits included. The preset's way of taking archives
// and its art choice take no part, as no control here shows them.
bool OptionsDialog::MatchesShown(const Preset& preset) const {
    return SameOptionsValues(Snapshot(), preset.values) &&
           releaseControls_->Rules() == preset.releases;
}

// Besides the text it shows, this brings origin_.changed up to date, and Accept hands that member
// on; call it after each change of the values, the origin or the baseline.
void OptionsDialog::ShowOrigin() {
    // Measured against the preset itself where it can be read, so that an
    // edit undone by hand is no change; else any edit is one.
    if (baseline_) origin_.changed = !MatchesShown(*baseline_);
    releaseControls_->ShowOrigin(DescribePresetOrigin(origin_));
}

// Connects the table cells, the switches and the release switches to one handler. Call it once,
// after they exist; a second call would run the handler twice per edit.
void OptionsDialog::WatchEdits() {
    const auto edited = [this] {
        // With no preset to compare with, an edit counts as a change for good, but only if there
        // is a preset name to differ from; settings of no known preset stay unmarked.
        if (!baseline_) origin_.changed = !origin_.name.empty();
        ShowOrigin();
        ScheduleLiveUpdate();
    };
    for (const auto& [id, cell] : cells_) {
        if (auto* check = qobject_cast<QCheckBox*>(cell)) {
            connect(check, &QCheckBox::toggled, this, edited);
        } else if (auto* spin = qobject_cast<QSpinBox*>(cell)) {
            connect(spin, &QSpinBox::valueChanged, this, edited);
        } else if (auto* edit = qobject_cast<QLineEdit*>(cell)) {
            connect(edit, &QLineEdit::textChanged, this, edited);
        }
    }
    // These switches are not in cells_, so the loop above does not reach them.
    for (QCheckBox* check :
         {form_->sumPointsCheck, form_->caseSensitiveCheck, form_->regionWildcardCheck,
          form_->optionWildcardCheck, form_->textWildcardCheck}) {
        connect(check, &QCheckBox::toggled, this, edited);
    }
    for (QCheckBox* check : releaseControls_->switches())
        connect(check, &QCheckBox::toggled, this, edited);
}

// Takes a copy because OptionsCellField hands out writable pointers into it. Callers set origin_
// and baseline_ after this, not before: the switches are not blocked like the cells, so a toggle
// may run the edit handler and mark the origin changed.
void OptionsDialog::ShowValues(OptionsPanelValues values) {
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        for (const int columnCode : kOptionsColumns) {
            QWidget* cell = Cell(columnCode, row);
            // Without the block each cell filled would run the edit handler, which can read the
            // whole panel back while it is still half old and half new.
            const QSignalBlocker block(cell);
            SetCell(cell, OptionsCellField(values, columnCode, row));
        }
    }
    ShowStoredFlag(form_->sumPointsCheck, values.options.sumPoints);
    ShowStoredFlag(form_->caseSensitiveCheck, values.text.caseSensitive);
    ShowStoredFlag(form_->regionWildcardCheck, values.wildCardFlag);
    ShowStoredFlag(form_->optionWildcardCheck, values.wildCardFlag2);
    ShowStoredFlag(form_->textWildcardCheck, values.wildCardFlag3);
    // The blocked cells asked for no update of the live results, so one is asked for here.
    ScheduleLiveUpdate();
}

// Starting a running timer restarts it, and with an interval of zero it fires once control is back
// in the event loop; a burst of changes, such as a preset being loaded, thus ends in one update
// that sees the final values.
void OptionsDialog::ScheduleLiveUpdate() { liveTimer_->start(); }

// Starts from the stored selection, so settings without a control on this panel keep their values.
// Nothing is validated: the live results can be shown for values Accept would refuse.
SelectionSettings OptionsDialog::EditedSelection() const {
    SelectionSettings edited = settings_.selection;
    StoreOptionsValues(Snapshot(), edited);
    edited.releaseRules = releaseControls_->Rules();
    return edited;
}

void OptionsDialog::LoadPresetCallback() {
    // Settings from no known preset show none chosen: nothing to load.
    if (releaseControls_->ChosenPreset().empty()) return;
    Preset preset;
    std::string error;
    if (!LoadPreset(releaseControls_->ChosenPreset(), preset, error)) {
        ui_.ShowMessage("Error", error + "\n");
        // The controls still hold the earlier settings, so the chooser goes back to the preset
        // they came from.
        releaseControls_->ChoosePreset(origin_.name);
        return;
    }
    ShowValues(preset.values);
    releaseControls_->Show(preset.releases);
    origin_ = PresetOrigin{preset.name, false};
    baseline_ = preset;
    // Neither choice has a control here, so both are only remembered: Accept applies the art
    // choice, OptionsCallback the archive choice, and leaving by Exit drops them.
    loadedArchives_ = preset.archives;
    loadedArtInTotal_ = preset.artInTotal;
    ShowOrigin();
}

// The values come from the program itself, so this works even when the default preset cannot be
// read; the preset then merely fails to become the baseline. Where it can be read but differs from
// the built-in values, ShowOrigin marks the origin as changed.
void OptionsDialog::RestoreDefaultsCallback() {
    ShowValues(DefaultOptionsValues());
    releaseControls_->Show(ReleaseRules{});
    // The built-in settings are the default preset's.
    origin_ = PresetOrigin{DEFAULT_PRESET_NAME, false};
    // Cleared first, so that a failed load does not leave the previous preset as the measure for
    // changes.
    baseline_.reset();
    Preset preset;
    std::string error;
    if (LoadPreset(DEFAULT_PRESET_NAME, preset, error)) baseline_ = preset;
    // Archives as the built-in settings take them: whole, unless the
    // default preset as installed says otherwise.
    loadedArchives_ = baseline_ ? baseline_->archives : ArchiveOptions{};
    // Art ranks first, as the built-in settings have it.
    loadedArtInTotal_ = false;
    releaseControls_->ChoosePreset(DEFAULT_PRESET_NAME);
    ShowOrigin();
}

// Reads the controls into a fresh struct and leaves settings_ alone, which lets validation, the
// rank order preview and the live results work on edits not yet accepted.
OptionsPanelValues OptionsDialog::Snapshot() const {
    OptionsPanelValues values;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        for (const int columnCode : kOptionsColumns) {
            GetCell(Cell(columnCode, row), OptionsCellField(values, columnCode, row));
        }
    }
    values.options.sumPoints = StoredFlag(form_->sumPointsCheck);
    values.text.caseSensitive = StoredFlag(form_->caseSensitiveCheck);
    // The three flags belong to region, option and text in that order, as in ShowValues. A swap on
    // one side alone would exchange the switches each time the panel is opened and accepted.
    values.wildCardFlag = StoredFlag(form_->regionWildcardCheck);
    values.wildCardFlag2 = StoredFlag(form_->optionWildcardCheck);
    values.wildCardFlag3 = StoredFlag(form_->textWildcardCheck);
    return values;
}

// Writes to the dialog's own copy, without checking; AcceptOptionsCallback validates first and
// stores the release rules itself.
void OptionsDialog::StoreOptions() { StoreOptionsValues(Snapshot(), settings_.selection); }

void OptionsDialog::WrapTablesInScrollArea() {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("tablesContent"));
    // The casts give the list one element type, since group boxes and check boxes are mixed in it.
    for (QWidget* part :
         {static_cast<QWidget*>(form_->extensionsGroup), static_cast<QWidget*>(form_->regionsGroup),
          static_cast<QWidget*>(form_->optionsGroup), static_cast<QWidget*>(form_->sumPointsCheck),
          static_cast<QWidget*>(form_->regionWildcardCheck),
          static_cast<QWidget*>(form_->optionWildcardCheck),
          static_cast<QWidget*>(form_->textGroup)}) {
        // The place is read before the move because setParent puts a widget at (0, 0) of its new
        // parent.
        const QRect place = part->geometry();
        part->setParent(content);
        part->setGeometry(place);
    }
    tablesScroll_ = new QScrollArea(this);
    tablesScroll_->setObjectName(QStringLiteral("tablesScrollArea"));
    tablesScroll_->setFrameShape(QFrame::NoFrame);
    // The content keeps the size ApplyGeometry gives it; a resizable one would be fitted to the
    // view.
    tablesScroll_->setWidgetResizable(false);
    tablesScroll_->setWidget(content);
    tablesScroll_->lower();  // below the buttons, which keep their own place
    // Tab from the last cell reaches the buttons, not the scroll area.
    tablesScroll_->setFocusPolicy(Qt::NoFocus);
}

// Places the parts by hand, from the top down, each time the panel is filled, shown, expanded or
// retracted. From the widgets' current geometry it takes just x positions and widths, and the
// heights come from the design and size hints, so repeated calls do not drift.
void OptionsDialog::ApplyGeometry() {
    const bool expanded = settings_.miscState != 0;
    const int designHeight = expanded ? OPTIONS_EXPANDED_HEIGHT : OPTIONS_RETRACTED_HEIGHT;
    form_->textGroup->setVisible(expanded);
    form_->expandButton->setText(expanded ? QStringLiteral("R&etract <<")
                                          : QStringLiteral("&Expand >>"));

    // The panel keeps its designed height where the screen has room for it;
    // on a lower screen it takes what there is.
    const QRect room = AvailableScreenRect(this);
    const QMargins frame = FrameMargins(this);
    // setFixedSize below counts without the window frame, so the frame comes off the room first:
    // 1080 high with margins of 30 and 8 leaves 1042.
    const int roomHeight = room.height() - frame.top() - frame.bottom();
    const int height = std::min(designHeight, roomHeight);
    const int buttonTop = height - OPTIONS_BUTTON_ROW_FROM_BOTTOM;
    const int viewHeight = buttonTop - kGap;

    // Above the buttons, from the top: the three tables, their switches, the
    // release switches and, expanded, the text table. The tables give up
    // the spare room below their last row before anything has to scroll;
    // the text table grows when its rows need more room than designed
    // (large fonts).
    QWidget* text = form_->textGroup;
    const int textHeight = std::max(designTextHeight_, text->minimumSizeHint().height());
    int neededTables = 0;
    for (QWidget* group : {form_->extensionsGroup, form_->regionsGroup, form_->optionsGroup}) {
        neededTables = std::max(neededTables, group->minimumSizeHint().height());
    }
    // The sum must follow the steps of top below, gap for gap. Without the release switches'
    // height it is 5 + 24 + 5 + 5 + 5 = 44 retracted, and 49 plus the text table expanded. The
    // content height then equals kTablesTop + tablesHeight + belowTables.
    const int belowTables = kGap + kSwitchRow + kGap + ReleaseControls::SWITCH_ROW_HEIGHT + kGap +
                            (expanded ? kGap + textHeight : 0) + kGap;
    // The tables shrink from the designed height to what their rows need and no further. With 360
    // designed and 300 needed, room for 330 gives 330; room for 280 still gives 300, and the
    // content then scrolls.
    const int tablesHeight = std::max(
        neededTables, std::min(designTablesHeight_, viewHeight - kTablesTop - belowTables));
    int top = kTablesTop;
    for (QWidget* group : {form_->extensionsGroup, form_->regionsGroup, form_->optionsGroup}) {
        group->setGeometry(group->x(), top, group->width(), tablesHeight);
    }
    top += tablesHeight + kGap;
    for (QWidget* check :
         {form_->sumPointsCheck, form_->regionWildcardCheck, form_->optionWildcardCheck}) {
        check->move(check->x(), top);
    }
    top += kSwitchRow + kGap;
    releaseControls_->PlaceSwitches(top);
    top += ReleaseControls::SWITCH_ROW_HEIGHT + kGap;
    if (expanded) {
        top += kGap;
        text->setGeometry(text->x(), top, text->width(), textHeight);
        top += textHeight;
    }
    const int contentHeight = top + kGap;

    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int roomWidth = room.width() - frame.left() - frame.right();
    // The tables keep their designed width where the screen has room for
    // them and the live results; on a narrower screen the results keep their
    // minimum and the tables scroll sideways.
    const int tablesWanted = kOptionsDesignWidth + barExtent;
    // With a scroll bar of 16 the tables want 816. Room of 1366 gives a width of 816 + 5 + 340 =
    // 1161 and the full pane of 340. Room of 1100 shrinks the pane to 279 and leaves the tables
    // 816. Room of 1000 would leave the pane 179, so it takes its minimum of 220 and the tables
    // get 775 and scroll sideways.
    const int width = std::min(tablesWanted + kGap + kLivePaneWidth, roomWidth);
    const int paneWidth =
        std::max(kLivePaneMinWidth, std::min(kLivePaneWidth, width - tablesWanted - kGap));
    const int tablesWidth = std::max(0, width - paneWidth - kGap);
    const bool sideways = tablesWidth < kOptionsDesignWidth;
    // A horizontal bar takes its height from the view, so content that would just fit without it
    // may need the vertical bar too.
    const bool scrolls = viewHeight - (sideways ? barExtent : 0) < contentHeight;

    tablesScroll_->widget()->setFixedSize(kOptionsDesignWidth, contentHeight);
    // Decided here, not when the scroll area next handles its events, so
    // that no scroll bar from the other state covers the right column.
    tablesScroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    tablesScroll_->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
    tablesScroll_->setGeometry(0, 0, tablesWidth, viewHeight);
    // The pane starts one gap after the tables and is one gap narrower than its share, which
    // leaves the same gap at the window's right edge.
    livePane_->setGeometry(tablesWidth + kGap, kTablesTop, paneWidth - kGap,
                           viewHeight - kTablesTop);
    // The user cannot resize the window, so a new size has to come through this method.
    setFixedSize(width, height);
    for (QPushButton* button :
         {form_->expandButton, form_->rankOrderButton, form_->restoreDefaultsButton,
          form_->acceptButton, form_->exitButton}) {
        button->move(button->x(), buttonTop);
    }
    releaseControls_->PlaceChooser(buttonTop);
    // Expanding grows a window already on screen and may push its lower edge out of view.
    if (isVisible()) KeepOnScreen(this);
}

// Needs the cells, the release switches and the preset chooser to exist. The list is chained pair
// by pair, so its order is the Tab order.
void OptionsDialog::SetTabOrder() {
    // Each table row by row, one table after the other, then the switches
    // below them, the text table and the buttons.
    std::vector<QWidget*> order;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        order.push_back(Cell(COL_EXT_ENABLED, row));
        order.push_back(Cell(COL_EXTENSION, row));
    }
    const int region[] = {COL_REGION_INCLUDE, COL_REGION_EXCLUDE, COL_REGION_CODE,
                          COL_REGION_POINTS};
    const int option[] = {COL_OPTION_INCLUDE, COL_OPTION_EXCLUDE, COL_OPTION_CODE,
                          COL_OPTION_POINTS};
    const int text[] = {COL_TEXT_INCLUDE, COL_TEXT_EXCLUDE, COL_TEXT_TAG, COL_TEXT_POINTS};
    for (const auto* columns : {region, option}) {
        for (int row = 0; row < SETTINGS_ROWS; ++row) {
            for (int i = 0; i < 4; ++i) order.push_back(Cell(columns[i], row));
        }
    }
    order.insert(order.end(),
                 {form_->sumPointsCheck, form_->regionWildcardCheck, form_->optionWildcardCheck});
    for (QCheckBox* check : releaseControls_->switches()) order.push_back(check);
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        for (int i = 0; i < 4; ++i) order.push_back(Cell(text[i], row));
    }
    order.insert(order.end(),
                 {form_->caseSensitiveCheck, form_->textWildcardCheck, form_->expandButton,
                  form_->rankOrderButton, form_->restoreDefaultsButton});
    for (const char* name : {"presetCombo", "loadPresetButton"}) {
        // The chooser's controls are found by object name. One that is not found is left out, so
        // no null gets into the chain; renaming either would silently drop it from this order.
        if (auto* control = findChild<QWidget*>(QLatin1String(name))) order.push_back(control);
    }
    order.insert(order.end(), {form_->acceptButton, form_->exitButton});
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    Cell(COL_EXT_ENABLED, 0)->setFocus();
}

void OptionsDialog::showEvent(QShowEvent* event) {
    // Laid out again because the screen and the window frame may differ from those measured when
    // PopulateOptions ran.
    ApplyGeometry();
    QDialog::showEvent(event);
}

void OptionsDialog::MiscCallback() {
    // Any value but 0 counts as expanded, so a stored 2 goes to 0 and the next click gives 1.
    settings_.miscState = settings_.miscState != 0 ? 0 : 1;
    ApplyGeometry();
}

// A result of 0 means the values are valid. Any other number selects the error text, and the
// dialog stays open with the edits in place and nothing stored.
void OptionsDialog::AcceptOptionsCallback() {
    const int broken = ValidateOptions(Snapshot());
    if (broken == 0) {
        StoreOptions();
        settings_.selection.releaseRules = releaseControls_->Rules();
        // Set once a preset or the defaults were loaded in this dialog; otherwise the stored art
        // choice stays as it was.
        if (loadedArtInTotal_) {
            settings_.selection.artOptionStruct.artInTotal = *loadedArtInTotal_ ? 1 : 0;
        }
        // The origin is handed over on this path alone, so leaving by Exit keeps the caller's. The
        // pointer is null when the caller keeps no origin.
        if (keptOrigin_ != nullptr) *keptOrigin_ = origin_;
        accept();
        return;
    }
    ui_.ShowMessage("Error", AcceptOptionsErrorText(broken));
}

void OptionsDialog::ExitOptionsCallback() { reject(); }

// Works on the controls as they stand, so an order can be looked at before it is accepted, and
// stores nothing. Values that fail validation get a message instead of a preview.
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
    QStringList lines;
    for (const std::string& line : BuildRankOrderLines(values))
        lines << QString::fromStdString(line);
    // One fill, and the preview opens at its first line.
    previewForm.previewText->setPlainText(lines.join(QLatin1Char('\n')));
    previewForm.previewText->moveCursor(QTextCursor::Start);
    // ExitPreviewCallback: the close button ends the preview.
    connect(previewForm.closeButton, &QPushButton::clicked, &preview, &QDialog::accept);
    // The preview and its form live on this stack frame, so the call has to last until the dialog
    // is closed.
    ui_.RunModal(preview);
}

// Runs the panel once and writes back what was accepted. Each pointer may be null: without an
// origin the panel looks for a matching preset itself, and without scan choices the defaults
// apply. The clone list and file limit are set before PopulateOptions, which opens the live
// results.
void OptionsCallback(QtUi& ui, QWidget* parent, StoredSettings& settings, PresetOrigin* origin,
                     ArchiveOptions* archives, const CloneListSetting* groups,
                     const std::filesystem::path& dataDirectory, const ScanOptions* scan,
                     int fileLimit) {
    OptionsDialog dialog(ui, parent, settings);
    if (groups != nullptr) dialog.liveResults()->SetCloneListSetting(*groups, dataDirectory);
    dialog.liveResults()->SetFileLimit(fileLimit);
    ScanOptions scanChoice = scan != nullptr ? *scan : ScanOptions{};
    // Given on its own, the archive choice replaces the one inside the scan choices.
    if (archives != nullptr) scanChoice.archives = *archives;
    dialog.PopulateOptions(origin != nullptr ? *origin : PresetOrigin{}, scanChoice);
    dialog.KeepOriginIn(origin);
    if (ui.RunModal(dialog) == QDialog::Accepted) {
        settings = dialog.settings();
        // Written only when a preset or the defaults were loaded; accepting other edits leaves the
        // caller's archive choice alone.
        if (archives != nullptr && dialog.loadedArchives()) *archives = *dialog.loadedArchives();
    } else {
        // Whether the panel was expanded is kept even when the edits are dropped, so it opens next
        // time as it was left.
        settings.miscState = dialog.settings().miscState;
    }
}

}  // namespace varevor
