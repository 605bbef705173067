// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a published clone-list file (one JSON file per system, named as
// its No-Intro or Redump set) into the engine's CloneList value.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/clone_list.h"

namespace varevor {

// A list file is read whole; the largest published one is a quarter of a
// megabyte.
constexpr std::size_t MAX_CLONE_LIST_BYTES = 16 * 1024 * 1024;

// Reads file into list: every variant group one CloneGroup (its titles and
// its supersets as titles), each title's priority and name type, and the
// filters that move a title to another group by its regions (matchRegions
// with results.group). What changes grouping but is not applied -
// compilations (kept as games of their own), filters on other conditions
// (matchString, regionOrder, matchLanguages) or with other results - is
// counted in list.notApplied, one line per kind. localNames and categories
// only name things and are passed over. Returns false with error naming the
// file and the reason when it cannot be read or is no clone list.
bool ReadCloneListFile(const std::filesystem::path& file, CloneList& list, std::string& error);

// The same over a text already read; source names it in a message.
bool ParseCloneListText(std::string_view text, const std::string& source, CloneList& list,
                        std::string& error);

}  // namespace varevor
