/*
 * Checks account lookups by user id: the current user's against the system's own password entry
 * while the environment claims another, and root's against its fixed values.
 */
#include "base/CurrentUser.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using platform::currentUser;
using platform::userById;

TEST(CurrentUser, ComesFromTheAccountNotTheEnvironment)
{
    // Read before the environment is changed, so the expected values cannot follow it.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    ScopedEnvironment environment;
    environment.set("HOME", "/tmp/quorvel-not-the-home");
    environment.set("USER", "quorvel-not-the-user");
    environment.set("LOGNAME", "quorvel-not-the-user");

    const auto user = currentUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->uid, ::getuid());
    EXPECT_EQ(user->gid, entry->pw_gid);
    EXPECT_EQ(user->name, entry->pw_name);
    EXPECT_EQ(user->home, entry->pw_dir);
}

TEST(CurrentUser, LooksUpAnyUserId)
{
    const auto root = userById(0);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->uid, 0u);
    EXPECT_EQ(root->gid, 0u);
    EXPECT_EQ(root->name, "root");
    ASSERT_FALSE(root->home.empty());
    EXPECT_EQ(root->home.front(), '/');

    // The cast gives the highest uid_t, which chown and setreuid take to mean "leave unchanged",
    // so the lookup must answer nullopt.
    EXPECT_EQ(userById(static_cast<uid_t>(-1)), std::nullopt) << "no account has the invalid id";
}
