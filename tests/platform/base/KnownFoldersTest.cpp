#include "base/KnownFolders.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using platform::KnownFolder;
using platform::UserAccount;

namespace {

UserAccount accountWithHome(const std::string& home)
{
    return UserAccount{1000, 1000, "ann", home};
}

} // namespace

TEST(KnownFolders, PathsBelowTheAccountHome)
{
    const struct {
        std::string home;
        KnownFolder folder;
        std::string product; // productFolder(..., "Quorvel")
    } cases[] = {
        {"/home/ann", KnownFolder::LocalAppData, "/home/ann/.local/share/Quorvel"},
        {"/home/ann", KnownFolder::Cache, "/home/ann/.cache/Quorvel"},
        {"/home/ann", KnownFolder::CommonAppData, "/var/lib/Quorvel"},
        {"/home/ann//", KnownFolder::LocalAppData, "/home/ann/.local/share/Quorvel"},
        {"/", KnownFolder::Cache, "/.cache/Quorvel"},
        // No usable home: no per-user folder rather than one below "/" or the working folder.
        {"", KnownFolder::LocalAppData, ""},
        {"", KnownFolder::Cache, ""},
        {"home/ann", KnownFolder::LocalAppData, ""},
        {"", KnownFolder::CommonAppData, "/var/lib/Quorvel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home + " " + std::to_string(static_cast<int>(c.folder)));
        EXPECT_EQ(platform::productFolder(c.folder, accountWithHome(c.home), "Quorvel"), c.product);
        const std::string base = platform::knownFolderPath(c.folder, accountWithHome(c.home));
        EXPECT_EQ(base.empty() ? "" : base + "/Quorvel", c.product);
    }
}

TEST(KnownFolders, IgnoreHomeAndXdgVariables)
{
    const auto user = platform::currentUser();
    ASSERT_TRUE(user.has_value());
    const auto expected = [&](const std::string& relative) {
        return (user->home == "/" ? "" : user->home) + relative;
    };
    ScopedEnvironment environment;
    environment.set("HOME", "/tmp/quorvel-not-the-home");
    environment.set("XDG_DATA_HOME", "/tmp/quorvel-not-the-data-home");
    environment.set("XDG_CACHE_HOME", "/tmp/quorvel-not-the-cache-home");

    const auto again = platform::currentUser();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(platform::productFolder(KnownFolder::LocalAppData, *again, "Quorvel"),
              expected("/.local/share/Quorvel"));
    EXPECT_EQ(platform::productFolder(KnownFolder::Cache, *again, "Quorvel"), expected("/.cache/Quorvel"));
}
