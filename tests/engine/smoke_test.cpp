#include <gtest/gtest.h>

#include "engine/settings_model.h"
#include "engine/tag_scoring.h"

TEST(Smoke, DefaultRegion) {
    varevor::InitOptions();
    int ex = 0;
    EXPECT_EQ(varevor::GetRegionRank("Game (U) [!].zip", &ex), 10);
}
