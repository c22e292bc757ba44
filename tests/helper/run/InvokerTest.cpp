/*
 * Checks how Invoker judges the identity a process was started with. A table of identities goes
 * through maySelfTest, one test per row, and a separate test feeds elevation-tool texts to
 * namesUser and isNamedUser. Both rely on an empty text being different from an absent one.
 */
#include "run/Invoker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using sluicer::Invoker;

namespace {

struct SelfTestCase {
    // Becomes the test name's suffix, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    Invoker invoker;
    bool allowed;
};

class InvokerSelfTestTest : public testing::TestWithParam<SelfTestCase> {};

// Self-tests act with the rights they run with: only with their caller's own.
TEST_P(InvokerSelfTestTest, SelfTestsRunOnlyWithTheCallersOwnRights)
{
    EXPECT_EQ(GetParam().invoker.maySelfTest(), GetParam().allowed);
}

// The numbers are the real, effective and parent user ids. Without the tool, 0, 0 passes only with
// a parent of 0, while 1000, 1000 passes even with an unreadable parent.
INSTANTIATE_TEST_SUITE_P(Table, InvokerSelfTestTest,
    testing::Values(SelfTestCase{"AUser", {std::nullopt, 1000, 1000, 1000}, true},
        SelfTestCase{"RootFromRoot", {std::nullopt, 0, 0, 0}, true},
        SelfTestCase{"ThroughTheElevationTool", {"1000", 0, 0, 1000}, false},
        SelfTestCase{"ThroughTheElevationToolForRoot", {"0", 0, 0, 0}, false},
        SelfTestCase{"ThroughTheElevationToolNamingNobody", {"", 0, 0, 0}, false},
        SelfTestCase{"ASetUserIdRoot", {std::nullopt, 1000, 0, 1000}, false},
        SelfTestCase{"RootFromAUsersProcess", {std::nullopt, 0, 0, 1000}, false},
        SelfTestCase{"RootWithAnUnreadableParent", {std::nullopt, 0, 0, std::nullopt}, false},
        SelfTestCase{"AUserWithAnUnreadableParent", {std::nullopt, 1000, 1000, std::nullopt}, true}),
    [](const testing::TestParamInfo<SelfTestCase>& row) { return row.param.name; });

TEST(InvokerTest, TheElevationToolNamesOneUserInDecimal)
{
    const auto named = [](std::optional<std::string> text) {
        Invoker invoker;
        invoker.elevationToolUid = std::move(text);
        return invoker;
    };
    EXPECT_FALSE(named(std::nullopt).namesUser());
    EXPECT_FALSE(named(std::nullopt).isNamedUser(0));
    EXPECT_TRUE(named("1000").namesUser());
    EXPECT_TRUE(named("1000").isNamedUser(1000));
    EXPECT_FALSE(named("1000").isNamedUser(1001));
    EXPECT_FALSE(named("1000").isNamedUser(0));
    // Past the uid range, 2^32 + 1000 and 2^32 + 0 name nobody, not the
    // account they would wrap onto.
    for (const char* nobody : {"", "12x", " 1000", "+1000", "-1", "99999999999999999999", "4294968296", "4294967296"}) {
        // Text that is present but invalid still counts as naming someone, yet matches no account,
        // so a malformed value cannot pass for nullopt.
        EXPECT_TRUE(named(nobody).namesUser()) << nobody;
        EXPECT_FALSE(named(nobody).isNamedUser(1000)) << nobody;
        EXPECT_FALSE(named(nobody).isNamedUser(0)) << nobody;
    }
}

} // namespace
