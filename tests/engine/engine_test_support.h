// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared set-up of the engine suites. The settings and the candidate tables
// are process globals, so every test starts from a fresh process state with
// the defaults installed, exactly as the program does at start-up.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/candidates.h"
#include "engine/settings_model.h"

namespace varevor_test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        varevor::ClearAllSettings();
        varevor::InitOptions();
    }
};

// Writes a text into a fixed-width field, zero-filling the rest of it.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
    ASSERT_LT(text.size(), N) << "test text does not fit its field";
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

// Puts names into the first fields of the name table, in the given order.
inline void LoadNames(std::initializer_list<std::string> names) {
    int i = 0;
    for (const std::string& name : names) SetText(varevor::fileNameArray[i++], name);
}

}  // namespace varevor_test
