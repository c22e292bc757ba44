#include "base/KnownFolders.h"

namespace platform {

std::string pathBelowHome(const UserAccount& user, const std::string& relative)
{
    if (user.home.empty() || user.home.front() != '/')
        return {};
    // "/home/ann/" and "/home/ann" are one folder; a home of "/" leaves "".
    std::string home = user.home;
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    return home + "/" + relative;
}

std::string knownFolderPath(KnownFolder folder, const UserAccount& user)
{
    switch (folder) {
    case KnownFolder::LocalAppData:
        return pathBelowHome(user, ".local/share");
    case KnownFolder::Cache:
        return pathBelowHome(user, ".cache");
    case KnownFolder::CommonAppData:
        return "/var/lib";
    }
    return {};
}

std::string productFolder(KnownFolder folder, const UserAccount& user, const std::string& product)
{
    std::string base = knownFolderPath(folder, user);
    if (base.empty())
        return {};
    return base + "/" + product;
}

} // namespace platform
