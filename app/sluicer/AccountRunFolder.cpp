#include "sluicer/AccountRunFolder.h"

#include "base/CurrentUser.h"
#include "base/KnownFolders.h"

#include <QFile>

#include <array>
#include <string>
#include <sys/stat.h>

namespace {

constexpr std::array<const char*, 4> RunFolderSteps = {".local", "share", "Quorvel", "run"};
constexpr mode_t PrivateFolderMode = 0700;

std::optional<platform::UserAccount> accountFor(const QString& homeOverride)
{
    std::optional<platform::UserAccount> account = platform::currentUser();
    if (account && !homeOverride.isEmpty())
        account->home = QFile::encodeName(homeOverride).toStdString();
    return account;
}

// Creates the steps that are missing; what exists is left as it is for
// RunFolder to judge.
void makeMissingRunFolder(const platform::UserAccount& account)
{
    std::string path = platform::pathBelowHome(account, "");
    if (path.empty())
        return;
    for (const char* step : RunFolderSteps) {
        path += step;
        ::mkdir(path.c_str(), PrivateFolderMode);
        path += '/';
    }
}

} // namespace

std::optional<platform::RunFolder> openAccountRunFolder(const QString& homeOverride)
{
    const std::optional<platform::UserAccount> account = accountFor(homeOverride);
    if (!account)
        return std::nullopt;
    makeMissingRunFolder(*account);
    return std::move(platform::RunFolder::open(*account).folder);
}
