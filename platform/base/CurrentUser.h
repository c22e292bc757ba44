#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

// A local account as the system's user database knows it. The home folder comes
// from the account entry, never from the environment, so a program running as
// root for the user agrees with the user's own programs on every path.
struct UserAccount {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
};

// The account of the real user id of this process; nullopt when the user
// database has no entry for it or cannot be read.
std::optional<UserAccount> currentUser();

// The account of any user id, for example the owner of a peer process.
std::optional<UserAccount> userById(uid_t uid);

} // namespace platform
