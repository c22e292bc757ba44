#pragma once

#include "base/CurrentUser.h"

#include <string>

namespace platform {

// Per-user and machine-wide folders with the meaning the program relies on.
enum class KnownFolder {
    LocalAppData,  // the XDG data home: the product keeps its run-time files below it
    Cache,         // the XDG cache home
    Config,        // the XDG config home
    CommonAppData, // /var/lib: machine-wide, written by elevated programs
};

// The folder of this process's user as every desktop program finds it, by the
// XDG base directories (as QStandardPaths reads them): XDG_DATA_HOME,
// XDG_CACHE_HOME or XDG_CONFIG_HOME when it holds an absolute path, else
// ".local/share", ".cache" or ".config" below homeFolder(). Empty when none of them is absolute: building on it would
// land below the working folder.
//
// For the application only. An elevated program never reads its folders from
// the environment, which the user who started it controls: it takes them from
// its arguments and checks them (RunFolder, DeepCleanFolder).
std::string knownFolderPath(KnownFolder folder);

// $HOME when it is an absolute path, else the home the user database gives;
// empty when neither is absolute. The environment's, so for the application only.
std::string homeFolder();

// <known folder>/<product>, for example ~/.local/share/Quorvel; empty when the
// known folder is.
std::string productFolder(KnownFolder folder, const std::string& product);

// <home>/<relative> for a relative path such as ".config/autostart"; empty when
// the home is not an absolute path.
std::string pathBelowHome(const UserAccount& user, const std::string& relative);

} // namespace platform
