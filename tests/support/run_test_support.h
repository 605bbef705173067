// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Set-up shared by the sorting-run suites: a run context with the default
// settings, a private folder with source, destination and data directories,
// and a recording UI (RecordingUi, or a suite's own kind of it) whose
// directory fields point at them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "run/art/art_index.h"
#include "run/copy/copy_stage.h"
#include "run/run_context.h"
#include "tests/support/fixture_files.h"
#include "tests/support/recording_ui.h"

namespace varevor_test {

template <typename Ui = varevor::RecordingUi>
class RunTestOf : public ::testing::Test {
protected:
    void SetUp() override {
        context.settings = varevor::DefaultSelectionSettings();
        source = folder.Make("source");
        destination = folder.Make("destination");
        data = folder.Make("data");
        context.source = source.string();
        context.destination = destination.string();
        context.dataDirectory = data;
    }

    // Creates one file per name in the source directory, each with its own
    // contents.
    void AddRoms(const std::vector<std::string>& names) {
        for (const std::string& name : names) WriteFile(source / name, DistinctContents(name));
    }

    // An art directory holding the given (empty) files, enabled in `slot`
    // with the given points.
    fs::path AddArtSlot(int slot, int points, const std::vector<std::string>& files,
                        const std::string& directoryName) {
        const fs::path directory = folder.Make(directoryName);
        for (const std::string& file : files) WriteFile(directory / file, "art");
        varevor::ArtSettings& art = context.settings.artOptionStruct;
        art.artDirEnabled[slot] = 1;
        art.artDirPoints[slot] = points;
        varevor::SetFieldText(art.artDirectory[slot], directory.string());
        return directory;
    }

    // The record of a name after a run (names are sorted by then).
    const varevor::RomRecord* RecordOf(const std::string& name) const {
        const varevor::RunTables& tables = context.tables;
        for (std::size_t i = 0; i < tables.candidates.size() && i < tables.records.size(); ++i) {
            if (name == tables.candidates[i].name) return &tables.records[i];
        }
        return nullptr;
    }

    std::string CopyCompleteText(int files) const {
        return std::to_string(files) + " files copied have been copied to " + destination.string() +
               "\n";
    }

    // The source files, copied into the destination under the same names.
    Snapshot ExpectedCopies(const std::vector<std::string>& names) const {
        Snapshot expected;
        for (const std::string& name : names) expected[name] = ReadFile(source / name);
        return expected;
    }

    TempFolder folder;
    fs::path source;
    fs::path destination;
    fs::path data;
    Ui ui;
    varevor::RunContext context{ui};
};

using RunTest = RunTestOf<>;

// The art pass alone over a context's tables, with an art search of its own.
inline int ArtPassOver(varevor::RunContext& context) {
    varevor::RunTables& tables = context.tables;
    return varevor::GetArtworkRankings(context.ui, context.cancel, context.settings.artOptionStruct,
                                       nullptr, tables.candidates, tables.records, tables.artSlots);
}

// The copy stage alone over a context's winners, with its closing message.
inline varevor::CopyStageResult CopyStageOver(varevor::RunContext& context) {
    varevor::CopyStageResult result = varevor::CopyBestRoms(
        context, context.tables, context.ui, context.cancel, context.destinationInsideSource);
    varevor::ShowCopyOutcome(context.ui, result.tally, result.cancelled, context.destination);
    return result;
}

// The extension table with exactly these extensions switched on.
inline varevor::OptionSettings Taking(std::initializer_list<const char*> extensions) {
    varevor::OptionSettings options{};
    int slot = 0;
    for (const char* extension : extensions) {
        options.extEnabled[slot] = 1;
        varevor::SetFieldText(options.extension[slot++], extension);
    }
    return options;
}

// The status lines of a whole run over `count` files from `source`, up to
// and including the line shown just before the copy stage.
inline std::vector<std::string> FullStatusSequence(const std::string& source, int count) {
    const std::string found =
        "Found " + std::to_string(count) + " files with matching extensions - ";
    return {
        "Finding filenames with matching extentions in " + source,
        found + "sorting filenames",
        found + "parsing filenames",
        "Looking for matching artwork files",
        "Saving debuglog to file",
        "Finding the best ROM of each set",
        "Preparing to copy files...",
    };
}

}  // namespace varevor_test
