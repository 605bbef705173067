// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a settings file: loading never reads or writes past a field
// and leaves every text field terminated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/settings_model.h"
#include "settings/settings_file.h"
#include "settings/stored_settings.h"

namespace {

template <std::size_t Rows, std::size_t Width>
void CheckTerminated(const char (&fields)[Rows][Width]) {
    for (const auto& field : fields) {
        if (strnlen(field, Width) >= Width) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace varevor;
    StoredSettings settings = DefaultStoredSettings();
    int messages = 0;
    ReadOptionInfoFromBytes(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [&messages](std::string_view, std::string_view) { ++messages; }, settings);

    const SelectionSettings& selection = settings.selection;
    CheckTerminated(selection.optionStruct.extension);
    CheckTerminated(selection.optionStruct.regionCode);
    CheckTerminated(selection.optionStruct.optionCode);
    CheckTerminated(selection.artOptionStruct.artDirectory);
    CheckTerminated(selection.textOptionStruct.textTag);
    if (strnlen(settings.source, DIR_FIELD_LEN) >= DIR_FIELD_LEN) std::abort();
    if (strnlen(settings.destination, DIR_FIELD_LEN) >= DIR_FIELD_LEN) std::abort();
    // The text default row is never carried by the file.
    const TextSettings& text = selection.textOptionStruct;
    if (text.textTag[DEFAULT_ROW][0] != '\0' || text.textInclude[DEFAULT_ROW] != 0 ||
        text.textExclude[DEFAULT_ROW] != 0 || text.textPoints[DEFAULT_ROW] != 0) {
        std::abort();
    }
    // A file too short for every item says so exactly once; a complete one not at all.
    if (messages > 1) std::abort();
    return 0;
}
