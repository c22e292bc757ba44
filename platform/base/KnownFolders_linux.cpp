/*
 * Builds absolute folder paths from the environment, with the account entry as the fallback for
 * the home. An absolute XDG variable wins; otherwise the folder is placed below the home. An empty
 * string stands for "no folder" and is handed up from level to level, so that no relative path is
 * built from it.
 */
#include "base/KnownFolders.h"

#include <cstdlib>

namespace platform {

namespace {

// The XDG rule: a relative path in one of these variables is invalid and ignored.
bool isAbsolute(const char* path)
{
    // An empty string has its terminating NUL at index 0, so it counts as not absolute, just like
    // an unset variable.
    return path != nullptr && path[0] == '/';
}

// "/home/ann/" and "/home/ann" give one path, and "/" gives "/<name>".
std::string joined(std::string folder, const std::string& name)
{
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + name;
}

// $HOME as every program of the session reads it, else the account's.
std::string userHomeBelow(const std::string& relative)
{
    const std::string home = homeFolder();
    return home.empty() ? std::string() : joined(home, relative);
}

std::string baseDirectory(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (!isAbsolute(value))
        return userHomeBelow(belowHome);
    std::string folder = value;
    // The size stays above 1 so that "/" remains "/" and does not become the empty string, which
    // means no folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::string homeFolder()
{
    std::string home;
    if (const char* variable = std::getenv("HOME"); isAbsolute(variable))
        home = variable;
    else if (const std::optional<UserAccount> user = currentUser(); user && isAbsolute(user->home.c_str()))
        home = user->home;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string pathBelowHome(const UserAccount& user, const std::string& relative)
{
    // Tested first because joined() would turn an empty home into an absolute path: "" and "x"
    // give "/x".
    if (user.home.empty() || user.home.front() != '/')
        return {};
    return joined(user.home, relative);
}

std::string knownFolderPath(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::LocalAppData:
        return baseDirectory("XDG_DATA_HOME", ".local/share");
    case KnownFolder::Cache:
        return baseDirectory("XDG_CACHE_HOME", ".cache");
    case KnownFolder::Config:
        return baseDirectory("XDG_CONFIG_HOME", ".config");
    case KnownFolder::CommonAppData:
        return "/var/lib";
    }
    return {};
}

std::string productFolder(KnownFolder folder, const std::string& product)
{
    const std::string base = knownFolderPath(folder);
    return base.empty() ? std::string() : joined(base, product);
}

} // namespace platform
