/*
 * Smoke test that passes only if the settings code accepts the hard-coded path /tmp as storable.
 */
#include <gtest/gtest.h>

#include "settings/settings_file.h"

TEST(Smoke, Storable) { EXPECT_TRUE(varevor::IsStorableDirectory("/tmp")); }
