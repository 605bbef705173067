// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/stored_settings.h"

namespace varevor {

StoredSettings DefaultStoredSettings() {
    StoredSettings settings;
    InitOptions(settings.selection);
    return settings;
}

}  // namespace varevor
