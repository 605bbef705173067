// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An archive's ROM members as the catalog keeps them: one byte string per
// archive, read back strictly. Whatever the scan takes from a member is in
// it; a record that does not read back whole is no record (the archive is
// then read again).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/archive/archive_reader.h"

namespace varevor {

std::string EncodeMembers(const std::vector<ArchiveMember>& members);

// The members, or none when `record` is not exactly what EncodeMembers
// writes.
std::optional<std::vector<ArchiveMember>> DecodeMembers(std::string_view record);

}  // namespace varevor
