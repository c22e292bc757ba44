#include "base/CurrentUser.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// sysconf may answer -1 ("no fixed limit"); entries of directory services can
// exceed any guess, so the buffer grows on ERANGE up to this bound.
constexpr std::size_t InitialEntryBufferSize = 1024;
constexpr std::size_t MaxEntryBufferSize = std::size_t{1} << 20;

std::size_t initialBufferSize()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (suggested <= 0)
        return InitialEntryBufferSize;
    return static_cast<std::size_t>(suggested);
}

} // namespace

std::optional<UserAccount> userById(uid_t uid)
{
    std::vector<char> buffer(initialBufferSize());
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int rc = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < MaxEntryBufferSize) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr)
            return std::nullopt;
        UserAccount account;
        account.uid = entry.pw_uid;
        account.gid = entry.pw_gid;
        account.name = entry.pw_name ? entry.pw_name : "";
        account.home = entry.pw_dir ? entry.pw_dir : "";
        return account;
    }
}

std::optional<UserAccount> currentUser()
{
    return userById(getuid());
}

} // namespace platform
