// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the options and art panels, and the rank order preview, as
// pure functions over a snapshot of the values a panel shows. The panels
// only read their widgets into a snapshot and report what these return.
// The rules the options tables keep wherever they come from (a preset too)
// are settings/options_tables.h.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/settings_model.h"
#include "settings/options_tables.h"

namespace varevor {

// Column codes of the settings cells, as the panels address them.
enum ColumnCode : int {
    COL_EXT_ENABLED = 1,
    COL_EXTENSION = 2,
    COL_REGION_EXCLUDE = 3,
    COL_REGION_CODE = 4,
    COL_REGION_POINTS = 5,
    COL_REGION_INCLUDE = 6,
    COL_OPTION_EXCLUDE = 7,
    COL_OPTION_CODE = 8,
    COL_OPTION_POINTS = 9,
    COL_OPTION_INCLUDE = 10,
    COL_ART_ENABLED = 11,
    COL_ART_DIRECTORY = 12,
    COL_ART_POINTS = 13,
    COL_TEXT_EXCLUDE = 14,
    COL_TEXT_TAG = 15,
    COL_TEXT_POINTS = 16,
    COL_TEXT_INCLUDE = 17,
};

enum class CellKind { Check, Text, Points };
CellKind KindOfColumn(int columnCode);

// The control of a settings cell: a distinct id for every valid (column
// code, row) of table set 1, else -1.
int GetControlConst(int tableSet, int columnCode, int row);

// The field behind a cell, or monostate for a cell outside the table.
using CellField = std::variant<std::monostate, int32_t*, char*>;
CellField OptionsCellField(OptionsPanelValues& values, int columnCode, int row);

// The options panel's columns in fill and store order.
extern const int kOptionsColumns[14];

// The rank order button's error text, with its own wording of some rules.
std::string RankOrderErrorText(int bits);
// "%d: %s" lines of every included, non-excluded region/option pairing,
// highest points first, ties in region-row then option-row order. A
// pairing reads as in a file name ("(U) [!]"), with the DEFAULT rows in
// words ("any other region with [b]").
std::vector<std::string> BuildRankOrderLines(const OptionsPanelValues& values);

// Whether two sets of the options panel's values mean the same settings:
// every cell alike (a text up to its end, a switch on or off) and the
// switches alike.
bool SameOptionsValues(const OptionsPanelValues& a, const OptionsPanelValues& b);

constexpr int RULE_DUPLICATE_ART_DIR = 0x01;
int ValidateArtOptions(const ArtSettings& values);
std::string ArtErrorText(int bits);

}  // namespace varevor
