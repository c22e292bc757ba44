#pragma once

#include "base/CurrentUser.h"

#include <string>

namespace platform {

// Per-user and machine-wide folders with the meaning the program relies on.
// Paths are built from the account's home, never from $HOME or XDG_* variables.
enum class KnownFolder {
    LocalAppData,  // <home>/.local/share: the product keeps its run-time files below it
    Cache,         // <home>/.cache
    CommonAppData, // /var/lib: machine-wide, written by elevated programs
};

// An empty path when a per-user folder is asked for an account whose home is not
// an absolute path: building on it would land below "/" or the working folder.
std::string knownFolderPath(KnownFolder folder, const UserAccount& user);

// <home>/<relative> for a relative path such as ".config/autostart"; empty when
// the home is not an absolute path.
std::string pathBelowHome(const UserAccount& user, const std::string& relative);

// <known folder>/<product>, for example <home>/.local/share/Quorvel; empty when
// the known folder is.
std::string productFolder(KnownFolder folder, const UserAccount& user, const std::string& product);

} // namespace platform
