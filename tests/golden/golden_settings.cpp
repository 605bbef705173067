// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/golden/golden_settings.h"

#include "engine/release_rules.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/sidecar.h"

namespace varevor_golden {
namespace {

using varevor::DEFAULT_ROW;
using varevor::SETTINGS_ROWS;

// Rows a table of our own leaves out are empty and neither included nor
// excluded, as a preset's are. The last row is the DEFAULT row of the region
// and option tables; the text table has none and keeps it empty.
void PutRows(const std::vector<TableRow>& rows, const TableRow* defaultRow, int32_t* include,
             int32_t* exclude, char (*codes)[varevor::NAME_FIELD_LEN], int32_t* points) {
    const TableRow empty{"", 0, false, false};
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        const bool given = row < DEFAULT_ROW && row < static_cast<int>(rows.size());
        const TableRow& r = row == DEFAULT_ROW ? (defaultRow ? *defaultRow : empty)
                            : given            ? rows[row]
                                               : empty;
        varevor::SetFieldText(codes[row], row == DEFAULT_ROW && defaultRow ? "DEFAULT" : r.code);
        include[row] = r.include ? 1 : 0;
        exclude[row] = r.exclude ? 1 : 0;
        points[row] = r.points;
    }
}

void PutTables(const OwnTables& tables, varevor::SelectionSettings& selection) {
    varevor::OptionSettings& o = selection.optionStruct;
    for (int row = 0; row < SETTINGS_ROWS; ++row) {
        const bool given = row < static_cast<int>(tables.extensions.size());
        varevor::SetFieldText(o.extension[row], given ? tables.extensions[row].first : "");
        o.extEnabled[row] = given && tables.extensions[row].second ? 1 : 0;
    }
    PutRows(tables.regions, &tables.regionDefault, o.regionInclude, o.regionExclude, o.regionCode,
            o.regionPoints);
    PutRows(tables.options, &tables.optionDefault, o.optionInclude, o.optionExclude, o.optionCode,
            o.optionPoints);
    o.sumPoints = tables.sumPoints ? 1 : 0;
    varevor::TextSettings& t = selection.textOptionStruct;
    PutRows(tables.texts, nullptr, t.textInclude, t.textExclude, t.textTag, t.textPoints);
    t.caseSensitive = tables.textCaseSensitive ? 1 : 0;
    selection.wildCardFlag = tables.regionWildcards ? 1 : 0;
    selection.wildCardFlag2 = tables.optionWildcards ? 1 : 0;
    selection.wildCardFlag3 = tables.textWildcards ? 1 : 0;
}

}  // namespace

std::string SaveStoredSettings(const StoredSettings& settings,
                               const std::filesystem::path& dataDirectory) {
    // A first start: everything cleared, then the defaults.
    varevor::StoredSettings stored = varevor::DefaultStoredSettings();
    varevor::SelectionSettings& selection = stored.selection;
    if (!settings.preset.empty()) {
        varevor::Preset preset;
        std::string error;
        if (!varevor::LoadPreset(settings.preset, preset, error)) return error;
        varevor::ApplyPreset(preset, selection);
    }
    if (settings.tables) PutTables(*settings.tables, selection);
    if (settings.releases) selection.releaseRules = *settings.releases;

    varevor::ArtSettings& art = selection.artOptionStruct;
    for (const ArtSlot& slot : settings.art) {
        art.artDirEnabled[slot.slot] = slot.enabled ? 1 : 0;
        art.artDirPoints[slot.slot] = slot.points;
        varevor::SetFieldText(art.artDirectory[slot.slot], slot.directory);
    }
    art.artInTotal = settings.artInTotal ? 1 : 0;
    art.artClearsExclusion = settings.artClearsExclusion ? 1 : 0;
    selection.ignorePCFlag = settings.cutoffOn ? 1 : 0;
    selection.pointCutoff = settings.cutoff;
    stored.miscState = settings.expandedPanel ? 1 : 0;
    varevor::SetFieldText(stored.source, settings.source);
    varevor::SetFieldText(stored.destination, settings.destination);

    std::string failure;
    const varevor::SettingsContext context{
        dataDirectory,
        [&failure](std::string_view title, std::string_view text) {
            failure += std::string(title) + ": " + std::string(text);
        },
        nullptr};
    varevor::SidecarSettings sidecar;
    sidecar.releases = selection.releaseRules;
    sidecar.preset = varevor::PresetOrigin{settings.originName, settings.originChanged};
    const bool saved =
        varevor::SaveOptionInfo(context, stored) && varevor::SaveSidecar(context, sidecar);
    if (!saved && failure.empty()) failure = "the settings could not be saved";
    return failure;
}

}  // namespace varevor_golden
