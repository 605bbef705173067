// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/about_dialog.h"
#include "app/gui/art_dialog.h"
#include "app/gui/directory_field.h"
#include "app/gui/field_limits.h"
#include "app/gui/help_menu.h"
#include "app/gui/options_dialog.h"
#include "app/gui/qt_ui.h"
#include "app/gui/stored_fields.h"
#include "app/gui/window_places.h"
#include "app/panels/options_rules.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/copy/copy_all.h"
#include "run/preflight.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "settings/clone_lists.h"
#include "settings/options_tables.h"
#include "settings/preset_suggestion.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"
#include "ui_main.h"

namespace varevor {

// Keeps the settings being edited, starts runs with them and writes them back when the window
// closes. LoadSettings() fills settings_, sidecar_ and context_ from the stored files and shows
// them in the controls; from then on the callbacks write each change of a control into settings_
// or context_. Sort, Preview and Copy All go through StartRun(), which dims the inputs, works on a
// worker thread and then enables them again and releases the run lock. Closing during a run only
// cancels it, and the window closes from the end of that run.
MainWindow::MainWindow(QtUi& ui, std::filesystem::path dataDirectory)
    : ui_(ui),
      dataDirectory_(std::move(dataDirectory)),
      desktopStore_(dataDirectory_),
      form_(std::make_unique<Ui::MainWindow>()),
      context_{ui} {
    context_.dataDirectory = dataDirectory_;
    // Where a run says what it passed over, it names this window's controls.
    context_.lookFurther = {"\"Include subfolders\"", "the extension table (Options...)"};
    // A write over a file-size limit must fail as an error that the run
    // reports, not end the program with a partial copy behind it and the
    // settings unsaved.
    std::signal(SIGXFSZ, SIG_IGN);

    // The widgets behind form_ exist only after this call, so everything that touches them has to
    // follow it.
    form_->setupUi(this);
    setWindowIcon(MakeAppIcon());
    // A spin box clamps what it is given to its range. The range is widened before LoadSettings()
    // sets the stored cutoff, which would otherwise be changed silently when it lies outside.
    form_->cutoffSpin->setRange(MIN_POINTS, MAX_POINTS);
    ui_.SetWindow(this);
    ui_.SetDesktopStore(desktopStore_);
    form_->sourceDirEdit->setFocus();
    ui_.SetDirectoryFields(form_->sourceDirEdit, form_->destinationDirEdit);
    LimitUtf8Bytes(form_->sourceDirEdit, MAX_DIRECTORY_BYTES);
    LimitUtf8Bytes(form_->destinationDirEdit, MAX_DIRECTORY_BYTES);
    sourceField_ =
        new DirectoryField(form_->sourceDirEdit, QStringLiteral("source"), desktopStore_);
    destinationField_ =
        new DirectoryField(form_->destinationDirEdit, QStringLiteral("destination"), desktopStore_);
    // The cutoff is a number, not a path: its box keeps a number's width.
    form_->cutoffSpin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form_->cutoffSpin->setMinimumWidth(
        form_->cutoffSpin->fontMetrics().horizontalAdvance(QStringLiteral("-999999999")) + 40);
    form_->mainGrid->setAlignment(form_->cutoffSpin, Qt::AlignLeft);
    // The closing message of a copy finds every failed file here.
    ui_.SetFailureSource([this] { return context_.outcome.copy.failures; });

    connect(form_->browseSourceButton, &QPushButton::clicked, this,
            &MainWindow::BrowseSourceCallback);
    connect(form_->browseDestinationButton, &QPushButton::clicked, this,
            &MainWindow::BrowseDestinationCallback);
    connect(form_->cutoffSpin, &QSpinBox::valueChanged, this, &MainWindow::PointCutoffCallback);
    // Unlike toggled, clicked is not emitted by setChecked(), so LoadSettings() can tick this box
    // without a signal blocker.
    connect(form_->cutoffEnableCheck, &QCheckBox::clicked, this, &MainWindow::IgnorePCCallback);
    connect(form_->transferModeCombo, &QComboBox::currentIndexChanged, this,
            &MainWindow::TransferModeCallback);
    connect(form_->skipIdenticalCheck, &QCheckBox::toggled, this,
            &MainWindow::SkipIdenticalCallback);
    connect(form_->compareContentsCheck, &QCheckBox::toggled, this,
            &MainWindow::CompareContentsCallback);
    connect(form_->includeSubfoldersCheck, &QCheckBox::toggled, this,
            &MainWindow::IncludeSubfoldersCallback);
    connect(form_->mergedArchivesCheck, &QCheckBox::toggled, this,
            &MainWindow::MergedArchivesCallback);
    connect(form_->repackMembersCheck, &QCheckBox::toggled, this,
            &MainWindow::RepackMembersCallback);
    connect(form_->cloneListCombo, &QComboBox::currentIndexChanged, this,
            &MainWindow::CloneListCallback);
    // Only the user's choice loads a preset; filling the box loads none.
    connect(form_->presetChoiceCombo, &QComboBox::activated, this,
            &MainWindow::PresetChoiceCallback);
    // The signal comes with Enter or when the field loses focus, not with each key, so no
    // half-typed path is examined. It can come repeatedly for one path; OfferPresetFor() sorts
    // that out.
    connect(form_->sourceDirEdit, &QLineEdit::editingFinished, this,
            [this] { OfferPresetFor(form_->sourceDirEdit->text()); });
    connect(form_->exitButton, &QPushButton::clicked, this, &MainWindow::ExitCallback);
    connect(form_->sortButton, &QPushButton::clicked, this, &MainWindow::SortCommand);
    connect(form_->copyAllButton, &QPushButton::clicked, this, &MainWindow::CopyAllCommand);
    connect(form_->previewButton, &QPushButton::clicked, this, &MainWindow::PreviewCommand);
    connect(form_->openDestinationButton, &QPushButton::clicked, this,
            &MainWindow::OpenDestinationCallback);
    connect(form_->destinationDirEdit, &QLineEdit::textChanged, this,
            &MainWindow::UpdateDestinationButton);
    connect(form_->optionsButton, &QPushButton::clicked, this, [this] {
        // A preset loaded and accepted brings its way of taking archives.
        OptionsCallback(ui_, this, settings_, &sidecar_.preset, &context_.scan.archives,
                        &context_.groups, dataDirectory_, &context_.scan, FileLimit());
        ShowArchiveChoice();
        ShowPresetChoice();
    });
    connect(form_->artButton, &QPushButton::clicked, this,
            [this] { ArtworkOptionsCallback(ui_, this, settings_.selection.artOptionStruct); });
    connect(form_->aboutAction, &QAction::triggered, this, &MainWindow::AboutCallback);
    connect(form_->manualAction, &QAction::triggered, this, [this] { OpenManual(ui_); });
    connect(form_->openDataDirectoryAction, &QAction::triggered, this,
            [this] { OpenDataDirectory(ui_, dataDirectory_); });
    connect(form_->openLogAction, &QAction::triggered, this,
            [this] { OpenLastLog(ui_, dataDirectory_); });
    UpdateDestinationButton();
}

// Members are destroyed only after this body, so waiting here keeps context_ and the form alive
// until the worker has let go of them.
MainWindow::~MainWindow() {
    // The run uses this window's context and fields: it stops first.
    if (!worker_.busy()) return;
    // Cleared first, so that the run's finishing step cannot call close() on a window that is
    // being destroyed.
    closeWhenDone_ = false;
    context_.cancel.Cancel();
    ui_.CancelRuns();
    worker_.Wait();
}

// The message callback captures this window, so the returned context must not outlive it.
SettingsContext MainWindow::Settings() {
    return SettingsContext{dataDirectory_, [this](std::string_view title, std::string_view text) {
                               ui_.ShowMessage(title, text);
                           }};
}

// The order matters: the stored values go into settings_, sidecar_ and context_ first, and the
// Show functions then draw the controls from those.
void MainWindow::LoadSettings() {
    RestoreWindowPlace(this, QStringLiteral("MainWindow"), desktopStore_);
    settings_ = DefaultStoredSettings();
    // The result is kept because SaveSettings() refuses to overwrite a file that could not be read
    // here.
    settingsFile_ = ReadOptionInfo(Settings(), settings_);
    sidecar_ = ReadSidecar(Settings());
    // The release rules are stored in the sidecar but used as part of the selection. They are
    // copied in here and copied back by SaveSettings().
    settings_.selection.releaseRules = sidecar_.releases;
    ShowStoredText(form_->sourceDirEdit, FieldText(settings_.source));
    ShowStoredText(form_->destinationDirEdit, FieldText(settings_.destination));
    const SelectionSettings& selection = settings_.selection;
    {
        const QSignalBlocker block(form_->cutoffSpin);
        form_->cutoffSpin->setValue(selection.pointCutoff);
    }
    form_->cutoffEnableCheck->setChecked(selection.ignorePCFlag != 0);
    // Set by hand, since setChecked() does not trigger IgnorePCCallback(), which does this for the
    // user's clicks.
    form_->cutoffSpin->setEnabled(selection.ignorePCFlag != 0);
    // The combo box lists the modes in the order of TransferMode.
    context_.transfer = sidecar_.transfer;
    {
        const QSignalBlocker blockMode(form_->transferModeCombo);
        const QSignalBlocker blockSkip(form_->skipIdenticalCheck);
        const QSignalBlocker blockCompare(form_->compareContentsCheck);
        form_->transferModeCombo->setCurrentIndex(static_cast<int>(sidecar_.transfer.mode));
        form_->skipIdenticalCheck->setChecked(sidecar_.transfer.skipIdentical);
        form_->compareContentsCheck->setChecked(sidecar_.transfer.identicalCheck ==
                                                IdenticalCheck::Content);
    }
    UpdateDestinationButton();
    // SkipIdenticalCallback() did not run while the signals were blocked, so its enabling of this
    // box is repeated here.
    form_->compareContentsCheck->setEnabled(sidecar_.transfer.skipIdentical);
    context_.scan.recursive = sidecar_.scan.recursive;
    context_.scan.foldersAreGames = sidecar_.scan.foldersAreGames;
    context_.scan.archives = sidecar_.archives;
    {
        // Without the blocker, IncludeSubfoldersCallback() would treat the loading as an edit by
        // the user.
        const QSignalBlocker block(form_->includeSubfoldersCheck);
        form_->includeSubfoldersCheck->setChecked(sidecar_.scan.recursive);
    }
    // Reads the archive mode and the repack choice from context_, so both must have been copied
    // there before.
    ShowArchiveChoice();
    context_.groups = sidecar_.groups;
    // Set after the assignment above, which would otherwise replace it with the sidecar's value.
    context_.groups.givenBy = "the main window";
    ShowCloneListChoice();
    // Comes after the selection, its release rules and the sidecar are in place, because
    // ActiveOrigin() looks at all three.
    ShowPresetChoice();
}

// A preset name recorded in the sidecar wins, together with its changed mark. Without one, the
// current option values and release rules are compared with each preset in turn, and the first
// that equals them in both is reported as unchanged. An empty name means that none matched.
PresetOrigin MainWindow::ActiveOrigin() const {
    if (!sidecar_.preset.name.empty()) return sidecar_.preset;
    const OptionsPanelValues shown = CurrentOptionsValues(settings_.selection);
    for (const std::string& name : PresetNames()) {
        Preset preset;
        std::string error;
        // A preset that fails to load is passed over without a message, as this only searches for
        // a match.
        if (LoadPreset(name, preset, error) && SameOptionsValues(shown, preset.values) &&
            settings_.selection.releaseRules == preset.releases) {
            return PresetOrigin{name, false};
        }
    }
    return {};
}

void MainWindow::ShowPresetChoice() {
    const PresetOrigin origin = ActiveOrigin();
    QComboBox* combo = form_->presetChoiceCombo;
    const QSignalBlocker block(combo);
    combo->clear();
    // Each preset by its name; the active one as preset_origin says it
    // ("goodtools, changed"), or "none" first when no preset is known.
    if (origin.name.empty()) {
        // This entry carries an empty string as its data, which PresetChoiceCallback() takes as no
        // choice.
        combo->addItem(QString::fromStdString(DescribePresetOrigin(origin)), QString());
    }
    // The shown text may carry the changed mark, but the data is the bare name, so lookups and the
    // callback work with the name alone.
    for (const std::string& name : PresetNames()) {
        const std::string shown = name == origin.name ? DescribePresetOrigin(origin) : name;
        combo->addItem(QString::fromStdString(shown), QString::fromStdString(name));
    }
    // findData() gives -1 when the active preset is not in the list; max() turns that into 0, the
    // first entry.
    combo->setCurrentIndex(std::max(0, combo->findData(QString::fromStdString(origin.name))));
}

// The preset is read into a local first, so a failed load leaves the settings as they were.
// Returns whether the preset is now in use.
bool MainWindow::UsePreset(const std::string& name) {
    Preset preset;
    std::string error;
    if (!LoadPreset(name, preset, error)) {
        ui_.ShowMessage("Error", error + "\n");
        // The box already shows the name the user picked; rebuilding it puts the active preset
        // back.
        ShowPresetChoice();
        return false;
    }
    ApplyPreset(preset, settings_.selection);
    // The way of taking archives belongs to the scan and not to the selection, so ApplyPreset() is
    // not given it and it is copied separately.
    context_.scan.archives = preset.archives;
    sidecar_.preset = PresetOrigin{preset.name, false};
    ShowArchiveChoice();
    ShowPresetChoice();
    return true;
}

void MainWindow::PresetChoiceCallback(int index) {
    if (index < 0) return;
    const std::string chosen = form_->presetChoiceCombo->itemData(index).toString().toStdString();
    const PresetOrigin origin = ActiveOrigin();
    // Picking the active, unchanged preset again does nothing. With "goodtools, changed" active,
    // picking goodtools goes on to the question and, after a yes, puts the preset's own values
    // back.
    if (chosen.empty() || (origin.name == chosen && !origin.changed)) return;
    if (origin.changed) {
        // The user's edits of the tables would be gone: asked first.
        const std::string question = "The scoring settings were changed since the preset " +
                                     origin.name + " was loaded. Load the preset " + chosen +
                                     " in their place?";
        if (ui_.Ask("Preset", question) != Answer::Yes) {
            // The box has already moved to the refused preset, so it is rebuilt from the one still
            // active.
            ShowPresetChoice();
            return;
        }
    }
    UsePreset(chosen);
}

// Asks at most once in a row for the same folder. IncludeSubfoldersCallback() clears the memory,
// since other files count then.
void MainWindow::OfferPresetFor(const QString& source) {
    // The cleaned path makes "/roms" and "/roms/" count as the same folder.
    const QString folder = QDir::cleanPath(source);
    if (source.isEmpty() || folder == presetOfferedFor_) return;
    // Stored before the question is asked: the message box takes the focus from the field, which
    // can emit editingFinished again and lead back here. It also keeps a refusal from being asked
    // about again.
    presetOfferedFor_ = folder;
    const std::optional<PresetSuggestion> suggestion = SuggestPreset(
        SampleFileNames(PathBytes(source), 2000, context_.scan.recursive), ActiveOrigin().name);
    if (!suggestion) return;
    const std::string question =
        NamesLookLikeText(*suggestion) + ": use the " + suggestion->preset + " preset?";
    if (ui_.Ask("Preset", question) == Answer::Yes) UsePreset(suggestion->preset);
}

void MainWindow::ShowCloneListChoice() {
    const QSignalBlocker block(form_->cloneListCombo);
    QComboBox* combo = form_->cloneListCombo;
    combo->clear();
    // The labels are translated but the data is not: "none" and "auto" are the words
    // CloneListCallback() hands to CloneListModeOf().
    combo->addItem(tr("None"), QStringLiteral("none"));
    combo->addItem(tr("Automatic"), QStringLiteral("auto"));
    for (const std::string& name : CloneListNames(dataDirectory_)) {
        combo->addItem(QString::fromStdString(name), QString::fromStdString(name));
    }
    // The stored choice is looked up by the entries' data, so the translated labels play no part
    // in finding it.
    const QString stored = QString::fromStdString(CloneListChoiceText(context_.groups));
    int index = combo->findData(stored);
    if (index < 0) {
        // A list that is not found, or a file: kept as stored.
        combo->addItem(stored, stored);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Draws both boxes from context_ with their signals blocked, so showing the state does not count
// as an edit. The repack tick stays visible while its box is disabled.
void MainWindow::ShowArchiveChoice() {
    const bool merged = context_.scan.archives.mode == ArchiveMode::Merged;
    {
        const QSignalBlocker blockMerged(form_->mergedArchivesCheck);
        const QSignalBlocker blockRepack(form_->repackMembersCheck);
        form_->mergedArchivesCheck->setChecked(merged);
        form_->repackMembersCheck->setChecked(context_.transfer.repack == MemberRepack::Zip);
    }
    form_->repackMembersCheck->setEnabled(merged);
}

bool MainWindow::SaveSettings() {
    // Set even when the saving below fails: closeEvent() saves only while this is false, so
    // closing does not try and report a second time.
    saved_ = true;
    if (settingsFile_ == SettingsFileState::Unreadable) {
        // The user's file may hold settings worth more than these defaults.
        ui_.ShowMessage("ERROR", "The settings file " + SettingsFilePath(dataDirectory_).string() +
                                     " could not be read at start and is left as it is: the "
                                     "settings were not saved.\n");
        return false;
    }
    // The two directories have no callback that stores them, so they are taken from the fields
    // only now.
    SetFieldText(settings_.source, StoredText(form_->sourceDirEdit));
    SetFieldText(settings_.destination, StoredText(form_->destinationDirEdit));
    sidecar_.releases = settings_.selection.releaseRules;
    sidecar_.transfer = context_.transfer;
    sidecar_.scan.recursive = context_.scan.recursive;
    sidecar_.archives = context_.scan.archives;
    // Only the mode and value are copied back; givenBy describes where this window's choice came
    // from and is left out.
    sidecar_.groups.mode = context_.groups.mode;
    sidecar_.groups.value = context_.groups.value;
    // Saved into a variable first, so that a failure here does not keep the main settings from
    // being saved. The result is true only when both files were written.
    const bool sidecarSaved = SaveSidecar(Settings(), sidecar_);
    return SaveOptionInfo(Settings(), settings_) && sidecarSaved;
}

void MainWindow::BrowseInto(QLineEdit* field, const QString& title, bool mayCreate) {
    const std::optional<QString> chosen = ui_.BrowseDirectory(title, field->text(), mayCreate);
    if (!chosen) return;
    // The limit counts UTF-8 bytes: a path of 500 two-byte letters has 1000 bytes and is refused.
    // It is refused whole because a shortened path would name another directory; the field keeps
    // its text.
    if (PathBytes(*chosen).size() > static_cast<std::size_t>(MAX_DIRECTORY_BYTES)) {
        ui_.ShowMessage("Error", "The directory " + chosen->toStdString() +
                                     " is longer than 998 bytes and cannot be used.\n");
        return;
    }
    field->setText(*chosen);
}

void MainWindow::BrowseSourceCallback() {
    const QString before = form_->sourceDirEdit->text();
    BrowseInto(form_->sourceDirEdit, "Source directory", false);
    // Only a folder chosen now: a cancelled or refused choice offers nothing.
    if (form_->sourceDirEdit->text() != before) OfferPresetFor(form_->sourceDirEdit->text());
}

void MainWindow::BrowseDestinationCallback() {
    BrowseInto(form_->destinationDirEdit, "Destination directory", true);
}

void MainWindow::PointCutoffCallback() {
    settings_.selection.pointCutoff = form_->cutoffSpin->value();
}

// Despite its name, a nonzero ignorePCFlag goes with a ticked box and an editable cutoff.
void MainWindow::IgnorePCCallback(bool checked) {
    settings_.selection.ignorePCFlag = checked ? 1 : 0;
    form_->cutoffSpin->setEnabled(checked);
}

void MainWindow::TransferModeCallback(int index) {
    // The inverse of the cast in LoadSettings(): the entries of the box must stay in the order of
    // the enum. An index of -1 means that nothing is selected and is ignored.
    if (index >= 0) context_.transfer.mode = static_cast<TransferMode>(index);
}

void MainWindow::SkipIdenticalCallback(bool checked) {
    context_.transfer.skipIdentical = checked;
    // How identical files are found matters only while they are skipped.
    form_->compareContentsCheck->setEnabled(checked);
}

void MainWindow::CompareContentsCallback(bool checked) {
    context_.transfer.identicalCheck = checked ? IdenticalCheck::Content : IdenticalCheck::Quick;
}

void MainWindow::IncludeSubfoldersCallback(bool checked) {
    context_.scan.recursive = checked;
    // The folders below now count (or no longer): the source may be offered
    // a preset again.
    presetOfferedFor_.clear();
}

void MainWindow::MergedArchivesCallback(bool checked) {
    context_.scan.archives.mode = checked ? ArchiveMode::Merged : ArchiveMode::Whole;
    // Only members of merged archives are extracted, so only then is there
    // anything to repack; the choice is kept for when they are opened again.
    form_->repackMembersCheck->setEnabled(checked);
}

void MainWindow::RepackMembersCallback(bool checked) {
    context_.transfer.repack = checked ? MemberRepack::Zip : MemberRepack::None;
}

// Turns the chosen entry's data back into the mode and value that ShowCloneListChoice() displays.
void MainWindow::CloneListCallback(int index) {
    if (index < 0) return;
    const std::string choice = form_->cloneListCombo->itemData(index).toString().toStdString();
    context_.groups.mode = CloneListModeOf(choice);
    const bool listed = context_.groups.mode == CloneListSetting::Mode::Named ||
                        context_.groups.mode == CloneListSetting::Mode::File;
    // Only a named list or a file needs its text; for the other modes it is cleared, so no earlier
    // list name is stored with them.
    context_.groups.value = listed ? choice : std::string();
}

void MainWindow::ExitCallback() { close(); }

// Called from the worker thread at the start of a run. Returns false, after a message, when the
// lock was not obtained.
bool MainWindow::LockForRun() {
    // One run at a time per data directory: another program's run (or the
    // command line's) would mix its log and report with this one's.
    std::string error;
    std::optional<DataDirectoryLock> lock =
        DataDirectoryLock::TryAcquire(context_.dataDirectory, error);
    if (!lock) {
        ui_.ShowMessage("Error", error);
        return false;
    }
    // Held in the member beyond this call, until the finishing step in StartRun() resets it.
    runLock_.emplace(std::move(*lock));
    return true;
}

// Runs `work` on the worker and `finish` after it. Work that stops early still passes through the
// finishing step, so the inputs and the lock are restored on that path too.
void MainWindow::StartRun(std::function<void()> work, std::function<void()> finish) {
    runTimer_.start();
    // The wait counter runs on across runs, so its value at the start is kept and Finish() takes
    // the difference.
    userWaitAtStart_ = ui_.userWaitMs();
    ui_.AllowRuns();
    // Comes before the worker starts, because the controls write to settings_ and context_, which
    // the work reads.
    DimRunInputs(true);
    worker_.Start(std::move(work), [this, finish = std::move(finish)] {
        DimRunInputs(false);
        if (finish) finish();
        // Does nothing when the work stopped before it took the lock.
        runLock_.reset();
        // Carries out the close that closeEvent() put off, after everything else of the run is
        // done.
        if (closeWhenDone_) close();
    });
}

// Disables the controls a run depends on and remembers which ones, so that the second call enables
// exactly those again.
void MainWindow::DimRunInputs(bool dim) {
    if (!dim) {
        for (const QPointer<QWidget>& input : dimmedInputs_) {
            // A QPointer turns null when its widget is deleted, so a control that is gone is
            // skipped.
            if (input) input->setEnabled(true);
        }
        dimmedInputs_.clear();
        return;
    }
    std::vector<QWidget*> inputs = {
        form_->sourceDirEdit,           form_->destinationDirEdit,  form_->browseSourceButton,
        form_->browseDestinationButton, form_->cutoffSpin,          form_->cutoffEnableCheck,
        form_->transferModeCombo,       form_->skipIdenticalCheck,  form_->compareContentsCheck,
        form_->includeSubfoldersCheck,  form_->mergedArchivesCheck, form_->repackMembersCheck,
        form_->cloneListCombo,          form_->sortButton,          form_->previewButton,
        form_->copyAllButton,           form_->optionsButton,       form_->artButton};
    inputs.push_back(form_->presetChoiceCombo);  // it changes the tables a run scores by
    for (QWidget* input : inputs) {
        // A control that is already disabled is not remembered. The cutoff box with its tick off
        // therefore stays disabled after the run.
        if (!input->isEnabled()) continue;
        input->setEnabled(false);
        dimmedInputs_.emplace_back(input);
    }
}

// Collects both complaints, so that a user who filled in neither field sees one message.
bool MainWindow::DirectoriesGiven() {
    std::string missing;
    if (ui_.SourceDirectory().empty()) {
        missing += "No source directory is given.  Choose the directory to copy from.\n";
    }
    if (ui_.DestinationDirectory().empty()) {
        missing += "No destination directory is given.  Choose the directory to copy to.\n";
    }
    if (missing.empty()) return true;
    ui_.ShowMessage("Error", missing);
    return false;
}

bool MainWindow::DirectoriesUsable() {
    std::vector<std::string> problems = CheckRunDirectories(
        ui_.SourceDirectory(), ui_.DestinationDirectory(), context_.transfer.mode);
    std::string overlap = OverlapProblem(ui_.SourceDirectory(), ui_.DestinationDirectory(),
                                         settings_.selection.optionStruct, context_.scan);
    // An overlap is reported only when the directories passed the other checks.
    if (problems.empty() && !overlap.empty()) problems.push_back(std::move(overlap));
    if (problems.empty()) return true;
    std::string text;
    for (const std::string& problem : problems) text += problem;
    ui_.ShowMessage("Error", text);
    return false;
}

void MainWindow::SortCommand() { RunSort(false); }

void MainWindow::PreviewCommand() { RunSort(true); }

int MainWindow::FileLimit() const {
    return RunFileLimit(sidecar_.fileLimit, sidecar_.preset.name,
                        !context_.scan.recursive && !context_.scan.foldersAreGames);
}

// Sort and Preview differ only in the two flags set here and in the summary at the end.
void MainWindow::RunSort(bool preview) {
    if (!DirectoriesGiven()) return;
    context_.dryRun = preview;
    context_.preview = preview;
    // The run gets its own copy of the selection, taken before the worker starts.
    context_.settings = settings_.selection;
    context_.fileLimit = FileLimit();
    context_.source = ui_.SourceDirectory();
    context_.destination = ui_.DestinationDirectory();
    // The checks list and look at the directories, which may be slow: they
    // work on the worker thread too.
    const auto ran = std::make_shared<bool>(false);
    StartRun(
        [this, ran] {
            // The directories are checked first, so a refused pair never takes the lock.
            if (!DirectoriesUsable() || !LockForRun()) return;
            *ran = true;
            PerformCopy(context_);
        },
        [this, preview, ran] {
            // Reset for the next run: CopyAllCommand() does not set these flags itself and would
            // otherwise inherit those of a preview.
            context_.dryRun = false;
            context_.preview = false;
            if (*ran) Finish(preview ? RunKind::Preview : RunKind::Sort);
        });
}

void MainWindow::Finish(RunKind kind) {
    // The run's own work: not the time its questions, messages and results
    // panel waited for the user.
    const qint64 waited = ui_.userWaitMs() - userWaitAtStart_;
    // With 60 s on the timer and a wait counter that went from 5 s to 25 s, 40 s are reported. The
    // max() keeps the time from going below zero.
    form_->lastRunLabel->setText(
        RunSummaryText(kind, context_.outcome, std::max<qint64>(0, runTimer_.elapsed() - waited)));
    sourceField_->Remember(form_->sourceDirEdit->text());
    destinationField_->Remember(form_->destinationDirEdit->text());
    // The run may have created the destination without its text changing, so the button is checked
    // again.
    UpdateDestinationButton();
}

// The button is enabled only while the field names an existing directory.
void MainWindow::UpdateDestinationButton() {
    const QString destination = form_->destinationDirEdit->text();
    form_->openDestinationButton->setEnabled(!destination.isEmpty() &&
                                             QFileInfo(destination).isDir());
}

void MainWindow::OpenDestinationCallback() {
    ui_.OpenUrl(QUrl::fromLocalFile(QDir::cleanPath(form_->destinationDirEdit->text())), true);
}

void MainWindow::CopyAllCommand() {
    if (!DirectoriesGiven()) return;
    // The texts for the question are read here, before the work moves to the worker thread.
    const QString source = form_->sourceDirEdit->text();
    const QString destination = form_->destinationDirEdit->text();
    const auto copied = std::make_shared<bool>(false);
    StartRun([this, source, destination, copied] { *copied = CopyAllFiles(source, destination); },
             [this, copied] {
                 if (*copied) Finish(RunKind::CopyAll);
             });
}

// Runs on the worker thread: it checks the destination, takes the lock, asks and copies. An early
// return can leave the lock held, as the finishing step in StartRun() releases it.
bool MainWindow::CopyAllFiles(const QString& source, const QString& destination) {
    // An unreadable source is the copy's own error; the destination is
    // checked before the question.
    const std::string problem = DestinationProblem(
        ui_.SourceDirectory(), ui_.DestinationDirectory(), context_.transfer.mode);
    if (!problem.empty()) {
        ui_.ShowMessage("Error", problem);
        return false;
    }
    // Taken before the question, so no other run can begin in this data directory while the user
    // decides.
    if (!LockForRun()) return false;
    // Ask first, with what will be copied from where to where; an unreadable
    // source is reported by the copy itself.
    std::vector<std::string> files;
    const bool listed = ListCopyAllFiles(ui_.SourceDirectory(), files);
    if (listed) {
        const int count = static_cast<int>(files.size());
        // Both paths go in through a single arg() call, which replaces them together, so a source
        // directory with "%4" in its name is not mistaken for a placeholder.
        const QString question =
            QStringLiteral(
                "Copy all %1 %2 of the source directory\n%3\ninto the destination directory\n%4?")
                .arg(count)
                .arg(count == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                .arg(source, destination);
        // Every file at once, unscored: Enter alone does not start it.
        if (ui_.Ask("Copy All", question.toStdString(), Answer::No) != Answer::Yes) return false;
        ui_.BeginCopyAllProgress(count);
    }
    context_.source = ui_.SourceDirectory();
    context_.destination = ui_.DestinationDirectory();
    PerformNewCopy(context_);
    ui_.EndCopyAllProgress();
    return listed;  // when not, nothing was copied, and the copy said why
}

void MainWindow::AboutCallback() {
    AboutDialog dialog(dataDirectory_, this);
    ui_.RunModal(dialog);
}

// A close during a run is refused and remembered; StartRun() calls close() again at the end, and
// that second event saves and accepts.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (worker_.busy()) {
        // The run works on this window's settings and fields: it is
        // cancelled, and the window closes once it has stopped.
        closeWhenDone_ = true;
        context_.cancel.Cancel();
        ui_.CancelRuns();
        event->ignore();
        return;
    }
    // The result is not used: a failed save gives its message but does not hold the window open.
    if (!saved_) SaveSettings();
    SaveWindowPlace(this, QStringLiteral("MainWindow"), desktopStore_);
    event->accept();
}

QIcon MakeAppIcon() {
    // The same drawing as the installed icon, rendered at the sizes window
    // managers and task bars ask for.
    QSvgRenderer renderer(QStringLiteral(":/icons/varevor.svg"));
    QIcon icon;
    // When the drawing cannot be loaded, the caller gets an empty icon.
    if (!renderer.isValid()) return icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so it is cleared before the drawing goes on top.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace varevor
