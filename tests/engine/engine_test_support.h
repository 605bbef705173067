// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared set-up of the engine suites. Every test holds its own settings, as
// a fresh process with no settings file has them, and its own candidates and
// records, which it hands to the engine functions.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "engine/settings_model.h"

namespace varevor_test {

class EngineTest : public ::testing::Test {
protected:
    // Puts the names into the candidates, in the given order.
    void LoadNames(std::initializer_list<std::string> names) {
        candidates.clear();
        for (const std::string& name : names) candidates.push_back(varevor::Candidate{name});
    }

    varevor::SelectionSettings settings = varevor::DefaultSelectionSettings();
    std::vector<varevor::Candidate> candidates;
    std::vector<varevor::RomRecord> records;
};

// Writes a text into a fixed-width field, zero-filling the rest of it.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
    ASSERT_LT(text.size(), N) << "test text does not fit its field";
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

}  // namespace varevor_test
