/*
 * Checks how per-user folders are derived: from the XDG variable when it holds an absolute path,
 * else from HOME, else from the account's own home. Each table row states the environment it sets
 * up and the paths expected from it. Rows that fall back to the account compute their expectations
 * from the same account lookup, so they hold for whichever user runs the tests.
 */
#include "base/KnownFolders.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

using platform::KnownFolder;
using platform::UserAccount;

namespace {

UserAccount accountWithHome(const std::string& home)
{
    return UserAccount{1000, 1000, "ann", home};
}

// The account's home joined with `relative`, or an empty string when the user has no account
// entry; callers assert that it is not empty before building on it.
std::string accountHomeBelow(const std::string& relative)
{
    const auto user = platform::currentUser();
    return user ? platform::pathBelowHome(*user, relative) : std::string();
}

} // namespace

TEST(KnownFolders, PathsBelowAnAccountHome)
{
    const struct {
        std::string home;
        std::string path; // pathBelowHome(..., ".cache")
    } cases[] = {
        {"/home/ann", "/home/ann/.cache"},
        {"/home/ann//", "/home/ann/.cache"},
        {"/", "/.cache"},
        // No usable home: no path rather than one below the working folder.
        {"", ""},
        {"home/ann", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        EXPECT_EQ(platform::pathBelowHome(accountWithHome(c.home), ".cache"), c.path);
    }
}

// The application's folders follow the base directories as every desktop
// program's do, so a session (or a test) that moves them moves ours too.
TEST(KnownFolders, FollowTheXdgBaseDirectories)
{
    // An empty relative path leaves the joining slash at the end, so rows append to it directly: a
    // home of /home/ann gives "/home/ann/", and then "/home/ann/.cache/Quorvel".
    const std::string fromAccount = accountHomeBelow("");
    ASSERT_FALSE(fromAccount.empty());
    const struct {
        const char* name;
        std::optional<std::string> home;
        std::optional<std::string> dataHome;
        std::optional<std::string> cacheHome;
        std::string data;  // productFolder(LocalAppData, "Quorvel")
        std::string cache; // productFolder(Cache, "Quorvel")
    } cases[] = {
        {"both set", "/h", "/d", "/c", "/d/Quorvel", "/c/Quorvel"},
        {"trailing slashes", "/h", "/d//", "/c/", "/d/Quorvel", "/c/Quorvel"},
        {"root as data home", "/h", "/", "/c", "/Quorvel", "/c/Quorvel"},
        {"unset: below HOME", "/h", std::nullopt, std::nullopt, "/h/.local/share/Quorvel", "/h/.cache/Quorvel"},
        {"empty: below HOME", "/h/", "", "", "/h/.local/share/Quorvel", "/h/.cache/Quorvel"},
        {"relative is ignored", "/h", "d", "./c", "/h/.local/share/Quorvel", "/h/.cache/Quorvel"},
        {"no HOME: the account's", std::nullopt, std::nullopt, std::nullopt,
            fromAccount + ".local/share/Quorvel", fromAccount + ".cache/Quorvel"},
        {"relative HOME: the account's", "h", std::nullopt, "/c", fromAccount + ".local/share/Quorvel",
            "/c/Quorvel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        // Keeps unset and empty apart: nullopt removes the variable, while "" sets it to nothing.
        // Both must lead to the folder below HOME, but they reach the code under test as different
        // answers from getenv.
        const auto put = [&](const char* name, const std::optional<std::string>& value) {
            if (value)
                environment.set(name, *value);
            else
                environment.unset(name);
        };
        put("HOME", c.home);
        put("XDG_DATA_HOME", c.dataHome);
        put("XDG_CACHE_HOME", c.cacheHome);
        EXPECT_EQ(platform::productFolder(KnownFolder::LocalAppData, "Quorvel"), c.data);
        EXPECT_EQ(platform::productFolder(KnownFolder::Cache, "Quorvel"), c.cache);
        // The same in each row, since the folder shared by all users must follow neither HOME nor
        // the XDG variables.
        EXPECT_EQ(platform::productFolder(KnownFolder::CommonAppData, "Quorvel"), "/var/lib/Quorvel");
    }
}

// Other programs' folders, which the clean-up looks into, by the same rule.
TEST(KnownFolders, TheConfigHomeAndTheHomeFollowTheSameRule)
{
    const std::string fromAccount = accountHomeBelow("");
    ASSERT_FALSE(fromAccount.empty());
    // The last row cuts the final slash off fromAccount, because homeFolder answers without one,
    // as "/h//" giving "/h" shows.
    const struct {
        std::string home;
        std::optional<std::string> configHome;
        std::string config;
        std::string homeFolder;
    } cases[] = {
        {"/h", "/g/", "/g", "/h"},
        {"/h//", std::nullopt, "/h/.config", "/h"},
        {"/h", "g", "/h/.config", "/h"},
        {"h", std::nullopt, fromAccount + ".config", fromAccount.substr(0, fromAccount.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        ScopedEnvironment environment;
        environment.set("HOME", c.home);
        if (c.configHome)
            environment.set("XDG_CONFIG_HOME", *c.configHome);
        else
            environment.unset("XDG_CONFIG_HOME");
        EXPECT_EQ(platform::knownFolderPath(KnownFolder::Config), c.config);
        EXPECT_EQ(platform::homeFolder(), c.homeFolder);
    }
}
