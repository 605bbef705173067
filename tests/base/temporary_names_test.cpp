// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary names the program makes: they say who made them, and no
// two are alike.

#include "base/temporary_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

TEST(TemporaryNamesTest, NamesCarryTheirMakerAndDiffer) {
    const varevor::TemporaryNameOwner self = varevor::ThisProcess();
    if (self.bootId.empty() || self.pidNamespace == 0)
        GTEST_SKIP() << "no boot id or PID namespace in /proc";
    varevor::TemporaryNames names;
    const std::string made = names.Next();
    varevor::TemporaryNameOwner owner;
    ASSERT_TRUE(varevor::ParseTemporaryName(made, &owner)) << made;
    EXPECT_EQ(owner.bootId, self.bootId);
    EXPECT_EQ(owner.pidNamespace, self.pidNamespace);
    EXPECT_EQ(owner.pid, ::getpid());
    EXPECT_NE(names.Next(), made);
    EXPECT_NE(varevor::TemporaryNames().Next(), made);
}

}  // namespace
