#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace platform {

// What in a temporary folder belongs to a session still going on, though no
// process may hold it open: credential caches (Kerberos tickets, X cookies,
// the X server's authority that startx leaves as serverauth.*, a session
// manager's .xfsm-ICE-*), lock and pid files naming a running process (a
// running X server's .X<n>-lock), and whatever lies beside a socket some
// program is bound to (an agent's or a server's folder). The clean-up leaves
// all of it alone, as the system's own temporary-file cleaner does.
class SessionFiles {
public:
    // The socket paths bound now, as the kernel lists them for this network
    // namespace; none when the list cannot be read.
    static SessionFiles current();
    // From the text of such a list (the format of /proc/net/unix).
    static SessionFiles fromTable(std::string_view table);

    bool isLiveSocket(const std::string& path) const;

    static bool isCredentialCache(std::string_view name);
    // The names lock and pid files go by: "*.pid", "*.lock", "*-lock", "*.lck".
    static bool isLockOrPidName(std::string_view name);
    // Whether the file behind fd starts with the id of a process that runs
    // now (blanks around it allowed, as ".X0-lock" pads it). A file that
    // cannot be read counts as naming one: what cannot be checked is kept.
    static bool namesRunningProcess(int fd);

private:
    std::unordered_set<std::string> m_bound;
};

} // namespace platform
