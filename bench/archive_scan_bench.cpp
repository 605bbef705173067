// SPDX-License-Identifier: GPL-3.0-or-later
// One scan of a data directory's source, archives taken as its varevor.toml
// says, in a process of its own and nothing else: what a dry run spends on
// finding its candidates, listing every archive once. Prints what it found;
// the caller times the process, as it times the tools it compares with.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "engine/text_field.h"
#include "run/scan/scan.h"
#include "run/scan/source_tree.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"
#include "settings/stored_settings.h"

int main(int argc, char** argv) {
    CLI::App app{"Scan a data directory's source once, archives as its varevor.toml says",
                 "varevor-archive-scan-bench"};
    std::string dataDirectory;
    app.add_option("--data-dir", dataDirectory, "Data directory of a generated collection")
        ->required();
    CLI11_PARSE(app, argc, argv);

    const varevor::SettingsContext context{
        dataDirectory,
        [](std::string_view t, std::string_view m) { std::cerr << t << ": " << m << "\n"; }};
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    if (varevor::ReadOptionInfo(context, stored) != varevor::SettingsFileState::Read) return 1;
    const varevor::SidecarSettings sidecar = varevor::ReadSidecar(context);
    const varevor::ScanOptions scan{sidecar.scan.recursive, sidecar.scan.foldersAreGames,
                                    sidecar.archives};
    const varevor::ScanResult result = varevor::ScanSourceDirectory(
        stored.selection.optionStruct, std::string(varevor::FieldText(stored.source)), scan);
    if (result.failed) {
        std::cerr << "cannot list the source: error " << result.error << "\n";
        return 1;
    }
    int members = 0;
    for (const varevor::Candidate& candidate : result.candidates) {
        if (candidate.kind == varevor::CandidateKind::ArchiveMember) ++members;
    }
    std::cout << result.stored << " candidates, " << members << " of them archive members; "
              << result.unreadableArchives << " archives could not be read ("
              << varevor::ArchiveModeName(sidecar.archives.mode) << " archives)\n";
    return result.unreadableArchives == 0 ? 0 : 1;
}
