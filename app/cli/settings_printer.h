// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

namespace varevor {

// Prints every setting in a readable form.
void PrintSettings(std::ostream& out);

}  // namespace varevor
